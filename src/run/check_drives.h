// The drive letters as the check tells them: those STATUS.DAT's paths use
// and those QUENDRIX_DRIVE_ variables map, each with the folder it is on
// this host, and the board's own directory as DOS names it. Every path is
// found by platform::host_path, as a run finds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dospath.h"
#include "run/board.h"
#include "run/check_report.h"

namespace quendrix::run::checking {

// The board's directory as DOS names it ("C:\TG\"), when a drive holds it.
std::optional<std::string> board_dos_path(const std::string& board_real, const platform::environment& env);

// Each letter STATUS.DAT's paths use or a variable maps, and a path that
// starts at the root of the board's own drive.
std::vector<check_field> drive_fields(const board_paths& paths, const platform::environment& env,
                                      const std::optional<std::string>& board_dos);

}  // namespace quendrix::run::checking
