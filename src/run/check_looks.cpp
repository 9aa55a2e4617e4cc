/*
 * Turns what stands in the board's directories into the words the report shows, opening files to
 * read but writing none. open_board_directory maps a DOS directory to the host and opens it,
 * look_in finds a file in it, and look_at_file opens that file the way a run would, each filling
 * in part of a check_entry. A step that fails is told in the entry rather than ending the check;
 * later code sees it by an empty dir or where.
 */
#include "run/check_looks.h"

#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/letters.h"

namespace quendrix::run::checking {

namespace {

std::string shown_dos_directory(const std::string& dos) { return dos.empty() ? "(the board's directory)" : dos; }

}  // namespace

std::string owned_by(const platform::result<platform::owner>& who) {
  if (!platform::files_have_owners()) return "";
  if (!who) return ", owner not known: " + who.error().reason;
  return ", owner " + who->described();
}

std::string bytes(std::int64_t n) { return n == 1 ? "1 byte" : std::to_string(n) + " bytes"; }

// The reason counts only when the answer is no, and an empty one leaves out the colon too: "reads
// it", false and "" give "reads it, but may not".
std::string may(const std::string& does, bool allowed, const std::string& why) {
  if (allowed) return does + ", and may";
  return does + ", but may not" + (why.empty() ? std::string() : ": " + why);
}

// Only a name with nothing under it counts as missing. A link whose target is gone is still a link
// here: it fails at the open, so both flags stay false and the text gives the reason.
looked look_at_file(const platform::directory& dir, const std::string& name, platform::links how) {
  auto kind = dir.kind_of(name);
  if (!kind) return {false, false, "cannot be looked at: " + kind.error().reason};
  std::string through;
  if (*kind == platform::entry_kind::missing) return {false, true, "no"};
  if (*kind == platform::entry_kind::directory) return {false, false, "a directory, not a file"};
  if (*kind == platform::entry_kind::link) {
    auto target = dir.link_target(name);
    through = "a link to " + (target ? *target : std::string("somewhere it does not tell")) + ": ";
  }
  auto f = dir.open_for_reading(name, how);
  if (!f) return {false, false, through + "cannot be opened: " + f.error().reason};
  auto size = platform::size_of(*f);
  if (!size) return {false, false, through + "cannot be read: " + size.error().reason};
  return {true, false, through + "a file of " + bytes(*size) + owned_by(platform::owner_of(*f))};
}

std::string directory_found(const platform::directory& d) {
  return "a directory" + owned_by(platform::owner_of_entry(d, "."));
}

// Both ways to fail return with dir empty and problem set, while host_path and found still say how
// far the search came.
board_directory open_board_directory(const platform::directory& board, std::string what, const std::string& dos,
                                     const platform::environment& env) {
  board_directory d{std::move(what), dos, std::nullopt, {}, std::nullopt};
  // Needs a name that is not empty, as its first letter is read: "the data directory" heads its
  // entry as "The data directory", while the problem texts keep the small letter.
  d.entry.what = std::string(1, platform::in_capital(d.what[0])) + d.what.substr(1);
  d.entry.dos_path = shown_dos_directory(dos);
  auto host = platform::host_path(dos, env);
  if (!host) {
    d.entry.host_path = "none: " + host.error().reason;
    d.entry.found = "not looked for";
    d.problem = d.what + " " + d.entry.dos_path + ": " + host.error().reason;
    return d;
  }
  auto opened = board.open_below(*host);
  if (!opened) {
    d.entry.host_path = *host;
    if (opened.error().missing) {
      d.entry.found = "no";
      d.problem = d.what + " " + d.entry.dos_path + " is not there";
    } else {
      d.entry.found = "cannot be opened: " + opened.error().reason;
      d.problem = d.what + " " + d.entry.dos_path + " cannot be opened: " + opened.error().reason;
    }
    return d;
  }
  d.dir = *opened;
  d.entry.host_path = platform::host::with_host_separators(d.dir->real_path());
  d.entry.found = directory_found(*d.dir);
  return d;
}

board_entry look_in(const board_directory& d, std::string what, std::string_view name, platform::links how) {
  board_entry e;
  e.entry.what = std::move(what);
  // Joined with no separator between, so the directory must bring its own: "GFILES\" and
  // "QUENDRIX.DAT" give "GFILES\QUENDRIX.DAT".
  e.entry.dos_path = d.dos + std::string(name);
  if (!d.dir) {
    e.entry.host_path = "none: its directory is not there to look in";
    e.entry.found = "not looked for";
    return e;
  }
  auto where = locate_in(*d.dir, d.dos, name);
  if (!where) {
    e.entry.host_path = where.error().host_path;
    e.entry.found = "cannot be looked for: " + where.error().reason;
    return e;
  }
  // Set even when no such file exists yet; a caller tells that case by look.missing.
  e.where = *where;
  e.entry.host_path = where->real_host_path();
  e.look = look_at_file(where->dir, where->name, how);
  e.entry.found = e.look.found;
  return e;
}

}  // namespace quendrix::run::checking
