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

step<telegard::log_scan> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc,
                                  std::optional<std::string>& note) {
  auto where = locate(io.board(), paths.trappath, log_name, io.env);
  if (!where) return cannot(messages::no_log, "cannot open", where.error());
  auto infile = open_telegard_file(*where);
  if (!infile) return cannot(messages::no_log, "cannot open", where->failed(infile.error()));
  auto size = platform::size_of(*infile);
  if (!size) return cannot(messages::no_log, "cannot read", where->failed(size.error()));
  const telegard::scan_start from = telegard::where_to_start(loc, *size);
  if (from.log_started_anew) {
    note = where
               ->failed(std::to_string(*size) + " bytes, fewer than the " + std::to_string(loc) +
                        " the last run had read: a new log, scanned from its start")
               .describe();
  }
  // A position that cannot be taken is a failed read: scanning from the
  // start instead would record old calls again.
  const std::int64_t start = from.at;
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

step<tally::laston_caller> read_last_caller(const board_file& tally, const rereads& half_written) {
  const auto laston_stop = [](const std::string& what, const platform::failure& why) {
    stop s = cannot(messages::no_laston, what, why);
    s.bell = false;
    s.line_break = true;
    return s;
  };
  auto where = locate_in(tally.dir, split_dos_path(tally.dos_path).directory, laston_name);
  if (!where) return laston_stop("cannot open", where.error());
  const auto read_first_record = [&]() -> step<std::string> {
    auto laston = open_telegard_file(*where);
    if (!laston) return laston_stop("cannot open", where->failed(laston.error()));
    auto bytes = platform::read_at(*laston, 0, sizeof(telegard::lcallers));
    if (!bytes) return laston_stop("cannot read", where->failed(bytes.error()));
    return std::move(*bytes);
  };
  reread_count count;
  auto bytes = read_until_whole(read_first_record, sizeof(telegard::lcallers), half_written, count);
  if (!bytes) return bytes.error();
  if (bytes->size() < sizeof(telegard::lcallers)) {
    return laston_stop("cannot use",
                       where->failed(stayed_short(bytes->size(), sizeof(telegard::lcallers), "one record", count)));
  }
  const auto lcall = le::record_from<telegard::lcallers>(*bytes);
  return tally::laston_caller{{lcall.number, telegard::strtp2c(lcall.name)}, lcall.callernum};
}

}  // namespace quendrix::run
