// sampleboard: a small Telegard 2.7 board on disk, for trying Quendrix
// without a real board.
//
//   sampleboard create DIR
//       STATUS.DAT (paths GFILES\, AFILES\ and LOGS\, which lie on disk as
//       gfiles/, afiles/ and logs/, as on a board copied from DOS), an empty
//       SYSOP.LOG and a LASTON.DAT whose latest caller is the sysop.
//   sampleboard call DIR --name NAME --number N [--new] [--hangup]
//                        [--failed] [--posts N] [--uploads N] [--ulk N]
//                        [--downloads N] [--dlk N] [--quiet]
//       One call as Telegard logs it: the logon line with its "Today" mark
//       (none for a failed logon), activity lines, the dropped-carrier line
//       for a hang-up; the day's counters in STATUS.DAT rise and the caller
//       becomes LASTON.DAT's first record.
//   sampleboard biglog DIR --bytes N [--seed S]
//       Appends calls until SYSOP.LOG has grown by N bytes: logon and activity
//       lines, about one hang-up in five calls (for benchmarks).
//
// Telegard writes these files itself on a real board; this writes them from
// the same record layouts.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t status_size = 5666;
constexpr std::size_t laston_size = 74;
constexpr std::size_t laston_records = 10;

// Offsets in STATUS.DAT.
constexpr std::size_t gfilepath_at = 0;
constexpr std::size_t afilepath_at = 80;
constexpr std::size_t trappath_at = 240;
constexpr std::size_t bbsname_at = 560;
constexpr std::size_t bbsphone_at = 641;
constexpr std::size_t sysopname_at = 654;
constexpr std::size_t callernum_at = 5411;
constexpr std::size_t numusers_at = 5415;
constexpr std::size_t zlog_at = 5417;
constexpr std::size_t zlog_date = 0;
constexpr std::size_t zlog_calls = 21;
constexpr std::size_t zlog_newusers = 23;
constexpr std::size_t zlog_pubpost = 25;
constexpr std::size_t zlog_uploads = 33;
constexpr std::size_t zlog_downloads = 35;
constexpr std::size_t zlog_uk = 37;
constexpr std::size_t zlog_dk = 41;

using bytes = std::vector<std::uint8_t>;

[[noreturn]] void die(const std::string& why) {
  std::cerr << "sampleboard: " << why << "\n";
  std::exit(2);
}

bytes read_file(const std::string& path, std::size_t size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  b.resize(size, 0);
  return b;
}

void write_file(const std::string& path, const bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) die("cannot write " + path);
}

void append_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
  if (!out) die("cannot write " + path);
}

void put_pstring(bytes& b, std::size_t at, std::size_t field, const std::string& text) {
  const std::size_t n = std::min(text.size(), field - 1);
  b[at] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) b[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

std::uint32_t get32(const bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void put32(bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t get16(const bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
void put16(bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void add16(bytes& b, std::size_t at, long n) {
  put16(b, at, static_cast<std::uint16_t>(get16(b, at) + static_cast<std::uint16_t>(n)));
}
void add32(bytes& b, std::size_t at, long n) {
  put32(b, at, get32(b, at) + static_cast<std::uint32_t>(n));
}

// Telegard's colour code: byte 3 and the colour's number as a byte.
std::string colour(int n) { return std::string{'\x03', static_cast<char>(n)}; }

bytes laston_record(std::uint32_t callernum, const std::string& name, std::uint16_t number,
                    const std::string& citystate) {
  bytes r(laston_size, 0);
  put32(r, 0, callernum);
  put_pstring(r, 4, 37, name);
  put16(r, 41, number);
  put_pstring(r, 43, 31, citystate);
  return r;
}

struct board {
  std::string dir;
  std::string status() const { return dir + "/STATUS.DAT"; }
  std::string laston() const { return dir + "/gfiles/LASTON.DAT"; }
  std::string log() const { return dir + "/logs/SYSOP.LOG"; }
};

void create(const board& b) {
  for (const char* sub : {"", "/gfiles", "/afiles", "/logs"}) {
    const std::string path = b.dir + sub;
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) die("cannot create " + path);
  }
  bytes status(status_size, 0);
  put_pstring(status, gfilepath_at, 80, "GFILES\\");
  put_pstring(status, afilepath_at, 80, "AFILES\\");
  put_pstring(status, trappath_at, 80, "LOGS\\");
  put_pstring(status, bbsname_at, 81, "The Quendrix Sample Board");
  put_pstring(status, bbsphone_at, 13, "555-555-0123");
  put_pstring(status, sysopname_at, 31, "The SysOp");
  put32(status, callernum_at, 1000);
  put16(status, numusers_at, 41);
  put_pstring(status, zlog_at + zlog_date, 9, "12/22/26");
  write_file(b.status(), status);
  write_file(b.laston(), laston_record(1000, "The SysOp", 1, "Anytown, ST"));
  write_file(b.log(), {});
}

struct call {
  std::string name = "A Caller";
  std::uint16_t number = 2;
  bool new_user = false;
  bool hangup = false;
  bool failed = false;
  long posts = 0, uploads = 0, ulk = 0, downloads = 0, dlk = 0;
};

// The lines Telegard logs for one call, CR LF after each.
std::string log_lines(const call& c, std::uint32_t callernum, long today_count) {
  std::string log;
  const auto line = [&log](const std::string& text) { log += text + "\r\n"; };
  line("");
  if (c.failed) {
    line(colour(3) + std::to_string(callernum) + colour(4) + " -- " + colour(0) + c.name + colour(4) +
         " -- " + colour(8) + "Logon failed: wrong password");
  } else {
    line(colour(3) + std::to_string(callernum) + colour(4) + " -- " + colour(0) + c.name + colour(4) + " -- " +
         colour(3) + "Today " + std::to_string(today_count));
    if (c.new_user) line("   New user application completed");
    for (long i = 0; i < c.posts; ++i) line("   Posted \"Re: the weekend\" on General Discussion");
    if (c.uploads > 0) line("   Uploaded " + std::to_string(c.uploads) + " files, " + std::to_string(c.ulk) + "k");
    if (c.downloads > 0)
      line("   Downloaded " + std::to_string(c.downloads) + " files, " + std::to_string(c.dlk) + "k");
    line("   Read mail, scanned new messages");
  }
  if (c.hangup) line(colour(7) + ">>*>*>*> Hung Up <*<*<*<<");
  else line("   Logged off normally");
  return log;
}

void play(const board& b, const call& c) {
  bytes status = read_file(b.status(), status_size);
  const std::uint32_t callernum = get32(status, callernum_at) + 1;
  put32(status, callernum_at, callernum);
  if (!c.failed) {
    add16(status, zlog_at + zlog_calls, 1);
    if (c.new_user) {
      add16(status, zlog_at + zlog_newusers, 1);
      add16(status, numusers_at, 1);
    }
    add16(status, zlog_at + zlog_pubpost, c.posts);
    add16(status, zlog_at + zlog_uploads, c.uploads);
    add32(status, zlog_at + zlog_uk, c.ulk);
    add16(status, zlog_at + zlog_downloads, c.downloads);
    add32(status, zlog_at + zlog_dk, c.dlk);
  }
  const long today_count = static_cast<std::int16_t>(get16(status, zlog_at + zlog_calls));
  append_file(b.log(), log_lines(c, callernum, today_count));
  write_file(b.status(), status);
  if (c.failed) return;
  // The newest caller first; Telegard keeps the last ten.
  bytes laston = read_file(b.laston(), 0);
  bytes updated = laston_record(callernum, c.name, c.number, "Anytown, ST");
  updated.insert(updated.end(), laston.begin(),
                 laston.begin() + static_cast<std::ptrdiff_t>(std::min(laston.size(), laston_size * (laston_records - 1))));
  write_file(b.laston(), updated);
}

void biglog(const board& b, long long wanted, unsigned seed) {
  std::mt19937 random(seed);
  std::ofstream out(b.log(), std::ios::binary | std::ios::app);
  const char* names[] = {"Dark Rider", "Amiga Annie", "Modem Mike", "Zero Cool", "Night Owl", "Data Dave"};
  long long written = 0;
  std::uint32_t callernum = 5000;
  long count = 0;
  std::string chunk;
  while (written < wanted) {
    call c;
    c.name = names[random() % 6];
    c.hangup = random() % 5 == 0;
    c.posts = static_cast<long>(random() % 3);
    c.downloads = static_cast<long>(random() % 2);
    c.dlk = c.downloads * 120;
    chunk = log_lines(c, ++callernum, ++count);
    out << chunk;
    written += static_cast<long long>(chunk.size());
  }
  if (!out) die("cannot write " + b.log());
}

long number_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) die(std::string("missing value after ") + argv[i]);
  return std::strtol(argv[++i], nullptr, 10);
}

int usage() {
  std::cerr << "usage: sampleboard create DIR\n"
               "       sampleboard call DIR --name NAME --number N [--new] [--hangup] [--failed]\n"
               "                            [--posts N] [--uploads N] [--ulk N] [--downloads N] [--dlk N]\n"
               "       sampleboard biglog DIR --bytes N [--seed S]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const board b{argv[2]};
  if (command == "create") {
    create(b);
    return 0;
  }
  if (command == "call") {
    call c;
    for (int i = 3; i < argc; ++i) {
      const std::string opt = argv[i];
      if (opt == "--name" && i + 1 < argc) c.name = argv[++i];
      else if (opt == "--number") c.number = static_cast<std::uint16_t>(number_after(i, argc, argv));
      else if (opt == "--new") c.new_user = true;
      else if (opt == "--hangup") c.hangup = true;
      else if (opt == "--failed") c.failed = true;
      else if (opt == "--posts") c.posts = number_after(i, argc, argv);
      else if (opt == "--uploads") c.uploads = number_after(i, argc, argv);
      else if (opt == "--ulk") c.ulk = number_after(i, argc, argv);
      else if (opt == "--downloads") c.downloads = number_after(i, argc, argv);
      else if (opt == "--dlk") c.dlk = number_after(i, argc, argv);
      else return usage();
    }
    play(b, c);
    return 0;
  }
  if (command == "biglog") {
    long long wanted = 0;
    unsigned seed = 1;
    for (int i = 3; i < argc; ++i) {
      const std::string opt = argv[i];
      if (opt == "--bytes") wanted = number_after(i, argc, argv);
      else if (opt == "--seed") seed = static_cast<unsigned>(number_after(i, argc, argv));
      else return usage();
    }
    biglog(b, wanted, seed);
    return 0;
  }
  return usage();
}
