// One whole normal (or local) run on a board made from the fuzzer's bytes,
// in a temporary directory: no crash, no sanitizer report, exit code 0 or
// 1, and the screen either unchanged or grown by a well-formed row and tail.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ansi/fresh.h"
#include "ansi/next_row.h"
#include "ansi/row.h"
#include "ansi/tail.h"
#include "console/console.h"
#include "console/standard_output.h"
#include "platform/directory.h"
#include "run/driver.h"
#include "tally/quendrixdat.h"
#include "telegard/dates.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

namespace fs = std::filesystem;
using namespace quendrix;

namespace {

void write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The board's directories stay inside the temporary board whatever the
// bytes: paths are fuzzed by their own targets. The rest of STATUS.DAT is the
// fuzzer's, as long as it is.
std::string with_board_paths(std::string status) {
  auto s = le::record_from<telegard::systatrec>(status);
  s.gfilepath = "G\\";
  s.afilepath = "a\\";
  s.trappath = "L\\";
  const auto fixed = le::bytes_of(s);
  const std::size_t paths_end = offsetof(telegard::systatrec, trappath) + sizeof s.trappath;
  status.resize(std::max(status.size(), paths_end), '\0');
  const std::size_t n = std::min(status.size(), fixed.size());
  status.replace(0, n, reinterpret_cast<const char*>(fixed.data()), n);
  return status;
}

// The screen the board has before the run: a fresh one, one after some
// rows, one with a few bytes changed, or whatever the fuzzer gives.
std::string screen_from(FuzzedDataProvider& in) {
  const std::string fresh = ansi::fresh_screen(in.ConsumeRandomLengthString(80));
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return fresh;
    case 1: {
      const std::string name = in.ConsumeRandomLengthString(50);
      return fresh.substr(0, fresh.size() - 611) +
             ansi::caller_row({in.ConsumeIntegral<std::int16_t>(), name, in.ConsumeIntegral<std::int16_t>(), '*', {}}) +
             ansi::tail({in.ConsumeIntegral<std::int16_t>(), 0, in.ConsumeIntegral<std::int16_t>(), 0, 0, 0, 0});
    }
    case 2: {
      std::string s = fresh;
      for (int flips = in.ConsumeIntegralInRange(1, 4); flips > 0; --flips)
        s[in.ConsumeIntegralInRange<std::size_t>(0, s.size() - 1)] =
            static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
      return s;
    }
    default:
      return in.ConsumeRandomLengthString(3000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string status = with_board_paths(in.ConsumeRandomLengthString(6000));
  const std::string laston = in.ConsumeRandomLengthString(200);
  const std::string tally = in.ConsumeRandomLengthString(120);
  const std::string screen = screen_from(in);
  std::vector<std::string> args{"LOGON1.ANS"};
  if (in.ConsumeBool()) {
    args.emplace_back("local");
    for (int extra = in.ConsumeIntegralInRange(0, 2); extra > 0; --extra)
      args.push_back(in.ConsumeRandomLengthString(50));
  }
  const std::string log = in.ConsumeRemainingBytesAsString();

  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base != nullptr ? base : "/tmp") + "/quendrix-fuzz-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  const fs::path root(dir);
  for (const char* sub : {"g", "A", "L"}) fs::create_directory(root / sub);
  write(root / "STATUS.DAT", status);
  write(root / "g/LASTON.DAT", laston);
  write(root / "g/QUENDRIX.DAT", tally);
  write(root / "A/LOGON1.ANS", screen);
  write(root / "L/SYSOP.LOG", log);

  const fs::path before = fs::current_path();
  fs::current_path(root);
  console::console con;
  std::string out;
  std::string err;
  int code = 0;
  {
    console::standard_output o(out);
    console::diagnostics e(o, err);
    const platform::environment env = [](const std::string&) { return std::optional<std::string>(); };
    // A short STATUS.DAT or LASTON.DAT is read once more, without a pause.
    run::rereads once;
    once.times = 1;
    once.first_pause = std::chrono::milliseconds{0};
    const auto board = platform::directory::open(".");
    code = run::quendrix(args, run::run_io{con, o, e, env, board, once});
  }
  fs::current_path(before);

  const std::string after = read(root / "A/LOGON1.ANS");
  const std::string tally_after = read(root / "g/QUENDRIX.DAT");
  fs::remove_all(root);

  if (code != 0 && code != 1) std::abort();
  // A tally dated before STATUS.DAT's day starts the day over: the run
  // begins from a fresh screen with the board line, as a reset would. So
  // does a tally with an empty date (a reset before Telegard dated its
  // first day) once STATUS.DAT is dated; a tally of 20 bytes has no date.
  // An earlier date may be Telegard's own new day (no more calls than the
  // tally's, and a new log), and may be none.
  const auto systat = le::record_from<telegard::systatrec>(status);
  const auto record = le::record_from<tally::quendrixdat>(tally);
  const std::string today = telegard::date_text(systat.todayzlog.date);
  const std::string tallied = telegard::date_text(record.date);
  bool new_day = false;
  bool maybe_new_day = false;
  if (!today.empty() && tallied.empty()) {
    new_day = tally.size() > 20;
  } else if (!today.empty() && today != tallied) {
    const auto now = telegard::read_date(today);
    const auto then = telegard::read_date(tallied);
    new_day = !now || !then || *now > *then;
    maybe_new_day = !new_day && systat.todayzlog.calls <= record.calls;
  }
  const std::string fresh =
      ansi::fresh_screen(ansi::boardinfo(telegard::strtp2c(systat.bbsname), telegard::strtp2c(systat.bbsphone)));
  // The screen grew from `start` by well-formed rows and a tail.
  const auto grew_from = [&after](const std::string& start) {
    const auto at = ansi::next_row_offset(start);
    if (!at || after.compare(0, *at, start, 0, *at) != 0) return false;  // what was before stays
    if (after[*at] != '\xBA') return false;                              // a row starts with its side
    // A whole tail follows, 611 bytes from its corner when every total
    // fits and more when one is wider than its field.
    const auto next = ansi::next_row_offset(after);
    return next && *next > *at && after.size() - *next >= 611;
  };
  if (after != screen) {
    if (code != 0 || !ansi::next_row_offset(screen)) std::abort();  // only a good run writes, and only ours
    const bool as_new_day = after == fresh || grew_from(fresh);
    const bool as_same_day = grew_from(screen);
    if (new_day ? !as_new_day : maybe_new_day ? !as_new_day && !as_same_day : !as_same_day) std::abort();
  }
  if (code == 0 && tally_after.size() < sizeof(tally::quendrixdat)) std::abort();  // every run writes it whole
  return 0;
}
