#include "run/check_run.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "console/console.h"
#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/letters.h"
#include "platform/privileges.h"
#include "platform/standard_descriptors.h"
#include "platform/write_all.h"
#include "run/board.h"
#include "run/board_owner.h"
#include "run/check_report.h"
#include "run/new_day.h"
#include "run/screen_step.h"
#include "run/tally_step.h"
#include "tally/day_turn.h"
#include "tally/journal.h"
#include "tally/store.h"
#include "telegard/lcallers.h"

namespace quendrix::run {

namespace {

constexpr int would_work = 0;
constexpr int would_not_work = 1;
constexpr int argument_error = 2;

// How a file's owner is told, where the host's files have owners.
std::string owned_by(const platform::result<platform::owner>& who) {
  if (!platform::files_have_owners()) return "";
  if (!who) return ", owner not known: " + who.error().reason;
  return ", owner " + who->described();
}

std::string bytes(std::int64_t n) { return n == 1 ? "1 byte" : std::to_string(n) + " bytes"; }

// What a run does with a file or directory, and whether it may.
std::string may(const std::string& does, bool allowed, const std::string& why = {}) {
  if (allowed) return does + ", and may";
  return does + ", but may not" + (why.empty() ? std::string() : ": " + why);
}

// What stands under a name, as a run opening it `how` finds it.
struct looked {
  bool readable = false;  // a file a run can open so
  bool missing = false;   // nothing at all
  std::string found;
};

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

// One of the directories STATUS.DAT names, opened as a run opens it.
struct board_directory {
  std::string what;  // "the data directory"
  std::string dos;   // as STATUS.DAT names it
  std::optional<platform::directory> dir;
  check_entry entry;
  std::optional<std::string> problem;
};

std::string shown_dos_directory(const std::string& dos) { return dos.empty() ? "(the board's directory)" : dos; }

board_directory open_board_directory(const platform::directory& board, std::string what, const std::string& dos,
                                     const platform::environment& env) {
  board_directory d{std::move(what), dos, std::nullopt, {}, std::nullopt};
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

// A file in one of those directories, by the board's name for it.
struct board_entry {
  std::optional<board_file> where;
  looked look;
  check_entry entry;
};

board_entry look_in(const board_directory& d, std::string what, std::string_view name, platform::links how) {
  board_entry e;
  e.entry.what = std::move(what);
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
  e.where = *where;
  e.entry.host_path = where->real_host_path();
  e.look = look_at_file(where->dir, where->name, how);
  e.entry.found = e.look.found;
  return e;
}

// The board's directory as DOS names it, when a drive holds it: the drive
// whose current directory it is, as "C:" finds it.
std::optional<std::string> board_dos_path(const std::string& board_real, const platform::environment& env) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive(1, letter);
    auto current = platform::host_path(drive + ":", env);
    auto root = platform::host_path(drive + ":\\", env);
    if (!current || !root || platform::host::real_path(*current) != board_real) continue;
    const std::string root_real = platform::host::real_path(*root);
    if (board_real.rfind(root_real, 0) != 0) continue;
    std::string below = board_real.substr(root_real.size());
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    for (char& c : below)
      if (c == '/') c = '\\';
    return drive + ":\\" + below + (below.empty() ? "" : "\\");
  }
  return std::nullopt;
}

// The drive letters STATUS.DAT's paths name, and which of its directories
// each is for; a path that starts at a root without a letter is on the
// board's own drive.
struct drive_needs {
  std::map<char, std::vector<std::string>> letters;
  std::vector<std::string> on_the_boards_drive;
};

drive_needs drives_needed(const std::array<std::pair<std::string, std::string>, 3>& dirs) {
  drive_needs needs;
  for (const auto& [what, dos] : dirs) {
    const bool lettered = dos.size() >= 2 && dos[1] == ':' &&
                          ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'));
    if (lettered) {
      needs.letters[platform::in_capital(dos[0])].push_back(what);
    } else if (!dos.empty() && (dos[0] == '\\' || dos[0] == '/')) {
      needs.on_the_boards_drive.push_back("the " + what + " directory " + dos);
    }
  }
  return needs;
}

// "the data, ANSI and log directories"
std::string directories(const std::vector<std::string>& kinds) {
  std::string text = "the ";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
    text += kinds[i];
  }
  return text + (kinds.size() == 1 ? " directory" : " directories");
}

// Each letter STATUS.DAT's paths use or a variable maps: which directories
// use it, its variable, and the folder it is here.
std::vector<check_field> drive_fields(const drive_needs& needs, const platform::environment& env,
                                      const std::optional<std::string>& board_dos) {
  std::vector<check_field> fields;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = platform::drive_variable(letter);
    const std::optional<std::string> value = env(variable);
    const auto used = needs.letters.find(letter);
    if (!value && used == needs.letters.end()) continue;
    std::string text = used == needs.letters.end() ? "not used by STATUS.DAT's paths" : "used by " + directories(used->second);
    text += "\n" + (value ? variable + "=" + *value : variable + " is not set");
    auto root = platform::host_path(std::string(1, letter) + ":\\", env);
    if (!root) {
      text += "\n" + root.error().reason;
    } else {
      text += std::string("\n") + (platform::directory::open(*root) ? "the folder " : "no such folder ") + *root;
    }
    fields.push_back({std::string(1, letter) + ":", text});
  }
  for (const std::string& path : needs.on_the_boards_drive) {
    fields.push_back({"no letter", path + " starts at the root of the board's own drive, " +
                                       (board_dos ? board_dos->substr(0, 2)
                                                  : std::string("but no drive's mapping holds the board's directory"))});
  }
  if (fields.empty()) fields.push_back({"none", "STATUS.DAT's paths name none, and no QUENDRIX_DRIVE_ is set"});
  return fields;
}

// What a stopped run left beside the screen, and whether a run could take it.
struct journal_look {
  check_entry entry;
  std::string meets;
  std::optional<std::string> problem;
  bool pending = false;  // a whole journal of this board's
};

journal_look look_at_journal(const board_file& screen, const std::optional<std::string>& tally_identity,
                             const std::string& screen_name) {
  journal_look j;
  const std::string name = tally::journal_name_for(screen.name);
  j.entry.what = "Its journal";
  j.entry.dos_path = split_dos_path(screen.dos_path).directory + name;
  j.entry.host_path = board_file{j.entry.dos_path, screen.dir, name}.real_host_path();
  const looked look = look_at_file(screen.dir, name, platform::links::refuse);
  j.entry.found = look.found;
  j.entry.use = "a run stopped in its change leaves one; the next run finishes it";
  if (look.missing) {
    j.meets = "none: no stopped run left a change to finish";
    return j;
  }
  std::optional<tally::change> change;
  if (look.readable) {
    auto f = screen.dir.open_for_reading(name, platform::links::refuse);
    auto read = f ? platform::read_at(*f, 0, tally::longest_journal + 1) : f.error();
    if (read) change = tally::change_from_journal(*read);
  }
  if (!change) {
    j.meets = "damaged, or not Quendrix's: every run stops at it";
    j.problem = j.entry.dos_path +
                " is no whole journal of Quendrix's, and every run stops at it: delete it (the screen may then lack "
                "its last caller)";
    return j;
  }
  if (tally_identity && change->tally_identity != *tally_identity) {
    j.meets = "another tally's change, " + change->tally_identity + ": every run stops at it";
    j.problem = j.entry.dos_path + " belongs to another tally, " + change->tally_identity +
                ", and every run stops at it: delete it";
    return j;
  }
  j.pending = true;
  j.meets = "a stopped run's change, which the next run finishes first";
  j.problem = "a stopped run left its change in " + j.entry.dos_path + "; the next run finishes it first: run quendrix " +
              screen_name + ", then check again";
  return j;
}

std::string date_or_none(const std::string& date) { return date.empty() ? std::string("not dated") : date; }

// The tally's day against STATUS.DAT's, as the next run will take them.
std::string day_text(const tally::quendrixdat& record, bool keeps_date, const telegard::systatrec& systat,
                     const std::string& screen_name) {
  const std::string tally_date = telegard::date_text(record.date);
  const std::string status_date = telegard::date_text(systat.todayzlog.date);
  switch (tally::which_day(tally_date, keeps_date, status_date)) {
    case tally::day_turn::same_day:
      if (!keeps_date) return "the same day: the tally keeps no date, and the next run dates it " + status_date;
      if (status_date.empty()) return "the same day: STATUS.DAT is not dated yet, as Telegard leaves it until its first new day";
      return "the same day: " + status_date + " in the tally and in STATUS.DAT";
    case tally::day_turn::new_day:
      return "a new day: the tally's is " + date_or_none(tally_date) + ", STATUS.DAT's " + status_date +
             "; the next run starts a new screen and keeps the day's as " + tally::yesterday_name_for(screen_name);
    case tally::day_turn::status_earlier:
      return earlier_date_note(record, keeps_date, systat).value_or("STATUS.DAT is dated earlier than the tally");
  }
  return {};
}

std::string reset_command(const std::string& screen) { return "quendrix " + screen + " RESET"; }

class board_check {
 public:
  board_check(const platform::environment& env, std::string screen) : env_(env), screen_(std::move(screen)) {
    found_.screen = screen_;
  }

  check_findings look() {
    const platform::result<platform::directory> board = platform::directory::open(".");
    check_entry here{"The board's directory", "the current directory", ".", {}, {}};
    if (!board) {
      here.found = "cannot be opened: " + board.error().reason;
      found_.entries.push_back(here);
      problem("the current directory cannot be opened: " + board.error().reason);
      return found_;
    }
    // Before anything else of the board is read, as a run does.
    const board_owner owner = take_on_the_boards_owner(*board);
    if (!owner.problem.empty()) {
      problem(owner.problem);
      return found_;
    }
    if (platform::files_have_owners())
      found_.runs_as =
          owner.who.described() + (owner.taken_on ? ", the owner of STATUS.DAT, as every run started as root" : "");

    const std::string board_real = board->real_path();
    const std::optional<std::string> board_dos = board_dos_path(board_real, env_);
    if (board_dos) here.dos_path = *board_dos;
    here.host_path = platform::host::with_host_separators(board_real);
    here.found = directory_found(*board);
    here.use = may("the runner (--watch) writes its answers in it", platform::may_write(*board, ""));
    found_.entries.push_back(here);

    console::console no_console;
    std::string said;
    console::standard_output out(said);
    console::diagnostics err(out, said);
    const run_io io{no_console, out, err, env_, board};

    check_entry status{"STATUS.DAT", std::string(status_name), {}, {}, "every run reads it; none writes it"};
    auto status_file = locate_in(*board, "", status_name);
    const looked status_look = status_file ? look_at_file(status_file->dir, status_file->name, platform::links::follow)
                                           : looked{false, false, status_file.error().reason};
    status.host_path = status_file ? status_file->real_host_path() : status_file.error().host_path;
    status.found = status_look.found;
    auto systat = read_status(io);
    if (!systat) {
      found_.entries.push_back(status);
      problem(status_look.missing ? "no STATUS.DAT here: check, and run, in the board's main directory, the one that "
                                    "holds it"
                                  : systat.error().detail);
      return found_;
    }
    const board_paths paths = paths_of(*systat);
    found_.drives =
        drive_fields(drives_needed({{{"data", paths.gfilepath}, {"ANSI", paths.afilepath}, {"log", paths.trappath}}}),
                     env_, board_dos);

    board_directory data = open_board_directory(*board, "the data directory", paths.gfilepath, env_);
    board_directory logs = open_board_directory(*board, "the log directory", paths.trappath, env_);
    board_directory ansi = open_board_directory(*board, "the ANSI directory", paths.afilepath, env_);

    // The screen first: a journal beside it may hold the tally's first
    // reset, and the tally is read only as a run would read it after that.
    screen_look screen = look_at_screen(io, paths, ansi);

    board_entry tally = look_in(data, "QUENDRIX.DAT, the tally", tally_name, platform::links::refuse);
    board_entry laston = look_in(data, "LASTON.DAT", laston_name, platform::links::follow);
    board_entry log = look_in(logs, "SYSOP.LOG", log_name, platform::links::follow);

    std::optional<std::string> identity;
    if (tally.where) identity = tally_identity(*tally.where);
    std::optional<journal_look> journal;
    if (screen.where) journal = look_at_journal(*screen.where, identity, screen_);
    const bool pending = journal && journal->pending;

    // In the order a run meets them.
    found_.entries.push_back(status);
    directory(data, tally.look.missing ? may("a first reset makes QUENDRIX.DAT in it", data.dir && platform::may_write(*data.dir, ""))
                                       : "a run reads QUENDRIX.DAT and LASTON.DAT in it");
    if (data.dir && tally.look.missing && !platform::may_write(*data.dir, ""))
      problem("a first reset may not make the tally in the data directory " + data.entry.dos_path);
    check_tally(tally, pending);
    check_laston(laston);
    directory(logs, "a run reads SYSOP.LOG in it");
    if (!log.look.missing) log.entry.use = "every run reads it; none writes it";
    found_.entries.push_back(log.entry);
    if (logs.dir && log.look.missing)
      problem("there is no SYSOP.LOG in the log directory " + logs.entry.dos_path + ": every run reads it");
    else if (logs.dir && !log.look.readable)
      problem(log.entry.dos_path + ": " + log.look.found);
    directory(ansi, screen.ansi_use);
    if (screen.ansi_problem) problem(*screen.ansi_problem);
    found_.entries.push_back(screen.entry);
    for (const std::string& p : screen.problems) problem(p);
    if (screen.where && screen.missing && tally_there_ && !pending)
      problem("there is no screen " + screen.entry.dos_path + ": check its name, or make it with a reset: " +
              reset_command(screen_));
    if (journal) {
      found_.entries.push_back(journal->entry);
      if (journal->problem) problem(*journal->problem);
    }

    found_.meets.push_back({"the screen", screen.meets});
    found_.meets.push_back({"the day", record_ ? day_text(record_->first, record_->second, *systat, screen_)
                                               : std::string("not known without a tally a reset finished")});
    found_.meets.push_back({"a journal", journal ? journal->meets : std::string("not looked for")});
    found_.meets.push_back({"the lock", lock_});
    return found_;
  }

 private:
  struct screen_look {
    std::optional<board_file> where;
    check_entry entry;
    bool missing = false;
    std::string ansi_use;
    std::optional<std::string> ansi_problem;
    std::vector<std::string> problems;
    std::string meets = "not looked at";
  };

  void problem(std::string p) {
    for (const std::string& known : found_.problems)
      if (known == p) return;
    found_.problems.push_back(std::move(p));
  }

  void directory(board_directory& d, const std::string& use) {
    if (d.dir) d.entry.use = use;
    found_.entries.push_back(d.entry);
    if (d.problem) problem(*d.problem);
  }

  screen_look look_at_screen(const run_io& io, const board_paths& paths, const board_directory& ansi) {
    screen_look s;
    s.entry.what = "The screen";
    s.entry.dos_path = paths.afilepath + screen_;
    s.ansi_use = "a run makes each new screen and journal in it";
    if (!ansi.dir) {
      s.entry.host_path = "none: its directory is not there to look in";
      s.entry.found = "not looked for";
      return s;
    }
    auto where = find_screen(io, paths, screen_, run_kind::normal);
    if (!where) {
      s.entry.host_path = "none";
      s.entry.found = "not looked for";
      s.problems.push_back(where.error().detail);
      s.ansi_use = may(s.ansi_use, platform::may_write(*ansi.dir, ""));
      return s;
    }
    s.where = *where;
    s.entry.dos_path = where->dos_path;
    s.entry.host_path = where->real_host_path();
    // Named through a link, the screen is where the link leads, and its
    // new files are made there.
    const dos_split named = split_dos_path(paths.afilepath + screen_);
    std::string through;
    if (auto first = locate(io.board(), named.directory, named.name, env_)) {
      auto kind = first->dir.kind_of(first->name);
      if (kind && *kind == platform::entry_kind::link) through = "through the link " + first->real_host_path() + ", ";
    }
    const bool beside_in_ansi = where->dir.real_path() == ansi.dir->real_path();
    if (beside_in_ansi) {
      const bool writable = platform::may_write(*ansi.dir, "");
      s.ansi_use = may(s.ansi_use, writable);
      if (!writable) s.ansi_problem = "a run may not make new screens in the ANSI directory " + ansi.entry.dos_path;
    } else {
      s.ansi_use = "the screen lies elsewhere: a run makes its new files beside it";
    }

    const looked look = look_at_file(where->dir, where->name, platform::links::refuse);
    s.entry.found = through + look.found;
    if (look.missing) {
      s.missing = true;
      s.entry.use = "a reset makes it; a run that adds a caller replaces it";
      s.meets = "none of that name yet: a reset makes it";
      return s;
    }
    if (!look.readable) {
      s.problems.push_back(where->dos_path + ": " + look.found);
      return s;
    }
    auto f = where->dir.open_for_reading(where->name, platform::links::refuse);
    auto next_row = f ? find_next_row(*f) : platform::result<std::optional<std::int64_t>>(f.error());
    if (!next_row) {
      s.meets = "cannot be read: " + next_row.error().reason;
      s.problems.push_back(where->dos_path + " cannot be read: " + next_row.error().reason);
    } else if (!*next_row) {
      s.meets = "not a Quendrix callers screen: no run writes into it";
      s.problems.push_back(where->dos_path +
                           " is not a Quendrix callers screen: check the name (a reset replaces no other file)");
    } else {
      s.meets = "a Quendrix callers screen: it ends as one does";
    }

    // As a run opens it, so that the answer is the run's own on every host.
    auto for_update = where->dir.open_for_update(where->name, platform::links::refuse);
    const bool new_files_beside = beside_in_ansi || platform::may_write(where->dir, "");
    const auto owner = f ? platform::owner_of(*f) : platform::result<platform::owner>(f.error());
    const bool owner_given = owner && platform::may_give(*owner);
    std::string why = for_update ? std::string() : for_update.error().reason;
    if (for_update && !new_files_beside) why = "no new file may be made beside it";
    if (for_update && new_files_beside && !owner_given)
      why = "a new screen could not be given its owner, " + (owner ? owner->described() : owner.error().reason);
    s.entry.use = may("a run that adds a caller replaces it", why.empty(), why);
    if (!for_update) s.problems.push_back("a run may not write the screen " + where->dos_path + ": " + why);
    if (for_update && !new_files_beside)
      s.problems.push_back("a run may not make the new screen beside " + where->dos_path);
    if (for_update && new_files_beside && !owner_given)
      s.problems.push_back("a run could not give a new screen the owner of " + where->dos_path + ", " +
                           (owner ? owner->described() : owner.error().reason));
    return s;
  }

  void check_tally(board_entry& tally, bool pending) {
    if (!tally.where) {
      found_.entries.push_back(tally.entry);
      lock_ = "not looked at: there is no tally";
      return;
    }
    const board_file& where = *tally.where;
    if (tally.look.missing) {
      tally.entry.use = "a reset makes it; every run after it writes it in place";
      found_.entries.push_back(tally.entry);
      problem("there is no tally yet: run a reset first: " + reset_command(screen_));
      lock_ = "not looked at: there is no tally";
      return;
    }
    auto opened = tally::tally_file::open_to_look(where.dir, where.name);
    if (!opened) {
      found_.entries.push_back(tally.entry);
      problem(where.dos_path + ": " + opened.error().reason);
      lock_ = "not looked at: the tally cannot be opened";
      return;
    }
    tally_there_ = true;
    auto for_update = where.dir.open_for_update(where.name, platform::links::refuse);
    tally.entry.use =
        may("every run writes it in place", static_cast<bool>(for_update), for_update ? "" : for_update.error().reason);
    found_.entries.push_back(tally.entry);
    if (!for_update) problem("a run may not write the tally " + where.dos_path + ": " + for_update.error().reason);

    auto empty = opened->is_empty();
    if (empty && *empty && !pending)
      problem("the tally " + where.dos_path + " is empty, so no reset has finished: run a reset first: " +
              reset_command(screen_));
    auto record = opened->load();
    auto keeps_date = opened->keeps_date();
    if (empty && !*empty && record && keeps_date) record_.emplace(*record, *keeps_date);

    auto held = opened->locked_by_another_run();
    if (!held) {
      lock_ = "cannot be looked at: " + held.error().reason;
      problem("the tally's lock cannot be looked at: " + held.error().reason);
    } else if (*held) {
      lock_ = "another run holds it now";
      problem("another run holds the tally now: check again once it has finished");
    } else {
      lock_ = "free: no other run holds the tally";
    }
  }

  void check_laston(board_entry& laston) {
    if (laston.where) laston.entry.use = "a run after a logon reads it; none writes it";
    found_.entries.push_back(laston.entry);
    if (!laston.where) return;
    if (laston.look.missing) {
      problem("there is no LASTON.DAT in the data directory: a run after a logon reads it");
    } else if (!laston.look.readable) {
      problem(laston.entry.dos_path + ": " + laston.look.found);
    } else if (auto f = laston.where->dir.open_for_reading(laston.where->name, platform::links::follow)) {
      auto size = platform::size_of(*f);
      if (size && *size < static_cast<std::int64_t>(sizeof(telegard::lcallers)))
        problem(laston.entry.dos_path + " holds no whole record of " + bytes(sizeof(telegard::lcallers)));
    }
  }

  const platform::environment& env_;
  std::string screen_;
  check_findings found_;
  bool tally_there_ = false;
  std::optional<std::pair<tally::quendrixdat, bool>> record_;
  std::string lock_ = "not looked at";
};

void to_standard_error(const std::string& text) {
  static_cast<void>(platform::write_all(platform::standard_file(platform::standard_stream::error), text, {}));
}

}  // namespace

bool asks_for_check(std::span<const std::string> args) {
  if (args.empty()) return false;
  if (args[0] == "--check") return true;
#ifdef _WIN32
  return platform::same_ignoring_case(args[0], "/CHECK");
#else
  return false;
#endif
}

int check_command(std::span<const std::string> args) {
  if (args.size() != 2) {
    to_standard_error("quendrix: " + args[0] + " takes the screen's name, as a run does: quendrix " + args[0] +
                      " CALLERS.ANS\n");
    return argument_error;
  }
  const platform::environment env = platform::process_environment();
  board_check check(env, args[1]);
  const check_findings found = check.look();
  const std::string text = check_text(found);
  if (auto why = platform::write_all(platform::standard_file(platform::standard_stream::output), text, {})) {
    to_standard_error("quendrix: cannot write standard output: " + why->reason + "\n");
    return would_not_work;
  }
  return found.problems.empty() ? would_work : would_not_work;
}

}  // namespace quendrix::run
