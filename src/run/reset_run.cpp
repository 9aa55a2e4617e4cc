#include "ansi/fresh.h"
#include "console/screens.h"
#include "run/leftovers_step.h"
#include "run/log_step.h"
#include "run/messages.h"
#include "run/runs.h"
#include "run/screen_step.h"
#include "run/summary.h"
#include "run/tally_step.h"
#include "tally/log_place.h"
#include "tally/quendrixdat.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

int reset_run(run_io& io, const board_paths& paths, const std::string& screen_name) {
  status_resetting(io.con);

  auto tally = open_and_lock_tally(io, paths, run_kind::reset);
  if (!tally) return report(io, tally.error());
  auto where = find_screen(io, paths, screen_name, run_kind::reset);
  if (!where) return report(io, where.error());
  if (auto stopped = finish_pending(io, *tally, *where, run_kind::reset)) return report(io, *stopped);
  clear_leftovers(io, *tally, *where);
  auto systat = read_status(io);
  if (!systat) return report(io, systat.error());
  // The screen starts from now: the next run reads only what the log gains
  // after the reset, and the calls counted so far are behind it.
  auto log = end_of_log(io, paths);
  if (!log) return report(io, log.error());
  tally::quendrixdat fresh = tally::fresh_day(telegard::today_from(systat->todayzlog));
  fresh.loc = log->loc;
  tally::keep_place(fresh, log->place);
  fresh.shown_callernum = systat->callernum;

  auto old = reset_target(*where);
  if (!old) return report(io, old.error());
  auto plain = find_plain_copy(io, *where, run_kind::reset);
  if (!plain) return report(io, plain.error());
  const bool screen_was_there = old->has_value();
  const std::string bbsphone = telegard::strtp2c(systat->bbsphone);
  const std::string bbsname = telegard::strtp2c(systat->bbsname);
  const std::string screen = ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone));
  // A reset whose screen cannot be made changes nothing: a new tally
  // beside no screen, or beside yesterday's, would only lose the day.
  change_parts parts;
  if (auto stopped = write_new_screen(parts, *where, *old ? &**old : nullptr, {nullptr, screen, screen.size()}, "",
                                      run_kind::reset, *plain))
    return report(io, *stopped);
  // The old screen is closed before the new one takes its name.
  old->reset();

  if (auto stopped = commit(*tally, *where, fresh, true, parts.in_rename_order())) return report(io, *stopped);
  closing_sweep(io.con, io.out);
  io.err.summary(screen_was_there ? reset_done("") : reset_made_the_screen(where->dos_path, where->host_path()));
  return 0;
}

}  // namespace quendrix::run
