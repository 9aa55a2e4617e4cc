// What a run makes durable, and in which order: every flush, with the
// renames, in-place writes and removals between them, as the system calls
// of the real binary show them. A disk may write what it was given in any
// order between two flushes, so after a power cut the tally, the screen and
// its plain copy are all old, all new, or the journal finishes them only
// when each flush stands where these tables put it; and a call pays for no
// flush it does not need.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/syscall_steps.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

// The calls that decide what is on the disk, and the file each is on.
const char* const traced =
    "trace=fsync,fdatasync,syncfs,sync_file_range,msync,rename,renameat,renameat2,unlink,"
    "unlinkat,pwrite64,ftruncate";

std::string call_name(const std::string& line) { return line.substr(0, line.find('(')); }

// The names a call names, relative to the board ("AFILES/QDXAB12C.TMP"), in
// order: each quoted name behind the directory descriptor it is relative
// to, as strace -y shows it ("3</board/AFILES>, \"LOGON1.QJN\""), or
// behind AT_FDCWD, the board itself.
std::vector<std::string> named(const std::string& line, const std::string& root) {
  static const std::regex argument(R"re((?:\d+<([^>]*)>|AT_FDCWD), "([^"]*)")re");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), argument); it != std::sregex_iterator(); ++it) {
    const std::string dir = (*it)[1].matched ? (*it)[1].str() : root;
    const std::string full = dir + "/" + (*it)[2].str();
    names.push_back(full.rfind(root + "/", 0) == 0 ? full.substr(root.size() + 1) : full);
  }
  return names;
}

// The file behind the first descriptor as strace -y shows it, "3</dir/x>",
// relative to the board.
std::string descriptor_file(const std::string& line, const std::string& root) {
  const std::size_t open = line.find('<'), close = line.find('>');
  if (open == std::string::npos || close == std::string::npos) return "?";
  const std::string path = line.substr(open + 1, close - open - 1);
  if (path.rfind(root + "/", 0) != 0) return path;
  return path.substr(root.size() + 1);
}

// Each call on the board's files in words; a temporary file is named after
// the file it becomes.
std::vector<std::string> durable_steps(const std::string& trace, const std::string& root) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.find('(') != std::string::npos) lines.push_back(line);

  std::map<std::string, std::string> becomes;
  for (const std::string& line : lines) {
    const auto names = named(line, root);
    if (call_name(line).rfind("rename", 0) == 0 && names.size() == 2) becomes[names[0]] = names[1];
  }
  std::vector<std::string> steps;
  for (const std::string& line : lines) {
    const std::string name = call_name(line);
    const auto names = named(line, root);
    if (name.rfind("rename", 0) == 0) {
      steps.push_back("rename to " + names.at(1));
    } else if (name.rfind("unlink", 0) == 0) {
      steps.push_back("remove " + names.at(0));
    } else {
      const std::string file = descriptor_file(line, root);
      const bool on_board = file.rfind('/', 0) != 0;
      if (!on_board) continue;  // a sanitizer's own file, say
      const auto target = becomes.find(file);
      const std::string what = target == becomes.end() ? file : "the new " + target->second;
      if (name == "pwrite64") {
        steps.push_back("write " + what + " in place");
      } else if (name == "ftruncate") {
        steps.push_back("cut " + what);
      } else if (fs::is_directory(fs::path(root) / file)) {
        steps.push_back(name + " directory " + what);
      } else {
        steps.push_back(name + " " + what);
      }
    }
  }
  return steps;
}

// What the run did, traced.
std::vector<std::string> traced_run(const board& b, const std::vector<std::string>& args) {
  temp_dir dir;
  const std::string trace = dir / "trace";
  run_options o;
  o.prefix = {"strace", "-qq", "-y", "-s", "64", "-o", trace, "-e", traced};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  const run_result r = b.run(args, o);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return durable_steps(read_bytes(trace), fs::canonical(b.root()).string());
}

// A change with a journal: decided once the journal's name is on the disk,
// done once the names of the screen and its plain copy (in one directory,
// flushed once) and the tally's bytes are, and only then the journal let
// go.
const std::vector<std::string> journalled = {
    "fdatasync the new AFILES/LOGON1.ANS",
    "fdatasync the new AFILES/LOGON1.MSG",
    "fdatasync the new AFILES/LOGON1.QJN",
    "rename to AFILES/LOGON1.QJN",
    "fsync directory AFILES",
    "rename to AFILES/LOGON1.ANS",
    "rename to AFILES/LOGON1.MSG",
    "fsync directory AFILES",
    "write GFILES/QUENDRIX.DAT in place",
    "fdatasync GFILES/QUENDRIX.DAT",
    "remove AFILES/LOGON1.QJN",
};

// What a stopped run's journal leaves to do: the screen's rename on, each
// step durable before the journal goes.
const std::vector<std::string> finishing = {
    "rename to AFILES/LOGON1.ANS",        "rename to AFILES/LOGON1.MSG",   "fsync directory AFILES",
    "write GFILES/QUENDRIX.DAT in place", "fdatasync GFILES/QUENDRIX.DAT", "remove AFILES/LOGON1.QJN",
};

std::vector<std::string> then(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A run killed as it renames the new screen, its journal just decided.
void stop_after_the_decision(board& b) {
  run_options o;
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(b.run({"LOGON1.ANS"}, o).signal, 9);
  ASSERT_TRUE(file_exists(b.journal_path()));
}

struct flush_case {
  const char* what;
  std::function<void(board&)> prepare;
  std::vector<std::string> args;
  std::vector<std::string> steps;
};

const std::vector<flush_case> cases = {
    {"a caller",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
     },
     {"LOGON1.ANS"},
     journalled},
    // The tally's record is written in one call within its first sector: no
    // journal, and one flush.
    {"a call without a logon",
     [](board& b) {
       b.reset();
       b.log("   Logon failed\r\n");
     },
     {"LOGON1.ANS"},
     {"write GFILES/QUENDRIX.DAT in place", "fdatasync GFILES/QUENDRIX.DAT"}},
    // A screen whose plain copy is missing (one an older version made) gets
    // it from the run, in the change that moves the tally on.
    {"a call without a logon on a screen without its plain copy",
     [](board& b) {
       b.reset();
       fs::remove(b.screen_path("LOGON1.MSG"));
       b.log("   Logon failed\r\n");
     },
     {"LOGON1.ANS"},
     {"fdatasync the new AFILES/LOGON1.MSG", "fdatasync the new AFILES/LOGON1.QJN", "rename to AFILES/LOGON1.QJN",
      "fsync directory AFILES", "rename to AFILES/LOGON1.MSG", "fsync directory AFILES",
      "write GFILES/QUENDRIX.DAT in place", "fdatasync GFILES/QUENDRIX.DAT", "remove AFILES/LOGON1.QJN"}},
    {"a reset over a day of callers",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
       b.normal();
     },
     {"LOGON1.ANS", "RESET"},
     journalled},
    // A first reset makes the tally: its name is on the disk before the
    // change that fills it is decided.
    {"the first reset on a board",
     [](board&) {},
     {"LOGON1.ANS", "RESET"},
     then({"fsync directory GFILES"}, journalled)},
    {"the first call of a new day",
     [](board& b) {
       b.reset();
       b.logon("Night Owl", 3);
       b.normal();
       b.new_day("12/24/26");
       b.logon("Early Bird", 21);
     },
     {"LOGON1.ANS"},
     // Yesterday's screen is kept by the same change, renamed first.
     {"fdatasync the new AFILES/LOGON1.YST", "fdatasync the new AFILES/LOGON1.ANS",
      "fdatasync the new AFILES/LOGON1.MSG", "fdatasync the new AFILES/LOGON1.QJN", "rename to AFILES/LOGON1.QJN",
      "fsync directory AFILES", "rename to AFILES/LOGON1.YST", "rename to AFILES/LOGON1.ANS",
      "rename to AFILES/LOGON1.MSG", "fsync directory AFILES", "write GFILES/QUENDRIX.DAT in place",
      "fdatasync GFILES/QUENDRIX.DAT", "remove AFILES/LOGON1.QJN"}},
    {"a caller after a run stopped once its change was decided",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
       stop_after_the_decision(b);
       b.logon("Amiga Annie", 42);
     },
     {"LOGON1.ANS"},
     then(finishing, journalled)},
};

void PrintTo(const flush_case& c, std::ostream* os) { *os << c.what; }

class Flushes : public ::testing::TestWithParam<flush_case> {};

TEST_P(Flushes, ComeInTheOrderThatKeepsTheChangeWholeAfterAPowerCut) {
  if (!can_trace()) GTEST_SKIP() << "strace is not installed";
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "strace follows the flushes";
  const flush_case& c = GetParam();
  board b;
  c.prepare(b);
  if (HasFatalFailure()) return;
  EXPECT_EQ(traced_run(b, c.args), c.steps);
  EXPECT_FALSE(file_exists(b.journal_path()));
}

INSTANTIATE_TEST_SUITE_P(Runs, Flushes, ::testing::ValuesIn(cases), case_name{});

}  // namespace
}  // namespace quendrix::testing
