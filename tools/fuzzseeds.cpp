// fuzzseeds: writes the fuzz targets' seed corpora into DIR/<target>/.
//
//   fuzzseeds DIR        (the repository's seeds: fuzzseeds fuzz/corpus)
//
// Each seed is a small, meaningful input: Telegard's records and the tally
// as the program declares them, logs with logons and hang-ups, callers
// screens with and without rows. The whole-run target's seeds are laid out
// the way its FuzzedDataProvider reads them: strings from the front (a
// backslash and another byte end one), numbers from the back.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "ansi/fresh.h"
#include "ansi/row.h"
#include "ansi/tail.h"
#include "tally/log_place.h"
#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/le.h"
#include "telegard/systatrec.h"
#include "telegard_writer.h"

namespace {

using namespace quendrix;
using namespace std::string_literals;

const std::string seed_date = "12/23/26";

using writer::file_bytes;
using writer::pascal;

std::string le32(std::int32_t v) { return file_bytes(le::i32(v)); }

struct status_counters {
  std::int16_t calls = 1, newusers = 0, pubpost = 0, uploads = 0, downloads = 0;
  std::int32_t uk = 0, dk = 0;
};

std::string status_dat(const status_counters& c = {}) {
  return writer::status_dat({.bbsname = pascal("Seed Board", 81),
                             .calls = c.calls,
                             .newusers = c.newusers,
                             .pubpost = c.pubpost,
                             .uploads = c.uploads,
                             .downloads = c.downloads,
                             .uk = c.uk,
                             .dk = c.dk,
                             .date = seed_date,
                             .backsysoplogs = 0});
}

std::string laston() { return writer::laston_record(pascal("Dark Rider", 37), 17, 1042); }

// An older version's tally of 29 bytes, without a place.
std::string tally_dat(std::int32_t loc = 0, std::int16_t hangups = 0, const std::string& date = seed_date) {
  return writer::tally_dat({.hangups = hangups, .loc = loc, .date = date});
}

// This version's, with the place of its position in `log` and the last
// caller number the screen accounts for.
std::string tally_with_place(const std::string& log, std::int32_t loc, std::int16_t calls = 0,
                             std::int32_t shown = 1041) {
  const tally::log_place p = tally::place_at_end_of(log.substr(0, static_cast<std::size_t>(loc)));
  writer::tally_place place{.size = p.size,
                            .crc = p.crc,
                            .anchor_at = p.anchor_at,
                            .anchor_start = std::string(p.anchor_start.begin(), p.anchor_start.end()),
                            .anchor_crc = p.anchor_crc,
                            .shown_callernum = shown};
  for (const tally::place_line& l : p.lines)
    if (l.size != 0) place.lines.push_back({l.size, l.crc});
  return writer::tally_dat({.calls = calls, .loc = loc, .date = seed_date, .place = place});
}

std::string logon(const std::string& name = "Dark Rider", std::int16_t number = 17) {
  return writer::logon_started(writer::dat(seed_date), "2400") + writer::caller_line(1042, name, number, 1) +
         writer::activity_line + writer::call_ended(false);
}

const std::string& hung_up = writer::hung_up_line;

std::string screen_with_rows(const std::vector<ansi::row_values>& rows, const ansi::day_totals& totals) {
  const std::string fresh = ansi::fresh_screen(ansi::boardinfo("Seed Board", "555-555-0100"));
  std::string s = fresh.substr(0, fresh.size() - 611);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    s += ansi::caller_row(rows[k]);
    if (k + 1 < rows.size()) s += ansi::tail({}).substr(0, ansi::tail_lead_in);
  }
  return s + ansi::tail(totals);
}

// A string as FuzzedDataProvider::ConsumeRandomLengthString reads it.
std::string provider_string(const std::string& data) {
  std::string out;
  for (const char c : data) out += c == '\\' ? "\\\\" : std::string(1, c);
  return out + "\\x";
}

// A whole run: STATUS.DAT, LASTON.DAT, the tally, the board line, the log;
// from the back the kind of screen (0, fresh) and whether the run is local.
std::string run_seed(const std::string& status, const std::string& tally_bytes, const std::string& log,
                     std::initializer_list<std::string> local_args = {}, bool local = false) {
  std::string front = provider_string(status) + provider_string(laston()) + provider_string(tally_bytes) +
                      provider_string("Seed Board");
  std::string back = "\x00"s;
  if (local) {
    for (const std::string& a : local_args) front += provider_string(a);
    back = std::string{static_cast<char>(local_args.size()), '\x01'};
  }
  return front + log + back + '\0';
}

std::string root;

void make_dir(const std::string& dir) {
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    std::cerr << "fuzzseeds: cannot create " << dir << "\n";
    std::exit(1);
  }
}

void write(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::string dir = root + "/" + target;
  make_dir(dir);
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::cerr << "fuzzseeds: cannot write " << dir << "/" << name << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzzseeds DIR\n";
    return 2;
  }
  root = argv[1];
  make_dir(root);

  write("strtp2c", "plain", pascal("GFILES\\", 80));
  write("strtp2c", "colour-codes", pascal("^3Dark\x03\x05 Rider^^x", 37));
  write("strtp2c", "negative-length", std::string(1, '\x80').append(100, 'A'));
  write("strtp2c", "length-past-field",
        "\x7f"
        "AB^");

  write("records", "status", status_dat({.calls = 5, .newusers = 1, .uk = 70000, .dk = -1}));
  write("records", "laston", laston());
  write("records", "tally", tally_with_place(logon() + logon(), 300, 2));
  write("records", "tally-without-place", tally_dat(1234, 2));
  write("records", "tally-without-date", tally_dat(1234, 2).substr(0, 20));
  write("records", "short", status_dat().substr(0, 700));

  const std::string logs[] = {logon() + hung_up, "Hung Up\r\nToday Hung Up\r\n", "TaaaaaToday Hung\r Up\x1aToday",
                              "abc\r\nabc\r\nabc\r\n", logon() + logon() + logon() + hung_up + hung_up};
  const std::int32_t starts[] = {0, 3, -1, 100, 0};
  for (int i = 0; i < 5; ++i) {
    // the log, then from the back the piece size, the resume position, the
    // shape (0: the bytes as they are, every read succeeds) and where a read
    // fails
    write(
        "sysoplog", "log" + std::to_string(i),
        logs[i] + std::string(3, '\0') + le32(starts[i]) + std::string{'\0', '\x01', static_cast<char>((7 * i) % 256)});
  }
  // each byte one of the pieces that matter to the scan; a read that fails
  std::string pieces;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 33; ++b) pieces += static_cast<char>(b);
  write("sysoplog", "pieces", pieces + std::string{'\0', '\0', '\x01'} + le32(0) + std::string{'\0', '\0', '\x05'});
  write("sysoplog", "failing-read",
        logon() + hung_up + file_bytes(le::u16(40)) + "\x02" + le32(0) + std::string{'\0', '\0', '\x03'});

  write("next_row", "fresh", ansi::fresh_screen(ansi::boardinfo("Seed Board", "555-555-0100")));
  write("next_row", "rows",
        screen_with_rows({{17, "Dark Rider", 1, ' ', {}}, {42, "Amiga Annie <new>", 2, '*', {}}},
                         {.newusers = 1, .hangups = 1}));
  write("next_row", "wide-total",
        screen_with_rows({{1, "Leech", 1, ' ', {.downloads = 99, .dlk = 32000}}},
                         {.posts = 1000, .downloads = 120, .dk = -32000}));

  // The first byte chooses the size of the blocks the screen comes in.
  write("plain_copy", "fresh", "\x3f" + ansi::fresh_screen(ansi::boardinfo("Seed Board", "555-555-0100")));
  write("plain_copy", "rows",
        "\x06" + screen_with_rows({{17, "Dark Rider", 1, ' ', {}},
                                   {42, "Amiga Annie <new>", 2, '*', {}},
                                   {7, "A Name Far Longer Than Its Thirty-One Columns", 3, ' ', {.downloads = 120}}},
                                  {.newusers = 1, .hangups = 1, .downloads = 120}));
  write("plain_copy", "own-head",
        std::string("\x01\r\n\x1b[2J\x1b[1;33m\xC9\xCD\xBB My BBS @ Night\t!\r\n\x1b[2C") +
            ansi::caller_row({17, "Dark Rider", 1, ' ', {}}) + ansi::tail({}));

  write("normal_run", "logon", run_seed(status_dat(), tally_dat(), logon()));
  write("normal_run", "hang-up", run_seed(status_dat({.downloads = 3, .dk = 900}), tally_dat(), logon() + hung_up));
  write("normal_run", "failed", run_seed(status_dat(), tally_dat(), "   Logon failed\r\n"));
  write("normal_run", "local", run_seed(status_dat({.newusers = 1}), tally_dat(), logon(), {"5", "Sysop"}, true));
  // A local logon: the caller line names the sysop, LASTON.DAT the last
  // remote caller.
  write("normal_run", "local-logon", run_seed(status_dat(), tally_dat(), logon("The SysOp", 1)));
  // A tally reset before Telegard dated its first day, then that day.
  write("normal_run", "first-midnight", run_seed(status_dat(), tally_dat(40, 3, ""), logon()));
  write("normal_run", "tally-without-date", run_seed(status_dat(), tally_dat().substr(0, 20), logon()));
  write("normal_run", "new-day", run_seed(status_dat(), tally_dat(40, 3, "12/22/26"), logon()));
  // A tally that keeps its place: the log as it was read, then the log cut
  // to its last lines, and one deleted and started anew.
  const std::string day_log = logon("Night Owl", 31) + logon("Late Larry", 5) + hung_up;
  const auto read_to = static_cast<std::int32_t>(day_log.size());
  write("normal_run", "place-at-its-position",
        run_seed(status_dat({.calls = 3}), tally_with_place(day_log, read_to, 2), day_log + logon()));
  write("normal_run", "log-cut",
        run_seed(status_dat({.calls = 3}), tally_with_place(day_log, read_to, 2),
                 day_log.substr(day_log.size() - 100) + logon()));
  write("normal_run", "log-cut-to-its-last-lines",
        run_seed(status_dat({.calls = 3}), tally_with_place(day_log, read_to, 2), hung_up + logon()));
  write("normal_run", "log-started-anew",
        run_seed(status_dat({.calls = 3}), tally_with_place(day_log, read_to, 2), logon() + logon()));
  // The clock set back: an earlier date, fewer calls and a new log.
  write("normal_run", "clock-set-back",
        run_seed(status_dat({.calls = 0}), tally_with_place(day_log, read_to, 2).replace(21, 8, "12/24/26"), logon()));
  return 0;
}
