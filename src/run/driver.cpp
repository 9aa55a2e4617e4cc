#include "run/driver.h"

#include <optional>
#include <string_view>

#include "ansi/fresh.h"
#include "ansi/next_row.h"
#include "ansi/row.h"
#include "ansi/tail.h"
#include "platform/files.h"
#include "run/messages.h"
#include "run/screens.h"
#include "tally/caller.h"
#include "tally/quendrixdat.h"
#include "tally/store.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/sysoplog.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

namespace {

using platform::failure;
using platform::result;

// The directories STATUS.DAT names, and the tally file in the first. Every
// path is a board directory followed directly by a file name, as the board
// writes them: no separator is added.
struct board_paths {
  std::string gfilepath;
  std::string afilepath;
  std::string trappath;
  std::string datapath;
};

// Opens a file the board names by a DOS path, wherever it lies on this host.
template <typename Open>
auto open_on_board(const std::string& dos_path, const platform::environment& env, Open open)
    -> decltype(open(std::string())) {
  auto host = platform::host_path(dos_path, env);
  if (!host) return host.error();
  auto opened = open(*host);
  if (!opened) {
    failure why = opened.error();
    why.dos_path = dos_path;
    return why;
  }
  return opened;
}

int refuse(run_io& io, std::string_view message, std::string_view what, const failure& why) {
  io.out.write("\a");
  io.out.write(message);
  io.err.line(std::string(what) + " " + why.describe());
  return 1;
}

int cannot_open(run_io& io, std::string_view message, const failure& why) {
  return refuse(io, message, "cannot open", why);
}

int cannot_write(run_io& io, std::string_view message, const std::string& dos_path, const std::string& reason) {
  return refuse(io, message, "cannot write", failure{dos_path, "", reason});
}

// The run's second argument is compared upper-cased; only a to z change.
std::string upper_cased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// SYSOP.LOG read through an open file from where it stands.
class log_file final : public telegard::log_source {
 public:
  explicit log_file(const platform::file& f) : f_(f) {}
  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override { return platform::read_some(f_, buffer); }

 private:
  const platform::file& f_;
};

std::optional<std::string_view> argument(std::span<const std::string> args, std::size_t i) {
  if (i < args.size()) return args[i];
  return std::nullopt;
}

int reset_run(run_io& io, const telegard::systatrec& systat, const board_paths& paths, const std::string& ansi_name) {
  status_resetting(io.con);

  auto fd4 = open_on_board(paths.datapath, io.env, tally::tally_file::open_for_reset);
  if (!fd4) return cannot_open(io, messages::no_tally, fd4.error());
  if (auto lock = fd4->lock(); !lock.locked)
    return refuse(io, messages::tally_busy, "cannot lock", failure{paths.datapath, "", lock.reason});
  const tally::quendrixdat fresh = tally::fresh_day(telegard::today_from(systat.todayzlog));

  const std::string placeansi = paths.afilepath + ansi_name;
  auto output = open_on_board(placeansi, io.env, platform::replacement::beside);
  if (!output) {
    // The new day starts in the tally even when the screen cannot be made.
    if (auto why = fd4->store(fresh)) return cannot_write(io, messages::tally_not_written, paths.datapath, *why);
    return cannot_open(io, messages::no_output, output.error());
  }

  const std::string bbsphone = telegard::strtp2c(systat.bbsphone);
  const std::string bbsname = telegard::strtp2c(systat.bbsname);
  if (auto why = output->write(ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone))))
    return cannot_write(io, messages::screen_not_written, placeansi, *why);

  // Both files change together or not at all.
  if (auto why = fd4->store(fresh)) return cannot_write(io, messages::tally_not_written, paths.datapath, *why);
  if (auto why = output->commit()) {
    fd4->undo();
    return cannot_write(io, messages::screen_not_written, placeansi, *why);
  }

  closing_sweep(io.con, io.out);
  return 0;
}

int normal_run(run_io& io, const telegard::systatrec& systat, const board_paths& paths,
               std::span<const std::string> args, bool syson) {
  const std::string placeansi = paths.afilepath + args[0];
  const std::string lastpath = paths.gfilepath + "LASTON.DAT";
  const std::string logpath = paths.trappath + "SYSOP.LOG";
  status_processing(io.con);

  auto fd4 = open_on_board(paths.datapath, io.env, tally::tally_file::open_existing);
  if (!fd4) return cannot_open(io, messages::no_tally, fd4.error());
  if (auto lock = fd4->lock(); !lock.locked)
    return refuse(io, messages::tally_busy, "cannot lock", failure{paths.datapath, "", lock.reason});
  tally::quendrixdat tally = fd4->load();

  std::string host_screen;
  auto output = open_on_board(placeansi, io.env, [&host_screen](const std::string& host) {
    host_screen = host;
    return platform::open_for_update(host);
  });
  if (!output) return cannot_open(io, messages::no_screen, output.error());
  auto screen = platform::read_whole(*output, host_screen);
  if (!screen) return cannot_open(io, messages::no_screen, screen.error());
  const std::optional<std::size_t> next_row = ansi::next_row_offset(*screen);
  if (!next_row) {
    return refuse(io, messages::not_a_callers_screen, "will not write into",
                  failure{placeansi, host_screen,
                          "its end is not a Quendrix callers screen; check the name, or start a new screen "
                          "with a reset run: quendrix " + args[0] + " RESET"});
  }

  auto infile = open_on_board(logpath, io.env, platform::open_for_reading);
  if (!infile) return cannot_open(io, messages::no_log, infile.error());
  // A negative position (a damaged tally) cannot be reached; the scan then
  // starts where the log was opened, at its first byte.
  const std::int32_t loc = tally.loc;
  std::int64_t start = loc > 0 ? loc : 0;
  if (!platform::seek(*infile, start)) start = 0;
  log_file source(*infile);
  const telegard::log_scan scan = telegard::scan_sysoplog(source, start);
  hung_up(io.con, io.out, scan.hangups);
  tally::add_hangups(tally, scan.hangups);
  if (scan.read_error)
    io.err.line("reading " + logpath + " failed at byte " + std::to_string(scan.end) +
                "; the next run reads on from there");
  if (scan.today && scan.hangups == 0) did_not_hang_up(io.con);
  clear_small_window(io.con);
  tally.loc = static_cast<std::int32_t>(scan.end);
  *infile = platform::file();

  const telegard::today_stats today = telegard::today_from(systat.todayzlog);
  std::optional<platform::replacement> new_screen;
  if (scan.today) {
    auto fd2 = open_on_board(lastpath, io.env, platform::open_for_reading);
    if (!fd2) {
      io.out.write(messages::no_laston);
      io.out.line_break();
      io.err.line("cannot open " + fd2.error().describe());
      return 1;
    }
    const auto lcall =
        le::record_from<telegard::lcallers>(platform::read_prefix(*fd2, sizeof(telegard::lcallers)));
    tally::caller caller{lcall.number, telegard::strtp2c(lcall.name)};

    const tally::caller_values did = tally::differences(today, tally);
    if (tally::is_new_user(today, tally)) caller.lname += tally::new_user_mark;
    if (syson) tally::apply_local(caller, argument(args, 2), argument(args, 3));

    const ansi::row_values row{caller.cnumber, caller.lname, today.calls, scan.hangups > 0 ? '*' : ' ', did};
    const ansi::day_totals totals{today.newusers, tally.hangups, today.pubpost, today.uploads,
                                  today.uk,       today.downloads, today.dk};
    std::string bytes = screen->substr(0, *next_row);
    bytes += ansi::caller_row(row);
    bytes += ansi::tail(totals);

    auto replacing = platform::replacement::beside(host_screen);
    if (!replacing) return cannot_write(io, messages::screen_not_written, placeansi, replacing.error().reason);
    if (auto why = replacing->write(bytes)) return cannot_write(io, messages::screen_not_written, placeansi, *why);
    new_screen.emplace(std::move(*replacing));
  } else {
    failed_logon(io.con, io.out);
  }

  // The tally and the screen change together or not at all.
  tally::refresh(tally, today);
  if (auto why = fd4->store(tally)) return cannot_write(io, messages::tally_not_written, paths.datapath, *why);
  if (new_screen) {
    if (auto why = new_screen->commit()) {
      fd4->undo();
      return cannot_write(io, messages::screen_not_written, placeansi, *why);
    }
  }

  closing_sweep(io.con, io.out);
  return 0;
}

}  // namespace

int quendrix(std::span<const std::string> args, run_io io) {
  banner(io.con);
  if (args.empty()) {
    usage_box(io.con, io.out);
    return 0;
  }

  auto fd3 = open_on_board("STATUS.DAT", io.env, platform::open_for_reading);
  if (!fd3) return cannot_open(io, messages::no_status, fd3.error());
  const auto systat = le::record_from<telegard::systatrec>(platform::read_prefix(*fd3, sizeof(telegard::systatrec)));
  board_paths paths;
  paths.gfilepath = telegard::strtp2c(systat.gfilepath);
  paths.afilepath = telegard::strtp2c(systat.afilepath);
  paths.trappath = telegard::strtp2c(systat.trappath);
  paths.datapath = paths.gfilepath + "QUENDRIX.DAT";

  if (args.size() > 4) {
    too_many_parameters(io.con, io.out);
    return 0;
  }
  bool syson = false;
  if (args.size() >= 2) {
    if (args[1] == "RESET" || args[1] == "reset") return reset_run(io, systat, paths, args[0]);
    const std::string mode = upper_cased(args[1]);
    if (mode != "LOCAL") {
      unrecognized_parameter(io.con, io.out, mode);
      return 0;
    }
    syson = true;
  }
  return normal_run(io, systat, paths, args, syson);
}

}  // namespace quendrix::run
