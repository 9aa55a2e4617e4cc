/*
 * Answers the command line's request for a check: it goes through the board as a run would,
 * gathers what it finds and prints it as one report. check_command builds a board_check, whose
 * look() reads STATUS.DAT, opens the directories it names, looks at the files in them and only
 * then judges each in turn. The judging steps share found_, which collects entries and problems,
 * and leave tally_there_, record_ and lock_ for later steps, so their order matters. The exit code
 * rests on whether any problem was collected and whether the report could be written.
 */
#include "run/check_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/letters.h"
#include "platform/privileges.h"
#include "platform/standard_descriptors.h"
#include "platform/write_all.h"
#include "run/board_owner.h"
#include "run/check_drives.h"
#include "run/check_looks.h"
#include "run/check_report.h"
#include "run/check_screen.h"
#include "run/new_day.h"
#include "run/status_step.h"
#include "run/tally_step.h"
#include "tally/day_turn.h"
#include "tally/store.h"
#include "telegard/lcallers.h"

namespace quendrix::run {

namespace {

using namespace checking;

// The process's exit codes, so a script can tell a board that needs mending (1) from a command
// typed wrongly (2). A report that could not be written also ends with 1.
constexpr int would_work = 0;
constexpr int would_not_work = 1;
constexpr int argument_error = 2;

std::string date_or_none(const std::string& date) { return date.empty() ? std::string("not dated") : date; }

// The tally's day against STATUS.DAT's, as the next run will take them.
std::string day_text(const tally::quendrixdat& record, bool keeps_date, const telegard::systatrec& systat,
                     const std::string& screen_name) {
  // Both dates are compared and shown as text, and an undated record is the empty string, which
  // the cases below test for.
  const std::string tally_date = telegard::date_text(record.date);
  const std::string status_date = telegard::date_text(systat.todayzlog.date);
  switch (tally::which_day(tally_date, keeps_date, status_date)) {
    case tally::day_turn::same_day:
      // Tested before the dates are shown, since a tally that keeps no date has none of its own to
      // tell.
      if (!keeps_date) return "the same day: the tally keeps no date, and the next run dates it " + status_date;
      if (status_date.empty())
        return "the same day: STATUS.DAT is not dated yet, as Telegard leaves it until its first new day";
      return "the same day: " + status_date + " in the tally and in STATUS.DAT";
    case tally::day_turn::new_day:
      // The tally's side may be undated and then reads "not dated".
      return "a new day: the tally's is " + date_or_none(tally_date) + ", STATUS.DAT's " + status_date +
             "; the next run starts a new screen and keeps the day's as " + tally::yesterday_name_for(screen_name);
    case tally::day_turn::status_earlier:
      // Which of the two an earlier date is also rests on whether SYSOP.LOG
      // was begun anew, which only the run's reading of the log tells.
      if (tally::telegard_began_a_day(systat.todayzlog.calls, record.calls, /*log_new=*/true))
        return "STATUS.DAT is dated " + status_date + ", earlier than the tally's day " + tally_date +
               ", and counts no more calls: if SYSOP.LOG was begun anew (a clock set back), the next run starts a "
               "new day, else the day's screen goes on";
      // Even with the log taken as begun anew, the calls do not speak for a new day, so the note
      // on the earlier date is told without the "if".
      return earlier_date_note(record, systat);
  }
  // Each case above returns, so only a value outside the three gets here; the text is then empty.
  return {};
}

std::string reset_command(const std::string& screen) { return "quendrix " + screen + " RESET"; }

// The check, told as its steps: the board's directory and its owner, then
// STATUS.DAT, then each directory and file as a run meets them.
class board_check {
 public:
  // The environment is kept by reference and must outlive the check; the screen's name is kept as
  // a copy of its own.
  board_check(const platform::environment& env, std::string screen) : env_(env), screen_(std::move(screen)) {
    found_.screen = screen_;
  }

  // Meant to be called once: entries and problems are added to found_ and never cleared. It may
  // return early, with whatever was gathered by then and at least one problem, so the verdict is
  // still right.
  check_findings look() {
    // The board is wherever the check was started; every later path is taken from this one opened
    // directory.
    const platform::result<platform::directory> board = platform::directory::open(".");
    if (!board) {
      found_.entries.push_back(
          {"The board's directory", "the current directory", ".", "cannot be opened: " + board.error().reason, {}});
      problem("the current directory cannot be opened: " + board.error().reason);
      return found_;
    }
    // The steps shared with a run ask for a console and two outputs. These stand in for them over
    // a string, and the report itself is built from found_ alone.
    console::console no_console;
    std::string said;
    console::standard_output out(said);
    console::diagnostics err(out, said);
    const run_io io{no_console, out, err, env_, board};
    // STATUS.DAT first, as a run reads it: started as root, that reading
    // takes on its owner before anything else of the board is looked at,
    // so that what the check says may be written is what a run may write.
    auto systat = status_dat(io);
    const std::optional<std::string> board_dos = board_dos_path(board->real_path(), env_);
    board_directory_entry(*board, board_dos);
    // Without STATUS.DAT no directory is known, so the report stops at the board's directory,
    // STATUS.DAT and the problem already told.
    if (!systat) return found_;
    const board_paths paths = paths_of(*systat);
    found_.drives = drive_fields(paths, env_, board_dos);

    // All the looking is done before any judging, because the steps below need each other's
    // results: data_directory needs to know whether the tally is missing, and check_tally whether
    // a journal is pending.
    board_directory data = open_board_directory(*board, "the data directory", paths.gfilepath, env_);
    board_directory logs = open_board_directory(*board, "the log directory", paths.trappath, env_);
    board_directory ansi = open_board_directory(*board, "the ANSI directory", paths.afilepath, env_);
    // The tally is the one file of these three opened with links refused, and check_tally refuses
    // them again when it tries to open it for writing. The other two are Telegard's, and their
    // links are followed.
    board_entry tally = look_in(data, "QUENDRIX.DAT, the tally", tally_name, platform::links::refuse);
    board_entry laston = look_in(data, "LASTON.DAT", laston_name, platform::links::follow);
    board_entry log = look_in(logs, "SYSOP.LOG", log_name, platform::links::follow);
    screen_look screen = look_at_screen(io, paths, ansi, screen_);
    // A journal beside the screen may hold a first reset's change, which
    // the next run finishes: its tally is empty until then.
    std::optional<journal_look> journal;
    if (screen.where)
      journal = look_at_journal(*screen.where, tally.where ? std::optional(tally_identity(*tally.where)) : std::nullopt,
                                screen_);
    const bool pending = journal && journal->pending;

    // In the order a run meets them.
    data_directory(data, tally);
    // Must come before screen_and_journal, which reads tally_there_, and before the lines about
    // the day and the lock, which read record_ and lock_.
    check_tally(tally, pending);
    check_laston(laston);
    log_directory(logs, log);
    screen_and_journal(ansi, screen, journal, pending);

    // Added whatever the steps above found, so once STATUS.DAT is read the report has these four
    // lines, even if one only says why it is not known.
    found_.meets.push_back({"the screen", screen.meets});
    found_.meets.push_back({"the day", record_ ? day_text(record_->first, record_->second, *systat, screen_)
                                               : std::string("not known without a tally")});
    found_.meets.push_back({"a journal", journal ? journal->meets : std::string("not looked for")});
    found_.meets.push_back({"the lock", lock_});
    return found_;
  }

 private:
  // Keeps the order of the first telling, which matters because the verdict quotes the first
  // problem. Only an identical text is dropped: two steps that word the same trouble differently
  // would both be listed.
  void problem(std::string p) {
    for (const std::string& known : found_.problems)
      if (known == p) return;
    found_.problems.push_back(std::move(p));
  }

  // Whom a run works as: the owner of STATUS.DAT when it was started as
  // root, else whoever started it.
  void runs_as(const std::optional<taken_on>& became) {
    // Left empty here, runs_as makes the report leave out its sentence on whom a run works as.
    if (!platform::files_have_owners()) return;
    found_.runs_as = became ? became->who.described() + ", the owner of STATUS.DAT, as every run started as root does"
                            : platform::current_user().described();
  }

  void board_directory_entry(const platform::directory& board, const std::optional<std::string>& board_dos) {
    // Before STATUS.DAT's line: the board's directory is the first a run meets.
    found_.entries.insert(found_.entries.begin(),
                          {"The board's directory", board_dos.value_or("the current directory"),
                           platform::host::with_host_separators(board.real_path()), directory_found(board),
                           may("the runner (--watch) writes its answers in it", platform::may_write(board, ""))});
  }

  // STATUS.DAT as a run reads it, half-written ones read again; only then
  // looked at, by whom the reading left the check running as.
  std::optional<telegard::systatrec> status_dat(const run_io& io) {
    // Comes before the look below because a check started as root may change its user here; looked
    // at first, the file would be opened with root's rights instead of the owner's.
    auto systat = read_board_status(io.board(), io.half_written);
    if (systat) runs_as(systat->became);
    check_entry status{"STATUS.DAT", std::string(status_name), {}, {}, "every run reads it; none writes it"};
    // This second look only fills the entry; the record returned is the one read above. So the
    // entry may show a file that opens well while the problem says why the reading refused it.
    auto where = find_status(io.board());
    const looked look = where ? look_at_file(where->dir, where->name, platform::links::follow)
                              : looked{false, false, where.error().reason};
    status.host_path = where ? where->real_host_path() : where.error().host_path;
    status.found = look.found;
    found_.entries.push_back(status);
    if (systat) return systat->record;
    // A missing file most likely means the wrong directory, so advice replaces the reading's own
    // error. Other failures keep that error's words.
    problem(look.missing ? "no STATUS.DAT here: check, and run, in the board's main directory, the one that holds it"
                         : systat.error().detail);
    return std::nullopt;
  }

  // The entry is copied into the list, so its use has to be set before the push. A directory that
  // did not open gets no use, only its problem.
  void directory(board_directory& d, const std::string& use) {
    if (d.dir) d.entry.use = use;
    found_.entries.push_back(d.entry);
    if (d.problem) problem(*d.problem);
  }

  // A normal run writes nothing new there; a first reset makes the tally.
  void data_directory(board_directory& data, const board_entry& tally) {
    // True only when the directory opened and the name was not in it. With the directory itself
    // gone, missing stays false, so the sysop hears of the directory and not of a first reset as
    // well.
    const bool first_reset = tally.look.missing;
    const bool writable = data.dir && platform::may_write(*data.dir, "");
    directory(data, first_reset ? may("a first reset makes QUENDRIX.DAT in it", writable)
                                : "a run reads QUENDRIX.DAT and LASTON.DAT in it");
    if (data.dir && first_reset && !writable)
      problem("a first reset may not make the tally in the data directory " + data.entry.dos_path);
  }

  void log_directory(board_directory& logs, board_entry& log) {
    directory(logs, "a run reads SYSOP.LOG in it");
    if (log.where) log.entry.use = "every run reads it; none writes it";
    found_.entries.push_back(log.entry);
    if (!log.where) return;
    if (log.look.missing) {
      problem("there is no SYSOP.LOG in the log directory " + logs.entry.dos_path + ": every run reads it");
    } else if (!log.look.readable) {
      // What was found serves as the reason, as in "LOGS\SYSOP.LOG: a directory, not a file".
      problem(log.entry.dos_path + ": " + log.look.found);
    } else if (auto f = open_telegard_file(*log.where); !f) {
      // Opened as a run opens it: as root, never by a second name.
      problem(log.entry.dos_path + ": " + f.error().reason);
    }
  }

  void screen_and_journal(board_directory& ansi, const screen_look& screen, const std::optional<journal_look>& journal,
                          bool pending) {
    directory(ansi, screen.ansi_use);
    if (screen.ansi_problem) problem(*screen.ansi_problem);
    found_.entries.push_back(screen.entry);
    for (const std::string& p : screen.problems) problem(p);
    // Without a tally, running a reset first is the advice already.
    if (screen.missing && tally_there_ && !pending)
      problem("there is no screen " + screen.entry.dos_path +
              ": check its name, or make it with a reset: " + reset_command(screen_));
    if (!journal) return;
    found_.entries.push_back(journal->entry);
    if (journal->problem) problem(*journal->problem);
  }

  // Every way out of here sets lock_, since the report's line on the lock is taken from it. The
  // entry is pushed once on each path, after its use is set where it has one.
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
      problem("a run refuses the tally " + where.dos_path + ": " + opened.error().reason);
      lock_ = "not looked at: the tally cannot be opened";
      return;
    }
    // Set once the tally opens, even if it proves empty. screen_and_journal then reports a missing
    // screen; without a tally it keeps quiet, as the reset advised here is the first thing to do.
    tally_there_ = true;
    // Opened for writing only to learn whether a run may; nothing is written through it.
    auto for_update = where.dir.open_for_update(where.name, platform::links::refuse);
    tally.entry.use =
        may("every run writes it in place", static_cast<bool>(for_update), for_update ? "" : for_update.error().reason);
    found_.entries.push_back(tally.entry);
    if (!for_update) problem("a run may not write the tally " + where.dos_path + ": " + for_update.error().reason);

    // An empty tally is no problem while a journal is pending, as the next run finishes that
    // change.
    auto empty = opened->is_empty();
    if (empty && *empty && !pending)
      problem("the tally " + where.dos_path +
              " is empty, so no reset has finished: run a reset first: " + reset_command(screen_));
    auto record = opened->load();
    auto size = opened->size();
    // Kept only for a tally that has content and was loaded and measured; otherwise the report
    // says the day is not known. Whether the tally keeps a date is judged from the file's size,
    // not from the loaded record.
    if (empty && !*empty && record && size) record_.emplace(*record, tally::keeps_date(*size));

    // A lock held by another run counts as a problem, so the check ends with 1 even if nothing
    // else is wrong with the board.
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
    } else if (auto f = open_telegard_file(*laston.where); !f) {
      // Opened as a run opens it: as root, never by a second name.
      problem(laston.entry.dos_path + ": " + f.error().reason);
    } else {
      auto size = platform::size_of(*f);
      // One whole record is enough, so a file of exactly that size passes and an empty one is
      // reported. The cast keeps the comparison between signed numbers.
      if (size && *size < static_cast<std::int64_t>(sizeof(telegard::lcallers)))
        problem(laston.entry.dos_path + " holds no whole record of " + bytes(sizeof(telegard::lcallers)));
    }
  }

  const platform::environment& env_;
  std::string screen_;
  check_findings found_;
  bool tally_there_ = false;
  // The loaded tally, and whether it keeps a date; empty until check_tally has read one.
  std::optional<std::pair<tally::quendrixdat, bool>> record_;
  std::string lock_ = "not looked at";
};

}  // namespace

// Only the first argument counts: "CALLERS.ANS --check" is not taken as a check. "--check" must be
// in small letters on every host.
bool asks_for_check(std::span<const std::string> args) {
  if (args.empty()) return false;
  if (args[0] == "--check") return true;
#ifdef _WIN32
  return platform::same_ignoring_case(args[0], "/CHECK");
#else
  return false;
#endif
}

// Reads args[0] even in its usage message, so it must be called with at least one argument, which
// asks_for_check makes sure of. Exactly one screen name has to follow.
int check_command(std::span<const std::string> args) {
  if (args.size() != 2) {
    platform::say_on_standard_error("quendrix: " + args[0] + " takes the screen's name, as a run does: quendrix " +
                                    args[0] + " CALLERS.ANS\n");
    return argument_error;
  }
  // Declared before the check, which holds a reference to it.
  const platform::environment env = platform::process_environment();
  board_check check(env, args[1]);
  const check_findings found = check.look();
  const std::string text = check_text(found);
  // The report goes out whole, after all the looking is done. If it cannot be written the command
  // fails even for a board without problems, since nobody could read the verdict.
  if (auto why = platform::write_all(platform::standard_file(platform::standard_stream::output), text, {})) {
    platform::say_on_standard_error("quendrix: cannot write standard output: " + why->reason + "\n");
    return would_not_work;
  }
  return found.problems.empty() ? would_work : would_not_work;
}

}  // namespace quendrix::run
