// LASTON.DAT: Telegard's list of the latest callers, newest first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telegard/le.h"
#include "telegard/systatrec.h"

namespace quendrix::telegard {

inline constexpr std::size_t lcallers_size = 74;

struct lcallers {
  std::int32_t callernum = 0;
  pstring<37> name{};       // at most 36 characters
  std::int16_t number = 0;  // the caller's user number
  pstring<31> citystate{};
};

lcallers decode_lcallers(const le::bytes<lcallers_size>& b);

}  // namespace quendrix::telegard
