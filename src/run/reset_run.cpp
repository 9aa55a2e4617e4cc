#include "ansi/fresh.h"
#include "run/messages.h"
#include "run/runs.h"
#include "run/screen_step.h"
#include "run/screens.h"
#include "run/summary.h"
#include "run/tally_step.h"
#include "tally/quendrixdat.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

int reset_run(run_io& io, const board_paths& paths, const std::string& screen_name) {
  status_resetting(io.con);

  auto tally = open_and_lock_tally(paths, tally_use::reset, io.env);
  if (!tally) return report(io, tally.error());
  auto systat = read_status(io.env, io.half_written);
  if (!systat) return report(io, systat.error());
  const tally::quendrixdat fresh = tally::fresh_day(telegard::today_from(systat->todayzlog));

  auto target = reset_target(paths.screen(screen_name), io.env);
  if (!target) return report(io, target.error());
  const std::string bbsphone = telegard::strtp2c(systat->bbsphone);
  const std::string bbsname = telegard::strtp2c(systat->bbsname);
  const std::string screen = ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone));
  auto made = write_new_screen(target->where, {nullptr, screen, screen.size()}, "", messages::no_output);
  if (!made) {
    // Where there is no screen at all and none can be made, the new day
    // still starts in the tally; an old screen is never left beside a new
    // tally.
    if (!target->exists && made.error().message == messages::no_output) {
      if (auto stopped = commit(*tally, fresh, true, nullptr)) return report(io, *stopped);
    }
    return report(io, made.error());
  }

  if (auto stopped = commit(*tally, fresh, true, &*made)) return report(io, *stopped);
  closing_sweep(io.con, io.out);
  io.err.summary(reset_done(""));
  return 0;
}

}  // namespace quendrix::run
