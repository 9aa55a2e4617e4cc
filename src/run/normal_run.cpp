#include <optional>
#include <string_view>

#include "ansi/row.h"
#include "ansi/tail.h"
#include "console/screens.h"
#include "run/leftovers_step.h"
#include "run/log_step.h"
#include "run/messages.h"
#include "run/new_day.h"
#include "run/runs.h"
#include "run/screen_step.h"
#include "run/summary.h"
#include "run/tally_step.h"
#include "tally/caller.h"
#include "tally/quendrixdat.h"

namespace quendrix::run {

namespace {

std::optional<std::string_view> argument(std::span<const std::string> args, std::size_t i) {
  if (i < args.size()) return args[i];
  return std::nullopt;
}

// What the log scan found, shown on the console and counted in the tally.
void take_in(run_io& io, const telegard::log_scan& scan, tally::quendrixdat& record) {
  hung_up(io.con, io.out, scan.hangups);
  tally::add_hangups(record, scan.hangups);
  if (scan.today && scan.hangups == 0) did_not_hang_up(io.con);
  clear_small_window(io.con);
  record.loc = static_cast<std::int32_t>(scan.end);
}

struct recorded_caller {
  std::string bytes;  // the caller's row and the tail with the day's totals
  std::string said;
};

// The latest caller, what the call did since the last run, and the row that
// shows it. A local run names the caller on the command line.
step<recorded_caller> record_the_caller(const run_io& io, const held_tally& tally, std::span<const std::string> args,
                                        bool local_run, const telegard::today_stats& today,
                                        const tally::quendrixdat& record, const telegard::log_scan& scan) {
  auto lcall = read_last_caller(tally.where, io.half_written);
  if (!lcall) return lcall.error();
  const tally::caller_values did = tally::differences(today, record);
  const bool new_user = tally::is_new_user(today, record);
  const bool hung_up = scan.hangups > 0;

  // A local logon shows in the log's caller line alone.
  const tally::call_caller logged_on =
      tally::caller_of_call(*lcall, scan.mark_line ? telegard::caller_of_mark_line(*scan.mark_line) : std::nullopt);
  tally::caller who = logged_on.who;
  tally::caller shown = logged_on.who;
  if (new_user && !logged_on.local) shown.lname += tally::new_user_mark;
  if (local_run) {
    tally::apply_local(who, argument(args, 2), argument(args, 3));
    tally::apply_local(shown, argument(args, 2), argument(args, 3));
  }
  const ansi::row_values row{shown.cnumber, shown.lname, today.calls, hung_up ? '*' : ' ', did};
  const ansi::day_totals totals{today.newusers, record.hangups,  today.pubpost, today.uploads,
                                today.uk,       today.downloads, today.dk};
  return recorded_caller{ansi::caller_row(row) + ansi::tail(totals),
                         added({who, today.calls, hung_up, new_user, local_run || logged_on.local})};
}

// What the new screen starts with: the old screen up to its next row, or on
// a new day a fresh screen, up to its first row when a caller follows.
screen_start start_of_new_screen(const old_screen& old, const std::optional<day_start>& day, bool with_caller) {
  if (!day) return {&old, {}, 0};
  return {nullptr, day->screen, with_caller ? day->next_row : day->screen.size()};
}

// The tally as the last run left it, and whether it keeps its day's date.
struct loaded_tally {
  tally::quendrixdat record;
  bool keeps_date;
};
step<loaded_tally> load_tally(const held_tally& tally) {
  auto record = tally.file.load();
  if (!record) return cannot(messages::no_tally, "cannot read", tally.where.failed(record.error()));
  auto keeps_date = tally.file.keeps_date();
  if (!keeps_date) return cannot(messages::no_tally, "cannot read", tally.where.failed(keeps_date.error()));
  return loaded_tally{*record, *keeps_date};
}

// The new files of the change, and why yesterday's screen is not among
// them on a new day where it cannot be kept.
struct new_screens {
  change_parts parts;
  std::string yesterday_not_kept;  // for standard error
};

// A new screen when a caller is added or a new day starts, and on a new
// day the day that ended kept beside it; with the screen its plain copy,
// made from the new screen's bytes, or from the screen as it stays when its
// plain copy is missing.
step<new_screens> write_new_screens(const old_screen& screen, const std::optional<day_start>& day, bool with_caller,
                                    const std::string& caller_bytes, const std::optional<plain_copy_place>& plain) {
  new_screens made;
  if (day) {
    auto kept = keep_as_yesterday(screen);
    if (!kept) return kept.error();
    if (kept->part) made.parts.add(tally::change_file::yesterday, std::move(*kept->part));
    made.yesterday_not_kept = std::move(kept->not_kept);
  }
  if (with_caller || day) {
    if (auto stopped =
            write_new_screen(made.parts, screen.where, &screen, start_of_new_screen(screen, day, with_caller),
                             caller_bytes, run_kind::normal, plain))
      return *stopped;
  } else if (plain && !plain->there) {
    auto copied = plain_copy_of(screen, *plain);
    if (!copied) return copied.error();
    made.parts.add(tally::change_file::plain_copy, std::move(*copied));
  }
  return made;
}

}  // namespace

int normal_run(run_io& io, const board_paths& paths, std::span<const std::string> args, bool local_run) {
  status_processing(io.con);

  auto tally = open_and_lock_tally(io, paths, run_kind::normal);
  if (!tally) return report(io, tally.error());
  auto where = find_screen(io, paths, args[0], run_kind::normal);
  if (!where) return report(io, where.error());
  if (auto stopped = finish_pending(io, *tally, *where, run_kind::normal)) return report(io, *stopped);
  clear_leftovers(io, *tally, *where);
  if (auto stopped = check_reset_done(*tally)) return report(io, *stopped);
  auto systat = read_status(io);
  if (!systat) return report(io, systat.error());
  auto loaded = load_tally(*tally);
  if (!loaded) return report(io, loaded.error());
  tally::quendrixdat& record = loaded->record;
  auto screen = open_callers_screen(*where, args[0]);
  if (!screen) return report(io, screen.error());
  auto plain = find_plain_copy(io, screen->where, run_kind::normal);
  if (!plain) return report(io, plain.error());

  const std::optional<day_start> day = new_day(record, loaded->keeps_date, *systat);
  if (day) record = day->tally;
  if (auto note = earlier_date_note(record, loaded->keeps_date, *systat)) io.err.note(*note);

  std::optional<std::string> log_note;
  auto scan = scan_log(io, paths, record.loc, log_note);
  if (!scan) return report(io, scan.error());
  if (log_note) io.err.note(*log_note);
  take_in(io, *scan, record);

  const telegard::today_stats today = telegard::today_from(systat->todayzlog);
  recorded_caller call{{}, no_logon()};
  if (scan->today) {
    auto recorded = record_the_caller(io, *tally, args, local_run, today, record, *scan);
    if (!recorded) return report(io, recorded.error());
    call = std::move(*recorded);
  } else {
    failed_logon(io.con, io.out);
  }

  auto screens = write_new_screens(*screen, day, scan->today, call.bytes, *plain);
  if (!screens) return report(io, screens.error());
  if (!screens->yesterday_not_kept.empty()) io.err.note(screens->yesterday_not_kept);
  // The old screen is closed before the new one takes its name.
  screen->file = platform::file();

  tally::refresh(record, today);
  if (auto stopped = commit(*tally, screen->where, record, false, screens->parts.in_rename_order()))
    return report(io, *stopped);
  closing_sweep(io.con, io.out);
  io.err.summary(day ? new_day_then(day->date, call.said) : call.said);
  return 0;
}

}  // namespace quendrix::run
