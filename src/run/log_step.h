// What happened since the last run: the SYSOP.LOG scan from where the last
// one stopped, and the caller LASTON.DAT names first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dospath.h"
#include "run/stop.h"
#include "tally/caller.h"
#include "telegard/sysoplog.h"

namespace quendrix::run {

step<telegard::log_scan> scan_log(const std::string& dos_path, std::int32_t loc, const platform::environment& env);

step<tally::caller> read_last_caller(const std::string& dos_path, const platform::environment& env);

}  // namespace quendrix::run
