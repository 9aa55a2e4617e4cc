#include "run/log_step.h"

#include <limits>

#include "platform/directory.h"
#include "platform/files.h"
#include "run/messages.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

namespace {

// SYSOP.LOG read through an open file from where it stands.
class log_file final : public telegard::log_source {
 public:
  explicit log_file(const platform::file& f) : f_(f) {}
  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    auto got = platform::read_some(f_, buffer);
    if (!got) {
      reason_ = got.error().reason;
      return -1;
    }
    return static_cast<std::ptrdiff_t>(*got);
  }
  // Why the read that ended the scan failed.
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  const platform::file& f_;
  std::string reason_;
};

}  // namespace

step<telegard::log_scan> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc) {
  auto where = locate(io.board(), paths.trappath, log_name, io.env);
  if (!where) return cannot(messages::no_log, "cannot open", where.error());
  auto infile = where->dir.open_for_reading(where->name, platform::links::follow);
  if (!infile) return cannot(messages::no_log, "cannot open", where->failed(infile.error()));
  // A negative position (a damaged tally) cannot be reached; the scan then
  // starts where the log was opened, at its first byte. A position that
  // cannot be taken is a failed read: scanning from the start instead
  // would record old calls again.
  const std::int64_t start = loc > 0 ? loc : 0;
  if (auto why = platform::seek(*infile, start)) return cannot(messages::no_log, "cannot read", where->failed(*why));
  log_file source(*infile);
  const telegard::log_scan scan = telegard::scan_sysoplog(source, start);
  if (scan.read_error) return cannot(messages::no_log, "cannot read", where->failed(source.reason()));
  // The tally keeps the position in 32 bits. A DOS board's log never gets
  // that long (Telegard starts a new one every day); rather than wrap and
  // count old calls again, the run stops until the log is started anew.
  if (scan.end > std::numeric_limits<std::int32_t>::max()) {
    return cannot(messages::no_log, "cannot go on with",
                  where->failed("its data run past 2 GiB, further than the tally's 32-bit log position "
                                "reaches; start a new SYSOP.LOG"));
  }
  return scan;
}

step<tally::caller> read_last_caller(const board_file& tally) {
  const auto laston_stop = [](const std::string& what, const platform::failure& why) {
    stop s = cannot(messages::no_laston, what, why);
    s.bell = false;
    s.line_break = true;
    return s;
  };
  auto where = locate_in(tally.dir, split_dos_path(tally.dos_path).directory, laston_name);
  if (!where) return laston_stop("cannot open", where.error());
  auto fd2 = where->dir.open_for_reading(where->name, platform::links::follow);
  if (!fd2) return laston_stop("cannot open", where->failed(fd2.error()));
  auto bytes = platform::read_at(*fd2, 0, sizeof(telegard::lcallers));
  if (!bytes) return laston_stop("cannot read", where->failed(bytes.error()));
  const auto lcall = le::record_from<telegard::lcallers>(*bytes);
  return tally::caller{lcall.number, telegard::strtp2c(lcall.name)};
}

}  // namespace quendrix::run
