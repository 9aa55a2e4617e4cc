// How the check looks at the board's files and directories: each opened
// as a run opens it (links followed or refused as the run does), and what
// it found told in a sysop's words, owners included where the host's files
// have owners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/failure.h"
#include "platform/privileges.h"
#include "run/board.h"
#include "run/check_report.h"

namespace quendrix::run::checking {

// ", owner tg (uid 1000, gid 1000)", or nothing on a host without owners.
std::string owned_by(const platform::result<platform::owner>& who);

// "29 bytes"
std::string bytes(std::int64_t n);

// What a run does with a file or directory, and whether it may: "every
// run writes it, and may", "..., but may not: Permission denied".
std::string may(const std::string& does, bool allowed, const std::string& why = {});

// What stands under a name, as a run opening it `how` finds it.
struct looked {
  bool readable = false;  // a file a run can open so
  bool missing = false;   // nothing at all
  std::string found;      // "a file of 29 bytes, owner ...", "no"
};
looked look_at_file(const platform::directory& dir, const std::string& name, platform::links how);

// "a directory, owner ..."
std::string directory_found(const platform::directory& d);

// One of the directories STATUS.DAT names, opened as a run opens it.
struct board_directory {
  std::string what;  // "the data directory"
  std::string dos;   // as STATUS.DAT names it
  std::optional<platform::directory> dir;
  check_entry entry;
  std::optional<std::string> problem;  // why a run could not use it
};
board_directory open_board_directory(const platform::directory& board, std::string what, const std::string& dos,
                                     const platform::environment& env);

// A file in one of those directories, by the board's name for it.
struct board_entry {
  std::optional<board_file> where;
  looked look;
  check_entry entry;
};
board_entry look_in(const board_directory& d, std::string what, std::string_view name, platform::links how);

}  // namespace quendrix::run::checking
