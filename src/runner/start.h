// What the runner makes sure of before it answers any request, so that a
// board that cannot work says so once, at the start, rather than in every
// answer: STATUS.DAT's directories can be found (a drive letter that is not
// mapped is refused; a directory that is not there yet, a mount that is not
// up, is waited for), the runner runs as the board's owner, and that owner
// may write what the runs write.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/stop_signal.h"

namespace quendrix::runner {

using log_line = std::function<void(const std::string&)>;

// `board` is the board's directory, `board_path` its path as the runner was
// started in it. Nothing when the runner may go on; else the exit code to
// stop with (0 when a stop was asked while it waited), having logged why.
std::optional<int> prepare_to_answer(const platform::directory& board, const std::string& board_path,
                                     const platform::environment& env, const platform::stop_signal& stop,
                                     const log_line& log);

// The name systemd gives a path (systemd-escape --path): the service's
// environment file for the board at `path` is /etc/quendrix/NAME.env.
std::string systemd_path_name(const std::string& path);

}  // namespace quendrix::runner
