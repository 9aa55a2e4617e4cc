#include <algorithm>
#include <limits>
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
#include "tally/day_turn.h"
#include "tally/log_place.h"
#include "tally/missed_calls.h"
#include "tally/quendrixdat.h"

namespace quendrix::run {

namespace {

std::optional<std::string_view> argument(std::span<const std::string> args, std::size_t i) {
  if (i < args.size()) return args[i];
  return std::nullopt;
}

// What the log scan found, shown on the console and counted in the tally,
// and the place where it stopped, for the next run.
void take_in(run_io& io, const log_reading& read, tally::quendrixdat& record) {
  const telegard::log_scan& scan = read.scan;
  hung_up(io.con, io.out, scan.hangups);
  tally::add_hangups(record, scan.hangups);
  if (scan.today && scan.hangups == 0) did_not_hang_up(io.con);
  clear_small_window(io.con);
  record.loc = static_cast<std::int32_t>(scan.end);
  tally::keep_place(record, read.place);
}

// The day as the run knows it: the tally the last run left (on a new day,
// the day that ended), whether the run began the day, and the last call the
// screen accounts for, when the tally keeps it (tally/missed_calls.h).
struct the_day {
  const tally::quendrixdat& before;
  bool began = false;
  std::optional<std::int32_t> shown;
  tally::day_counts counts;
};

struct recorded_caller {
  std::string bytes;  // the callers' rows and the tail with the day's totals
  std::string said;
  std::int32_t shown = 0;  // the last call the screen accounts for, after them
};

// What the day that ended counted, once asked, from ZLOG.DAT: Telegard files
// it under that day's date when it begins the next, and only the tally's day
// is the one that ended (a tally of a reset before Telegard dated its first
// day has no date to hold it against).
class day_that_ended {
 public:
  day_that_ended(const held_tally& tally, const the_day& day) : tally_(tally), day_(day) {}
  step<std::optional<telegard::zlogrec>> get() {
    if (!read_) {
      auto z = read_day_that_ended(tally_.where);
      if (!z) return z.error();
      const std::string tallied = telegard::date_text(day_.before.date);
      if (*z && (tallied.empty() || telegard::date_text((*z)->date) == tallied)) ended_ = *z;
      read_ = true;
    }
    return ended_;
  }

 private:
  const held_tally& tally_;
  const the_day& day_;
  bool read_ = false;
  std::optional<telegard::zlogrec> ended_;
};

// The latest caller, what the call did since the last run, and the row that
// shows it; in front of it a row for each call Telegard counted since the
// last one on the screen but never logged. A local run names the caller on
// the command line.
step<recorded_caller> record_the_callers(const run_io& io, const held_tally& tally, std::span<const std::string> args,
                                         bool local_run, const telegard::today_stats& today,
                                         const tally::quendrixdat& record, const telegard::log_scan& scan,
                                         the_day& day) {
  auto lcalls = read_last_callers(tally.where, io.half_written);
  if (!lcalls) return lcalls.error();
  const tally::laston_caller& last = lcalls->front();
  const tally::caller_values did = tally::differences(today, record);
  const bool hung_up = scan.hangups > 0;
  day_that_ended ended(tally, day);

  // A local logon shows in the log's caller line alone.
  const std::optional<telegard::logged_caller> line =
      scan.mark_line ? telegard::caller_of_mark_line(*scan.mark_line) : std::nullopt;
  const tally::call_caller logged_on = tally::caller_of_call(last, line);
  // Telegard counts a new user before the logon: the day's first caller
  // was counted in the day that ended.
  bool new_user = tally::is_new_user(today, record);
  if (!new_user && day.began && !logged_on.local && tally::began_the_day(last.callernum, day.counts)) {
    auto z = ended.get();
    if (!z) return z.error();
    new_user = *z && (*z)->newusers > day.before.newusers;
  }
  tally::caller who = logged_on.who;
  tally::caller shown = logged_on.who;
  if (new_user && !logged_on.local) shown.lname += tally::new_user_mark;
  if (local_run) {
    tally::apply_local(who, argument(args, 2), argument(args, 3));
    tally::apply_local(shown, argument(args, 2), argument(args, 3));
  }

  recorded_caller r;
  std::vector<std::string> said;
  std::int32_t accounted = day.counts.callernum;
  // The caller number the first caller line carries; Telegard's is a
  // longint.
  const std::optional<std::int32_t> later = line && line->callernum <= std::numeric_limits<std::int32_t>::max()
                                                ? std::optional(static_cast<std::int32_t>(line->callernum))
                                                : std::nullopt;
  if (day.shown) {
    accounted = *day.shown;
    if (later) {
      for (const tally::laston_caller& m : tally::missed_calls(*lcalls, *day.shown, *later, !logged_on.local)) {
        // A call before the day began has its place in the day that ended.
        tally::day_counts counts = day.counts;
        if (m.callernum < counts.callernum - counts.calls) {
          auto z = ended.get();
          if (!z) return z.error();
          if (*z) counts.calls_of_day_that_ended = (*z)->calls;
        }
        const std::int16_t place = tally::place_in_day(m.callernum, counts);
        // What such a call did Telegard never saved: it saves a call's
        // figures at its end. Its row goes in front of the later call's,
        // with the tail's lead-in between them as between any two rows.
        r.bytes += ansi::caller_row({m.who.cnumber, m.who.lname, place, ' ', {}}) +
                   ansi::tail({}).substr(0, ansi::tail_lead_in);
        said.push_back(added_unlogged(m.who, place));
        accounted = std::max(accounted, m.callernum);
      }
      accounted = std::max(accounted, *later);
    }
    if (!logged_on.local) accounted = std::max(accounted, last.callernum);
  }
  const ansi::row_values row{shown.cnumber, shown.lname, today.calls, hung_up ? '*' : ' ', did};
  const ansi::day_totals totals{today.newusers, record.hangups,  today.pubpost, today.uploads,
                                today.uk,       today.downloads, today.dk};
  r.bytes += ansi::caller_row(row) + ansi::tail(totals);
  said.push_back(added({who, today.calls, hung_up, new_user, local_run || logged_on.local}));
  r.said = one_after_another(said);
  r.shown = accounted;
  return r;
}

// What the new screen starts with: the old screen up to its next row, or on
// a new day a fresh screen, up to its first row when a caller follows.
screen_start start_of_new_screen(const old_screen& old, const std::optional<day_start>& day, bool with_caller) {
  if (!day) return {&old, {}, 0};
  return {nullptr, day->screen, with_caller ? day->next_row : day->screen.size()};
}

// The tally as the last run left it, whether it keeps its day's date, and
// its place in the log when it keeps one.
struct loaded_tally {
  tally::quendrixdat record;
  bool keeps_date;
  std::optional<tally::log_place> place;
};
step<loaded_tally> load_tally(const held_tally& tally) {
  auto record = tally.file.load();
  if (!record) return cannot(messages::no_tally, "cannot read", tally.where.failed(record.error()));
  auto size = tally.file.size();
  if (!size) return cannot(messages::no_tally, "cannot read", tally.where.failed(size.error()));
  return loaded_tally{*record, tally::keeps_date(*size), tally::kept_place(*record, *size)};
}

// The day the run adds to, and what the log gained since the last run;
// `record` becomes the new day's tally when one starts. A later date is a
// new day, whose log is read from its start. An earlier one is a new day
// when Telegard's own new day shows: the day's calls counted anew and a new
// log, which was read from its start.
struct days_log {
  std::optional<day_start> day;
  log_reading read;
};
step<days_log> day_and_log(const run_io& io, const board_paths& paths, const loaded_tally& loaded,
                           const telegard::systatrec& systat, tally::quendrixdat& record) {
  days_log d;
  const tally::day_turn turn = turn_of(loaded.record, loaded.keeps_date, systat);
  if (turn == tally::day_turn::new_day) {
    d.day = start_day(loaded.record, systat);
    record = d.day->tally;
  }
  std::optional<std::string> log_note;
  auto read = scan_log(io, paths, record.loc, d.day ? std::optional(tally::log_place{}) : loaded.place, log_note);
  if (!read) return read.error();
  d.read = std::move(*read);
  if (turn == tally::day_turn::status_earlier) {
    if (tally::telegard_began_a_day(systat.todayzlog.calls, loaded.record.calls, d.read.log_new)) {
      d.day = start_day(loaded.record, systat);
      record = d.day->tally;
      log_note.reset();
    } else {
      io.err.note(earlier_date_note(loaded.record, systat));
    }
  }
  if (log_note) io.err.note(*log_note);
  return d;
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
  const tally::quendrixdat before = loaded->record;
  tally::quendrixdat record = loaded->record;
  auto screen = open_callers_screen(*where, args[0]);
  if (!screen) return report(io, screen.error());
  auto plain = find_plain_copy(io, screen->where, run_kind::normal);
  if (!plain) return report(io, plain.error());

  auto since = day_and_log(io, paths, *loaded, *systat, record);
  if (!since) return report(io, since.error());
  const std::optional<day_start>& day = since->day;
  const log_reading& read = since->read;
  take_in(io, read, record);

  const telegard::today_stats today = telegard::today_from(systat->todayzlog);
  the_day this_day{before, day.has_value(), std::nullopt, {today.calls, systat->callernum, std::nullopt}};
  if (loaded->place) this_day.shown = before.shown_callernum;
  recorded_caller call{{}, no_logon(), this_day.shown.value_or(systat->callernum)};
  if (read.scan.today) {
    auto recorded = record_the_callers(io, *tally, args, local_run, today, record, read.scan, this_day);
    if (!recorded) return report(io, recorded.error());
    call = std::move(*recorded);
  } else {
    failed_logon(io.con, io.out);
  }

  auto screens = write_new_screens(*screen, day, read.scan.today, call.bytes, *plain);
  if (!screens) return report(io, screens.error());
  if (!screens->yesterday_not_kept.empty()) io.err.note(screens->yesterday_not_kept);
  // The old screen is closed before the new one takes its name.
  screen->file = platform::file();

  tally::refresh(record, today);
  record.shown_callernum = call.shown;
  if (auto stopped = commit(*tally, screen->where, record, false, screens->parts.in_rename_order()))
    return report(io, *stopped);
  closing_sweep(io.con, io.out);
  io.err.summary(day ? new_day_then(day->date, call.said) : call.said);
  return 0;
}

}  // namespace quendrix::run
