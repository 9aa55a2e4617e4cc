#include <optional>
#include <string_view>

#include "ansi/row.h"
#include "ansi/tail.h"
#include "run/log_step.h"
#include "run/messages.h"
#include "run/new_day.h"
#include "run/runs.h"
#include "run/screen_step.h"
#include "run/screens.h"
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

}  // namespace

int normal_run(run_io& io, const board_paths& paths, std::span<const std::string> args, bool syson) {
  status_processing(io.con);

  auto tally = open_and_lock_tally(paths, tally_use::normal_run, io.env);
  if (!tally) return report(io, tally.error());
  auto systat = read_status(io.env);
  if (!systat) return report(io, systat.error());
  auto record = tally->file.load();
  if (!record) return report(io, cannot(messages::no_tally, "cannot read", tally->where.failed(record.error())));
  auto screen = open_callers_screen(paths.screen(args[0]), args[0], io.env);
  if (!screen) return report(io, screen.error());
  const std::optional<day_start> day = new_day(*record, *systat);
  if (day) *record = day->tally;

  auto scan = scan_log(paths.log(), record->loc, io.env);
  if (!scan) return report(io, scan.error());
  hung_up(io.con, io.out, scan->hangups);
  tally::add_hangups(*record, scan->hangups);
  if (scan->today && scan->hangups == 0) did_not_hang_up(io.con);
  clear_small_window(io.con);
  record->loc = static_cast<std::int32_t>(scan->end);

  const telegard::today_stats today = telegard::today_from(systat->todayzlog);
  std::optional<new_screen> written;
  std::string said;
  if (scan->today) {
    auto caller = read_last_caller(paths.laston(), io.env);
    if (!caller) return report(io, caller.error());
    const tally::caller_values did = tally::differences(today, *record);
    const bool new_user = tally::is_new_user(today, *record);
    tally::caller shown = *caller;
    if (new_user) shown.lname += tally::new_user_mark;
    if (syson) tally::apply_local(shown, argument(args, 2), argument(args, 3));
    tally::caller who = *caller;
    if (syson) tally::apply_local(who, argument(args, 2), argument(args, 3));
    said = added({who, today.calls, scan->hangups > 0, new_user, syson});

    const ansi::row_values row{shown.cnumber, shown.lname, today.calls, scan->hangups > 0 ? '*' : ' ', did};
    const ansi::day_totals totals{today.newusers, record->hangups, today.pubpost, today.uploads,
                                  today.uk,       today.downloads, today.dk};
    const screen_start start = day ? screen_start{nullptr, day->screen, day->next_row}
                                     : screen_start{&*screen, {}, 0};
    auto made = write_new_screen(screen->where, start, ansi::caller_row(row) + ansi::tail(totals),
                                 messages::screen_not_written);
    if (!made) return report(io, made.error());
    written.emplace(std::move(*made));
  } else {
    failed_logon(io.con, io.out);
    said = no_logon();
    if (day) {
      auto made = write_new_screen(screen->where, {nullptr, day->screen, day->screen.size()}, "",
                                   messages::screen_not_written);
      if (!made) return report(io, made.error());
      written.emplace(std::move(*made));
    }
  }
  if (day) said = new_day_then(day->date, said);
  // The old screen is closed before the new one takes its name.
  screen->file = platform::file();

  tally::refresh(*record, today);
  if (auto stopped = commit(*tally, *record, false, written ? &*written : nullptr)) return report(io, *stopped);
  closing_sweep(io.con, io.out);
  io.err.summary(said);
  return 0;
}

}  // namespace quendrix::run
