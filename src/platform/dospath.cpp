#include "platform/dospath.h"

#include <algorithm>
#include <vector>

#include "platform/host_names.h"
#include "platform/letters.h"

namespace quendrix::platform {

namespace {

using host::entry_ignoring_case;
using host::exists;
using host::real_path;

std::string joined(const std::string& dir, std::string_view part) {
  if (dir.empty()) return std::string(part);
  if (dir.back() == '/') return dir + std::string(part);
  return dir + "/" + std::string(part);
}

// A name that is not there as written, in the case the directory has it:
// in small letters, as a board copied from DOS usually has its names, or in
// capitals, each found without reading the directory (which may hold
// thousands of a runner's requests); else the first entry in byte order
// that matches ignoring case.
std::optional<std::string> found_in_another_case(const std::string& dir, std::string_view part) {
  for (const std::string& spelled : {in_small_letters(part), in_capitals(part)})
    if (spelled != part && exists(joined(dir, spelled))) return spelled;
  return entry_ignoring_case(dir, part);
}

// Walks `rest` below `base` part by part, taking each part as it exists on
// disk in whatever case; once a part is missing the rest is kept as written.
std::string resolve_below(std::string base, std::string_view rest) {
  bool found_so_far = true;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t slash = std::min(rest.find('/', start), rest.size());
    std::string_view part = rest.substr(start, slash - start);
    const bool last = slash == rest.size();
    if (!part.empty()) {
      std::string next = joined(base, part);
      if (found_so_far && part != "." && part != ".." && !exists(next)) {
        if (auto match = found_in_another_case(base, part)) {
          next = joined(base, *match);
        } else {
          found_so_far = false;
        }
      }
      base = std::move(next);
    }
    if (!last && !base.empty() && base.back() != '/') base += '/';
    start = slash + 1;
  }
  return base;
}

// A DOS path taken apart: its drive letter, whether it starts at the root,
// and its names. "." is dropped and ".." takes away the name before it, by
// name as DOS does, whether or not that name exists; at the root ".." goes
// nowhere. Only a relative path keeps the ".." that climb above its start.
struct dos_parts {
  std::optional<char> drive;
  bool rooted = false;
  std::vector<std::string> names;
  bool directory = false;  // ends with a separator
};

void add_name(std::vector<std::string>& names, std::string_view name, bool at_root) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    if (!names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (!at_root) {
      names.emplace_back(name);
    }
    return;
  }
  names.emplace_back(name);
}

std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

dos_parts parse(std::string_view dos_path) {
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '\\', '/');
  dos_parts parts;
  std::string_view rest(path);
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    parts.drive = in_capital(rest[0]);
    rest.remove_prefix(2);
  }
  parts.rooted = !rest.empty() && rest.front() == '/';
  parts.directory = !rest.empty() && rest.back() == '/';
  for (const std::string& name : split(rest)) add_name(parts.names, name, parts.rooted);
  return parts;
}

// `names` below the root of a drive: ".." never climbs above it.
std::string below_root(const std::string& root, const std::vector<std::string>& dir,
                       const std::vector<std::string>& names, bool directory) {
  std::vector<std::string> resolved;
  for (const std::string& name : dir) add_name(resolved, name, true);
  for (const std::string& name : names) add_name(resolved, name, true);
  std::string rest;
  for (const std::string& name : resolved) rest += (rest.empty() ? "" : "/") + name;
  if (directory && !rest.empty()) rest += '/';
  return resolve_below(root, rest);
}

// A drive's mapping as the sysop set it, without the blanks around it: cmd's
// "set QUENDRIX_DRIVE_C=D:\DOSBOX\C && ..." keeps the blank before "&&".
// Nothing when the variable is unset or holds only blanks.
std::optional<std::string> raw_mapping(char letter, const environment& env) {
  std::optional<std::string> value = env(drive_variable(letter));
  if (!value) return std::nullopt;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto first = std::find_if_not(value->begin(), value->end(), blank);
  const auto last = std::find_if_not(value->rbegin(), value->rend(), blank).base();
  if (first >= last) return std::nullopt;
  return std::string(first, last);
}

// cmd keeps the quotes of set QUENDRIX_DRIVE_C="D:\DOSBOX\C" in the value,
// where no folder's name has them: a value wholly in one pair of quotes is
// the folder inside them.
bool quoted(const std::string& value) { return value.size() >= 2 && value.front() == '"' && value.back() == '"'; }

// A quote at one end only is a typing slip that has no sure reading: the
// run stops and says how to set it.
std::optional<std::string> quote_problem(char letter, const environment& env) {
  const std::optional<std::string> value = raw_mapping(letter, env);
  if (!value || quoted(*value) || (value->front() != '"' && value->back() != '"')) return std::nullopt;
  std::string bare = *value;
  bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
  const std::string variable = drive_variable(letter);
  return variable + " is " + *value + ", with a double quote that does not close; set it without quotes, " + variable +
         "=" + bare;
}

std::optional<std::string> mapping(char letter, const environment& env) {
  std::optional<std::string> value = raw_mapping(letter, env);
  if (!value) return std::nullopt;
  if (quoted(*value)) {
    const std::size_t first = value->find_first_not_of(" \t", 1);
    const std::size_t last = value->find_last_not_of(" \t", value->size() - 2);
    if (first == std::string::npos || first >= value->size() - 1) return std::nullopt;
    return value->substr(first, last - first + 1);
  }
  if (value->front() == '"' || value->back() == '"') return std::nullopt;
  return value;
}

// A mapping's folder that is not there: a run would find nothing below it,
// and a runner waiting for it would wait for a folder that never comes.
std::optional<std::string> folder_not_there(char letter, const environment& env) {
  const std::optional<std::string> root = mapping(letter, env);
  if (!root || exists(host::with_slashes(*root))) return std::nullopt;
  return drive_variable(letter) + " names " + *root +
         ", which does not exist (a mistyped folder, or one moved away?); set it to the folder the emulator mounts "
         "as " +
         std::string(1, letter) + ":";
}

// The drive the board's directory (the current directory) is on, and that
// directory's names below the drive's root.
struct board_drive {
  char letter = 0;
  std::string root;              // as the mapping gives it
  std::vector<std::string> dir;  // the board's directory below it
  bool own = false;              // the host's own drive, not a mapping
};

// The mapping whose directory holds the current directory; of nested ones,
// the deepest, as that is the drive the board's DOS sees its files on.
std::optional<board_drive> drive_of_board_directory(const environment& env) {
  const std::string here = real_path(".");
  if (here.empty()) return std::nullopt;
  std::optional<board_drive> found;
  std::size_t found_depth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> root = mapping(letter, env);
    if (!root) continue;
    const std::string real = real_path(*root);
    if (real.empty()) continue;
    const std::string inside = real.back() == '/' ? real : real + "/";  // a root ends with its slash
    if (here != real && here.rfind(inside, 0) != 0) continue;
    if (found && real.size() <= found_depth) continue;
    const std::string_view below = here == real ? std::string_view() : std::string_view(here).substr(inside.size());
    found = board_drive{letter, host::with_slashes(*root), split(below)};
    found_depth = real.size();
  }
  // On a host with drives of its own, the board's directory is on its own
  // drive unless a mapping gave that letter another place.
  if (!found) {
    const std::optional<char> letter = host::current_drive();
    if (letter && !mapping(*letter, env)) {
      if (auto root = host::own_drive_root(*letter)) {
        const std::string inside = real_path(*root);
        if (!inside.empty() && here.rfind(inside, 0) == 0)
          found = board_drive{*letter, *root, split(std::string_view(here).substr(inside.size())), true};
      }
    }
  }
  return found;
}

// The drive's directory: its mapping, or on a host with drives of its own
// the drive itself, but only the drive the board's directory is on. Started
// in D:\DOSBOX\C\TG, a board whose paths say C:\TG\ means the emulator's
// drive C:, and Windows' own C:\TG may well hold another board.
std::optional<std::string> drive_root(char letter, const environment& env) {
  if (std::optional<std::string> root = mapping(letter, env)) return host::with_slashes(*root);
  if (host::current_drive() != letter) return std::nullopt;
  return host::own_drive_root(letter);
}

// Why a drive has no directory, and what to set.
std::string unmapped(char letter) {
  const std::string variable = drive_variable(letter);
  std::string why = std::string("drive ") + letter + ": is not mapped; set " + variable;
  if (!host::own_drive_root(letter)) return why;
  why += " to the folder the emulator mounts as " + std::string(1, letter) + ":, or to " + letter +
         ":\\ for Windows' drive " + letter + ":";
  if (const std::optional<char> here = host::current_drive())
    why += std::string(" (only the board's own drive, ") + *here + ":, needs none)";
  return why;
}

// Started in C:\DOSBOX\C\TG with STATUS.DAT's paths under C:\TG\ and no
// mapping for C:, the board's own drive seems to hold them, yet they are
// the emulator's: Windows' own C:\TG may be another board, whose screen and
// tally a run would replace. A path that starts at its drive's root is
// taken as the host's own only when it lies in the board's directory, or
// when the board's directory does not end with the folders the path starts
// with (a board whose logs lie in C:\LOGS\ goes on). Otherwise the run
// stops and names the variable, with the value the board's directory gives.
std::optional<std::string> emulators_drive(char letter, const std::string& root, const std::vector<std::string>& board,
                                           const std::vector<std::string>& names) {
  const auto same = [](const std::string& a, const std::string& b) { return same_ignoring_case(a, b); };
  if (board.size() <= names.size() && std::equal(board.begin(), board.end(), names.begin(), same)) return std::nullopt;
  std::size_t lies_in = 0;  // how many of the path's first folders end the board's directory
  for (std::size_t k = std::min(names.size(), board.size() - 1); k >= 1; --k) {
    if (std::equal(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(k),
                   board.end() - static_cast<std::ptrdiff_t>(k), same)) {
      lies_in = k;
      break;
    }
  }
  if (lies_in == 0) return std::nullopt;
  // Host paths as the sysop types them: "C:\DOSBOX\C".
  const auto shown = [&root](auto first, auto last) {
    std::string path = root;
    for (auto it = first; it != last; ++it) path += (path.back() == '/' ? "" : "/") + *it;
    return host::with_host_separators(path);
  };
  const auto cut = static_cast<std::ptrdiff_t>(lies_in);
  const std::string folder = shown(names.begin(), names.begin() + cut);
  const std::string mounted = shown(board.begin(), board.end() - cut);
  const std::string here = shown(board.begin(), board.end());
  const std::string variable = drive_variable(letter);
  return "drive " + std::string(1, letter) + ": is not mapped, and the board's directory " + here + " is not " +
         folder + " but ends with " + here.substr(mounted.size()) + ", as if an emulator mounted " + mounted +
         " as its drive " + letter + ":; Windows' own " + folder + " may be another board's; set " + variable + "=" +
         mounted + " (or " + variable + "=" + host::with_host_separators(root) + " if Windows' own " + folder +
         " is meant)";
}

}  // namespace

std::string drive_variable(char letter) { return std::string("QUENDRIX_DRIVE_") + in_capital(letter); }

namespace {

result<std::string> resolved(std::string_view dos_path, const environment& env) {
  const dos_parts parts = parse(host::spelled_for_host(dos_path));

  if (parts.drive) {
    if (auto why = quote_problem(*parts.drive, env)) return failure{std::string(dos_path), "", std::move(*why)};
    if (auto why = folder_not_there(*parts.drive, env)) return failure{std::string(dos_path), "", std::move(*why)};
    const std::optional<std::string> root = drive_root(*parts.drive, env);
    if (!root) return failure{std::string(dos_path), "", unmapped(*parts.drive)};
    if (parts.rooted && !mapping(*parts.drive, env)) {
      if (auto board = drive_of_board_directory(env); board && board->own && board->letter == *parts.drive) {
        if (auto why = emulators_drive(*parts.drive, board->root, board->dir, parts.names))
          return failure{std::string(dos_path), "", std::move(*why)};
      }
    }
    // "C:GFILES\" starts at the drive's current directory: the board's
    // directory on the board's own drive, the root on any other.
    std::vector<std::string> current;
    if (!parts.rooted) {
      if (auto board = drive_of_board_directory(env); board && board->letter == *parts.drive) current = board->dir;
    }
    return below_root(*root, current, parts.names, parts.directory);
  }

  if (parts.rooted) {
    auto board = drive_of_board_directory(env);
    if (!board) {
      return failure{std::string(dos_path), "",
                     "the path starts at the root of the board's drive, but no QUENDRIX_DRIVE_ mapping holds the "
                     "board's directory " +
                         real_path(".") +
                         "; set the board's drive letter, for example QUENDRIX_DRIVE_C, to the host directory of "
                         "that drive"};
    }
    if (board->own) {
      if (auto why = quote_problem(board->letter, env)) return failure{std::string(dos_path), "", std::move(*why)};
      if (auto why = emulators_drive(board->letter, board->root, board->dir, parts.names))
        return failure{std::string(dos_path), "", std::move(*why)};
    }
    return below_root(board->root, {}, parts.names, parts.directory);
  }

  // Relative to the board's directory. Climbing above it stays on the
  // board's drive; with no mapping holding the board's directory, the
  // host's directories above it are taken as the drive's.
  if (!parts.names.empty() && parts.names.front() == "..") {
    if (auto board = drive_of_board_directory(env))
      return below_root(board->root, board->dir, parts.names, parts.directory);
  }
  std::string rest;
  for (const std::string& name : parts.names) rest += (rest.empty() ? "" : "/") + name;
  if (parts.directory && !rest.empty()) rest += '/';
  return resolve_below("", rest);
}

}  // namespace

std::optional<std::string> missing_mapped_folder(std::string_view dos_path, const environment& env) {
  const dos_parts parts = parse(host::spelled_for_host(dos_path));
  if (parts.drive) return folder_not_there(*parts.drive, env);
  return std::nullopt;
}

result<std::string> host_path(std::string_view dos_path, const environment& env) {
  auto path = resolved(dos_path, env);
  if (!path) return path;
  return host::with_host_separators(std::move(*path));
}

}  // namespace quendrix::platform
