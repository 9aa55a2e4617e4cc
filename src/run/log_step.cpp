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

// The tally's place, as the scan looks for it.
class kept_place final : public telegard::place_test {
 public:
  explicit kept_place(const tally::log_place& p) : place_test(p.size, p.crc, p.anchor_at, p.anchor_start), place_(p) {}
  [[nodiscard]] bool is_anchor(const std::uint8_t* anchor) const override {
    return tally::is_anchor(place_, {reinterpret_cast<const char*>(anchor), tally::anchor_length});
  }
  [[nodiscard]] bool is_place(const std::uint8_t* start) const override {
    return tally::is_place(place_, {reinterpret_cast<const char*>(start), size});
  }

 private:
  tally::log_place place_;
};

struct opened_log {
  board_file where;
  platform::file file;
  std::int64_t size = 0;
};

step<board_file> find_log(const run_io& io, const board_paths& paths) {
  auto where = locate(io.board(), paths.trappath, log_name, io.env);
  if (!where) return cannot(messages::no_log, "cannot open", where.error());
  return std::move(*where);
}

step<opened_log> open_log(const board_file& where) {
  auto infile = open_telegard_file(where);
  if (!infile) return cannot(messages::no_log, "cannot open", where.failed(infile.error()));
  auto size = platform::size_of(*infile);
  if (!size) return cannot(messages::no_log, "cannot read", where.failed(size.error()));
  return opened_log{where, std::move(*infile), *size};
}

// Whether the place lies right before `loc`.
step<bool> place_is_at(const opened_log& log, std::int64_t loc, const tally::log_place& place) {
  if (loc > log.size) return false;
  auto bytes = platform::read_at(log.file, loc - place.size, place.size);
  if (!bytes) return cannot(messages::no_log, "cannot read", log.where.failed(bytes.error()));
  return tally::is_place(place, *bytes);
}

// The scan's end must fit the tally's 32 bits, and the place before it is
// the one the next run looks for.
step<tally::log_place> place_at(const opened_log& log, std::int64_t end) {
  // A DOS board's log never gets that long (Telegard starts a new one every
  // day); rather than wrap and count old calls again, the run stops until
  // the log is started anew.
  if (end > std::numeric_limits<std::int32_t>::max()) {
    return cannot(messages::no_log, "cannot go on with",
                  log.where.failed("its data run past 2 GiB, further than the tally's 32-bit log position "
                                   "reaches; start a new SYSOP.LOG"));
  }
  const std::int64_t size = std::min<std::int64_t>(end, tally::place_length);
  auto bytes = platform::read_at(log.file, end - size, static_cast<std::size_t>(size));
  if (!bytes) return cannot(messages::no_log, "cannot read", log.where.failed(bytes.error()));
  return tally::place_at_end_of(*bytes);
}

// Where the last scan stopped in the log as it is now, whether it is a new
// log, and what the run says of it; with the scan itself when finding the
// place took one.
struct resumed {
  std::int64_t start = 0;
  bool log_new = false;
  std::optional<telegard::log_scan> scan;
  std::optional<std::string> said;
};

// A tally that keeps no place (an older version's) goes by its position.
resumed by_position(const opened_log& log, std::int32_t loc) {
  const telegard::scan_start from = telegard::where_to_start(loc, log.size);
  resumed r{from.at, from.log_started_anew, std::nullopt, std::nullopt};
  if (r.log_new)
    r.said = std::to_string(log.size) + " bytes, shorter than where the last run stopped (byte " + std::to_string(loc) +
             "): a new log, scanned from its start";
  return r;
}

// Where the place the tally keeps is: at its position; else, looked for in
// the scan's own pass through the log; else, a log cut to fewer lines than
// the place holds begins with the last of them. None of these: a new log.
step<resumed> by_place(const opened_log& log, log_file& source, std::int32_t loc, const tally::log_place& kept) {
  resumed r;
  if (kept.size == 0) return r;  // the log's start
  auto here = place_is_at(log, loc, kept);
  if (!here) return here.error();
  if (*here) {
    r.start = loc;
    return r;
  }
  std::optional<std::int64_t> now_at;
  if (kept.searchable()) {
    if (auto why = platform::seek(log.file, 0)) return cannot(messages::no_log, "cannot read", log.where.failed(*why));
    const kept_place place(kept);
    r.scan = telegard::scan_sysoplog_finding(source, place);
    now_at = r.scan->place_end;
  }
  if (!now_at) {
    auto first = platform::read_at(log.file, 0, kept.size);
    if (!first) return cannot(messages::no_log, "cannot read", log.where.failed(first.error()));
    if (const auto kept_lines = tally::kept_lines_at_start(kept, *first)) {
      now_at = static_cast<std::int64_t>(*kept_lines);
      r.start = *now_at;
      r.scan.reset();
    }
  }
  r.log_new = !now_at;
  r.said = now_at ? "what the last run read last ends at byte " + std::to_string(*now_at) + ", no longer at byte " +
                        std::to_string(loc) + " (the log was cut or edited since): scanned from there"
                  : "what the last run read last (before byte " + std::to_string(loc) +
                        ") is not in it: a new log, scanned from its start";
  return r;
}

}  // namespace

step<log_reading> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc,
                           const std::optional<tally::log_place>& kept, std::optional<std::string>& note) {
  auto where = find_log(io, paths);
  if (!where) return where.error();
  auto log = open_log(*where);
  if (!log) return log.error();
  log_file source(log->file);
  auto from = kept ? by_place(*log, source, loc, *kept) : step<resumed>(by_position(*log, loc));
  if (!from) return from.error();
  if (from->said) note = log->where.failed(*from->said).describe();

  log_reading r;
  r.log_new = from->log_new;
  if (from->scan) {
    r.scan = *from->scan;
  } else {
    // A position that cannot be taken is a failed read: scanning from the
    // start instead would record old calls again.
    if (auto why = platform::seek(log->file, from->start))
      return cannot(messages::no_log, "cannot read", log->where.failed(*why));
    r.scan = telegard::scan_sysoplog(source, from->start);
  }
  if (r.scan.read_error) return cannot(messages::no_log, "cannot read", log->where.failed(source.reason()));
  auto place = place_at(*log, r.scan.end);
  if (!place) return place.error();
  r.place = *place;
  return r;
}

step<log_end> end_of_log(const run_io& io, const board_paths& paths) {
  auto where = find_log(io, paths);
  if (!where) return where.error();
  // Telegard starts SYSOP.LOG anew when there is none: the next run reads
  // that one from its start.
  auto kind = where->dir.kind_of(where->name);
  if (!kind) return cannot(messages::no_log, "cannot open", where->failed(kind.error()));
  if (*kind == platform::entry_kind::missing) return log_end{};
  auto log = open_log(*where);
  if (!log) return log.error();
  log_file source(log->file);
  const telegard::log_scan scan = telegard::scan_sysoplog(source, 0);
  if (scan.read_error) return cannot(messages::no_log, "cannot read", log->where.failed(source.reason()));
  auto place = place_at(*log, scan.end);
  if (!place) return place.error();
  return log_end{static_cast<std::int32_t>(scan.end), *place};
}

step<std::vector<tally::laston_caller>> read_last_callers(const board_file& tally, const rereads& half_written) {
  const auto laston_stop = [](const std::string& what, const platform::failure& why) {
    stop s = cannot(messages::no_laston, what, why);
    s.bell = false;
    s.line_break = true;
    return s;
  };
  auto where = locate_in(tally.dir, split_dos_path(tally.dos_path).directory, laston_name);
  if (!where) return laston_stop("cannot open", where.error());
  // Telegard keeps the last ten callers.
  constexpr std::size_t records = 10;
  const auto read_records = [&]() -> step<std::string> {
    auto laston = open_telegard_file(*where);
    if (!laston) return laston_stop("cannot open", where->failed(laston.error()));
    auto bytes = platform::read_at(*laston, 0, records * sizeof(telegard::lcallers));
    if (!bytes) return laston_stop("cannot read", where->failed(bytes.error()));
    return std::move(*bytes);
  };
  reread_count count;
  auto bytes = read_until_whole(read_records, sizeof(telegard::lcallers), half_written, count);
  if (!bytes) return bytes.error();
  if (bytes->size() < sizeof(telegard::lcallers)) {
    return laston_stop("cannot use",
                       where->failed(stayed_short(bytes->size(), sizeof(telegard::lcallers), "one record", count)));
  }
  std::vector<tally::laston_caller> callers;
  for (std::size_t at = 0; at + sizeof(telegard::lcallers) <= bytes->size(); at += sizeof(telegard::lcallers)) {
    const auto lcall = le::record_from<telegard::lcallers>(std::string_view(*bytes).substr(at));
    callers.push_back(tally::laston_caller{{lcall.number, telegard::strtp2c(lcall.name)}, lcall.callernum});
  }
  return callers;
}

step<std::optional<telegard::zlogrec>> read_day_that_ended(const board_file& tally) {
  auto where = locate_in(tally.dir, split_dos_path(tally.dos_path).directory, zlog_name);
  if (!where) return cannot(messages::no_history, "cannot open", where.error());
  auto kind = where->dir.kind_of(where->name);
  if (!kind) return cannot(messages::no_history, "cannot open", where->failed(kind.error()));
  if (*kind == platform::entry_kind::missing) return std::optional<telegard::zlogrec>();
  auto zlog = open_telegard_file(*where);
  if (!zlog) return cannot(messages::no_history, "cannot open", where->failed(zlog.error()));
  auto bytes = platform::read_at(*zlog, 0, sizeof(telegard::zlogrec));
  if (!bytes) return cannot(messages::no_history, "cannot read", where->failed(bytes.error()));
  if (bytes->size() < sizeof(telegard::zlogrec)) return std::optional<telegard::zlogrec>();
  return std::optional<telegard::zlogrec>(le::record_from<telegard::zlogrec>(*bytes));
}

}  // namespace quendrix::run
