// Damaged input files, run end to end: every one gives the output its case
// expects (at worst a clear error), and nothing of the board is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// One row of the table below. It is an aggregate filled by position, so a new field belongs at the
// end with a default, or the existing rows will no longer line up.
struct bad_input {
  const char* what;
  // Damages the board: a reset run and one logon by "Dark Rider" #17 have
  // already happened unless `before_reset` is set.
  std::function<void(board&)> damage;
  // The command line after the program name: the ANSI file first, then nothing for a normal run,
  // RESET, or LOCAL with a number and a name.
  std::vector<std::string> args;
  // Called after the checks common to all cases. It gets the board const, so it reads what the run
  // left and changes nothing.
  std::function<void(const board&, const run_result&)> expect;
  // Set by the cases whose run under test is itself the reset. They start from a board without a
  // tally or a screen, so what is found afterwards comes from that run.
  bool before_reset = false;
};

// Holds no state: the board is a local of the test body, so a case starts from its own board and
// cannot inherit another's damage.
class BadInput : public ::testing::TestWithParam<bad_input> {};

TEST_P(BadInput, GivesTheExpectedOutputAndLosesNothing) {
  const bad_input& c = GetParam();
  board b;
  if (!c.before_reset) {
    // An assertion rather than an expectation, because the logon and the damage that follow make
    // sense only on a board whose reset worked.
    ASSERT_EQ(b.reset().exit_code, 0);
    b.logon("Dark Rider", 17);
  }
  // Must come after the reset and the logon, since many cases overwrite or cut down the files
  // those two steps have just written.
  c.damage(b);
  const run_result r = b.run(c.args);
  EXPECT_EQ(r.signal, 0) << "the run crashed";
  // Accepts both ordinary outcomes, success and a reported error. Most cases then pin down which
  // of the two it has to be.
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code;
  c.expect(b, r);
}

// Both argument lists name the same ANSI file, so a normal run works on the screen that the reset
// before it made.
const std::vector<std::string> reset_args{"LOGON1.ANS", "RESET"};
const std::vector<std::string> normal_args{"LOGON1.ANS"};

// Writes the bytes as given, past b.status, so the file can have a length that no saved record
// has. A later b.save_status() would write b.status and undo the damage.
void status_bytes(board& b, const std::string& bytes) { write_bytes(b.status_path(), bytes); }

// A STATUS.DAT whose paths are all empty names every file in the current
// directory, and its board text is the blank between name and phone.
void expect_reset_in_current_directory(const board& b, const run_result& r) {
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The files are looked for directly under the board's directory, not in AFILES or GFILES,
  // because an empty path adds nothing before the file name.
  EXPECT_EQ(read_bytes(b.path("LOGON1.ANS")), expected::fresh(" "));
  // The date is empty because it too comes from the zeroed record, and the log is given as empty
  // because no log lies in that directory.
  EXPECT_TRUE(tally_is(read_bytes(b.path("QUENDRIX.DAT")), {.date = ""}, ""));
}

// For damage that must make no difference: output and screen have to equal those of a reset with a
// sound STATUS.DAT.
void expect_usual_reset(const board& b, const run_result& r) {
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(b.screen(), expected::fresh());
}

void expect_dark_rider(const board& b, const run_result& r) {
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  // The row reads: user number, name, calls, the hang-up mark, then five activity counts. They are
  // zero here because the board's counters have not moved since the reset.
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
}

// The name and number are captured by value, since the cases are built long before they run. The
// number is 16 bits wide: the local run's 123456789012 is 0x1CBE991A14, whose low 16 bits, 0x1A14,
// are 6676. Names end at 36 characters, so 40 S's become 36.
std::function<void(const board&, const run_result&)> expect_caller(const std::string& name, int number) {
  return [name, number](const board& b, const run_result& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(b.screen(), expected::day({{number, name, 1, ' ', 0, 0, 0, 0, 0}}));
  };
}

// For logs in which no caller can be found. The run still exits with 0 and leaves the screen
// fresh, but the resume position moves past what was read: 1000 CRs or 1000 NULs give 1000, while
// 1000 Ctrl-Zs give 0, because reading stops at the first one.
std::function<void(const board&, const run_result&)> expect_failed_logon(
    std::function<std::int32_t(const board&)> loc) {
  return [loc](const board& b, const run_result& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, expected::failed_logon());
    EXPECT_EQ(b.screen(), expected::fresh());
    // The position is asked for only now, with the board as the run left it, so a case could also
    // derive it from the log.
    EXPECT_EQ(tally_from(b.tally()).loc, loc(b));
  };
}

// Replaces the whole log, so the caller line from the logon is gone unless the new bytes hold one.
void replace_log(board& b, const std::string& bytes) { write_bytes(b.log_path(), bytes); }

// A STATUS.DAT or LASTON.DAT shorter than its record is one Telegard is
// writing: read again over 1.55 seconds, then as good as none. Standard
// error names the file (`named`) and says what it held; nothing changes.
std::string stayed_short(const std::string& named, std::size_t size, const std::string& record) {
  // The last argument completes the phrase "less than the". With size 1 and "74 of one record" the
  // text reads "it holds 1 byte, less than the 74 of one record", which is why the singular has a
  // branch of its own.
  return "quendrix: cannot use " + named + ": it holds " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
         ", less than the " + record + ", after 6 reads over 1.55 seconds (is Telegard writing it?)" +
         expected::error_line_end();
}

// Covers sizes 0 to 5665; with 5666 bytes the record is complete and the run goes on, as the case
// of all zeros shows.
std::function<void(const board&, const run_result&)> expect_short_status(std::size_t size) {
  return [size](const board& b, const run_result& r) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, expected::could_not_open_status());
    // Named with the board's directory it was looked for in.
    EXPECT_EQ(r.err, stayed_short("STATUS.DAT (host path " + b.status_named() + ")", size, "5666 of its record"));
    // These cases run before any reset, so a tally or screen found here could only have been
    // created by the failing run.
    EXPECT_FALSE(file_exists(b.tally_path()));
    EXPECT_FALSE(file_exists(b.screen_path()));
  };
}

// Covers sizes 0 to 73 of a 74-byte record. The run stops before it counts anyone.
std::function<void(const board&, const run_result&)> expect_short_laston(std::size_t size) {
  return [size](const board& b, const run_result& r) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, expected::could_not_open_laston());
    // The expected text spells the host path with a slash beside the DOS path, which does not hold
    // for the Windows program, so there only the standard output is compared.
    if (!testing_windows_program()) {
      EXPECT_EQ(r.err, stayed_short("GFILES\\LASTON.DAT (host path GFILES/LASTON.DAT)", size, "74 of one record"));
    }
    EXPECT_EQ(b.screen(), expected::fresh());
    // The tally must still be the one the reset wrote, with no call counted and the resume
    // position not advanced, so a later run can still pick up this caller.
    EXPECT_TRUE(tally_is(b.tally(), {}, b.sysop_log()));
  };
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    ::testing::Values(
        // STATUS.DAT
        bad_input{"STATUS.DAT empty", [](board& b) { status_bytes(b, ""); }, reset_args, expect_short_status(0),
                  true},
        bad_input{"STATUS.DAT one byte", [](board& b) { status_bytes(b, "\x50"); }, reset_args, expect_short_status(1),
                  true},
        bad_input{"STATUS.DAT one byte short",
                  [](board& b) { status_bytes(b, status_dat(b.status).substr(0, 5665)); }, reset_args,
                  expect_short_status(5665), true},
        bad_input{"STATUS.DAT of 5666 zeros", [](board& b) { status_bytes(b, std::string(5666, '\0')); }, reset_args,
                  expect_reset_in_current_directory, true},
        bad_input{"STATUS.DAT much longer than its record",
                  [](board& b) { status_bytes(b, status_dat(b.status) + std::string(100000, '\xFF')); },
                  reset_args, expect_usual_reset, true},
        bad_input{"path length bytes 0",
                  [](board& b) {
                    // The field is 80 bytes: a length byte and up to 79 characters. All NULs
                    // therefore means length 0, an empty path, for the data and the ANSI directory
                    // alike.
                    b.status.gfilepath = b.status.afilepath = std::string(80, '\0');
                    b.save_status();
                  },
                  reset_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // The board name was left alone, so the screen is the usual one; only the
                    // place where it is written has changed.
                    EXPECT_EQ(read_bytes(b.path("LOGON1.ANS")), expected::fresh());
                    EXPECT_TRUE(file_exists(b.path("QUENDRIX.DAT")));
                  },
                  true},
        bad_input{"path length bytes 128 and 255",
                  [](board& b) {
                    b.status.gfilepath = "\x80" "GFILES\\" + std::string(72, '\0');
                    // The literal is split because a hex escape takes in all hex digits that
                    // follow: joined, the A and F of AFILES would become part of the escape. 1 + 7
                    // + 72 bytes fill the field.
                    b.status.afilepath = "\xFF" "AFILES\\" + std::string(72, '\0');
                    b.save_status();
                  },
                  reset_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // Length bytes of 128 and above are read as an empty path, although a usable
                    // name follows them, so the screen lands directly in the board's directory.
                    EXPECT_EQ(read_bytes(b.path("LOGON1.ANS")), expected::fresh());
                  },
                  true},
        bad_input{"path length byte 127, larger than the field",
                  [](board& b) {
                    b.status.gfilepath = "\x7F" "GFILES\\" + std::string(72, '\0');
                    b.save_status();
                  },
                  reset_args, expect_usual_reset, true},
        bad_input{"paths with colour codes",
                  [](board& b) {
                    b.status.afilepath = pascal("^3AF^1IL\x03\x07" "ES\\", 80);
                    b.save_status();
                  },
                  reset_args, expect_usual_reset, true},
        bad_input{"a path of 79 characters and an ANSI file name longer than DOS allows",
                  [](board& b) {
                    const std::string dir(78, 'D');
                    // Created in lower case while STATUS.DAT has it in upper case, so the run must
                    // also find the directory without regard to case.
                    fs::create_directory(b.path(std::string(78, 'd')));
                    // 78 letters and the backslash make 79 characters, the most the field holds
                    // after its length byte.
                    b.status.afilepath = pascal(dir + "\\", 80);
                    b.save_status();
                  },
                  {"A-LONGER-NAME-THAN-DOS-ALLOWS.ANS", "RESET"},
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0) << r.err;
                    // Neither the directory nor the file name may be cut: together they are 79 +
                    // 33 = 112 characters.
                    EXPECT_EQ(read_bytes(b.path(std::string(78, 'd') + "/A-LONGER-NAME-THAN-DOS-ALLOWS.ANS")),
                              expected::fresh());
                  },
                  true},
        bad_input{"a board name of 80 characters and a length byte past its field",
                  [](board& b) {
                    // One length byte and 80 letters fill the 81-byte field. The length says 127,
                    // so reading on by it would take in the bytes of whatever follows the name.
                    b.status.bbsname = "\x7F" + std::string(80, 'N');
                    b.save_status();
                  },
                  reset_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // The board text is name, blank and phone, and the screen has room for 69
                    // characters of it, so the phone is pushed out entirely.
                    EXPECT_EQ(b.screen(), expected::fresh(std::string(69, 'N')));
                  },
                  true},
        bad_input{"a board name and phone holding NULs",
                  [](board& b) {
                    // The s suffix keeps the NUL and what follows it in the string; a plain
                    // literal would be cut to "Good" on conversion.
                    b.status.bbsname = pascal("Good\0Bad"s, 81);
                    // Split because an octal escape takes up to three digits: "\0555" would be the
                    // character \055 followed by a 5, with no NUL in it.
                    b.status.bbsphone = pascal("\0" "555"s, 13);
                    b.save_status();
                  },
                  reset_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // A NUL ends a field whatever its length byte says: "Good" remains of the
                    // name, nothing of the phone, and the blank between them stays.
                    EXPECT_EQ(b.screen(), expected::fresh("Good "));
                  },
                  true},
        // LASTON.DAT
        bad_input{"LASTON.DAT empty", [](board& b) { b.set_laston(""); }, normal_args, expect_short_laston(0)},
        bad_input{"LASTON.DAT one byte", [](board& b) { b.set_laston("\x05"); }, normal_args, expect_short_laston(1)},
        bad_input{"LASTON.DAT one byte short",
                  [](board& b) { b.set_laston(laston_record_named("Dark Rider", 17).substr(0, 73)); }, normal_args,
                  expect_short_laston(73)},
        bad_input{"LASTON.DAT of many records",
                  [](board& b) {
                    // Only the first 74 bytes count. Neither the second record nor the filler,
                    // which is no whole number of records, may change who is reported.
                    b.set_laston(laston_record_named("Dark Rider", 17) + laston_record_named("Older", 3) +
                                 std::string(10000, '\xFF'));
                  },
                  normal_args, expect_dark_rider},
        bad_input{"a name length byte of 255",
                  [](board& b) { b.set_laston(laston_record("\xFF" + std::string(36, 'N'), 17)); }, normal_args,
                  expect_caller("", 17)},
        bad_input{"a name length byte past its field",
                  [](board& b) { b.set_laston(laston_record("\x7F" + std::string(36, 'N'), 17)); }, normal_args,
                  expect_caller(std::string(36, 'N'), 17)},
        bad_input{"a name holding a NUL", [](board& b) { b.set_laston(laston_record(pascal("AB\0CD"s, 37), 17)); },
                  normal_args, expect_caller("AB", 17)},
        // Its caller line names the user as "#-32768", no number Telegard's users have.
        bad_input{"a negative user number",
                  [](board& b) {
                    b.set_laston(laston_record_named("Neg", -32768));
                    // Other cases change the name alone and keep number 17, so the logged line
                    // still fits. Here the number changes too, and the log has to name the same
                    // user as LASTON.DAT.
                    replace_log(b, caller_line(1042, "Neg", -32768, 1));
                  },
                  normal_args, expect_caller("Neg", -32768)},
        // QUENDRIX.DAT
        // What a first reset stopped before its change leaves: no reset has
        // happened, and the run says so as when there is no tally at all.
        bad_input{"QUENDRIX.DAT empty", [](board& b) { write_bytes(b.tally_path(), ""); },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.out, expected::could_not_open_tally());
                    EXPECT_EQ(r.exit_code, 1);
                    EXPECT_NE(r.err.find("no reset run has finished"), std::string::npos) << r.err;
                    // The failed run must not fill in the empty tally, or the next run would take
                    // it for one left by a finished reset.
                    EXPECT_EQ(b.tally(), "");
                    EXPECT_EQ(b.screen(), expected::fresh());
                  }},
        bad_input{"QUENDRIX.DAT one byte", [](board& b) { write_bytes(b.tally_path(), "\x07"); },
                  normal_args, expect_dark_rider},
        bad_input{"QUENDRIX.DAT one byte short",
                  [](board& b) { write_bytes(b.tally_path(), b.tally().substr(0, 28)); },
                  normal_args, expect_dark_rider},
        bad_input{"QUENDRIX.DAT of 20 bytes, without the date",
                  [](board& b) { write_bytes(b.tally_path(), b.tally().substr(0, 20)); },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    expect_dark_rider(b, r);
                    // The record is 29 bytes long. Cut to 20, it must come out of the run complete
                    // again, with the call counted and the position at the end of the log.
                    EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end()}, b.sysop_log()));
                  }},
        bad_input{"QUENDRIX.DAT much longer than its record",
                  [](board& b) { write_bytes(b.tally_path(), b.tally() + std::string(1000, 'x')); },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    expect_dark_rider(b, r);
                    const std::string t = b.tally();
                    // The tally was 100 bytes before the 1000 were added; a file written anew
                    // would have lost the extra ones.
                    EXPECT_EQ(t.size(), 1100U);  // written in place, its size kept
                    // The record itself is the first 29 bytes, so what comes after them is left
                    // out of this comparison.
                    EXPECT_EQ(t.substr(0, 29), tally_dat({.calls = 1, .loc = b.log_end()}));
                  }},
        // A log shorter than the position was started anew.
        bad_input{"a resume position past the end", [](board& b) { b.set_tally({.loc = 1000000}); }, normal_args,
                  [](const board& b, const run_result& r) {
                    expect_dark_rider(b, r);
                    // The position must come back to the real end of the log; if 1000000 stayed,
                    // later callers would be missed until the log had grown past it.
                    EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
                    const std::string note = ": " + std::to_string(b.log_end()) +
                                             " bytes, shorter than where the last run stopped (byte 1000000): a new "
                                             "log, scanned from its start" +
                                             expected::error_line_end();
                    // Searched for rather than compared whole, since the message also names the
                    // file before this part.
                    EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
                  }},
        bad_input{"a negative resume position", [](board& b) { b.set_tally({.loc = -5}); }, normal_args,
                  [](const board& b, const run_result& r) {
                    expect_dark_rider(b, r);
                    // A position of -5 must not stop the scan from reaching the caller's line, and
                    // the next run starts from a valid position again.
                    EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
                  }},
        bad_input{"hang-ups at 32767",
                  [](board& b) {
                    b.set_tally({.hangups = 32767});
                    // Added after the logon's lines, so the hang-up belongs to Dark Rider. It
                    // brings the '*' in his row and the bell before the output.
                    b.log(hung_up_line);
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.out, "\a" + expected::sweep());
                    // The second of the seven totals counts hang-ups. It is a signed 16-bit
                    // number, so 32767 + 1 shows as -32768.
                    EXPECT_EQ(b.screen(),
                              expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {0, -32768, 0, 0, 0, 0, 0}));
                    EXPECT_EQ(tally_from(b.tally()).hangups, -32768);
                  }},
        // SYSOP.LOG
        bad_input{"SYSOP.LOG empty", [](board& b) { replace_log(b, ""); }, normal_args,
                  expect_failed_logon([](const board&) { return 0; })},
        bad_input{"SYSOP.LOG of only CRs", [](board& b) { replace_log(b, std::string(1000, '\r')); }, normal_args,
                  expect_failed_logon([](const board&) { return 1000; })},
        bad_input{"SYSOP.LOG of only Ctrl-Zs", [](board& b) { replace_log(b, std::string(1000, '\x1a')); },
                  normal_args, expect_failed_logon([](const board&) { return 0; })},
        bad_input{"SYSOP.LOG of NULs", [](board& b) { replace_log(b, std::string(1000, '\0')); }, normal_args,
                  expect_failed_logon([](const board&) { return 1000; })},
        bad_input{"SYSOP.LOG of bytes above 127",
                  [](board& b) {
                    std::string high;
                    // Runs through the values 128 to 255 eight times. None of them is a line end
                    // or a Ctrl-Z, so the scan goes through all 1024 bytes.
                    for (int i = 0; i < 1024; ++i) high += static_cast<char>(128 + i % 128);
                    replace_log(b, high);
                  },
                  normal_args, expect_failed_logon([](const board&) { return 1024; })},
        // Counters
        bad_input{"counters at -32768",
                  [](board& b) {
                    b.status.newusers = b.status.pubpost = b.status.uploads = b.status.downloads = -32768;
                    // The kilobyte counters are wider than 16 bits: 0x8000 is 32768 there, and its
                    // low 16 bits read as -32768.
                    b.status.uk = b.status.dk = 0x8000;
                    b.save_status();
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // The totals show the counters as they stand. A caller is credited with the
                    // rise since the tally, and -32768 is below the tally's 0, so his five counts
                    // are 0.
                    EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}},
                                                        {-32768, 0, -32768, -32768, -32768, -32768, -32768}));
                  }},
        bad_input{"counters at 32767",
                  [](board& b) {
                    b.status.newusers = b.status.pubpost = b.status.uploads = b.status.downloads = 32767;
                    b.status.uk = b.status.dk = 32767;
                    b.save_status();
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // With the tally at 0 the whole 32767 counts as this caller's. The new-user
                    // counter has risen too, which adds "<new>" to his name.
                    EXPECT_EQ(b.screen(),
                              expected::day({{17, "Dark Rider <new>", 1, ' ', 32767, 32767, 32767, 32767, 32767}},
                                            {32767, 0, 32767, 32767, 32767, 32767, 32767}));
                  }},
        bad_input{"counters that wrap around",
                  [](board& b) {
                    // Sets the tally's five activity counts as low as they go, so that the rise to
                    // 32767 is more than 16 bits can hold.
                    b.set_tally({.downloads = -32768, .uploads = -32768, .dlk = -32768, .ulk = -32768, .posts = -32768});
                    b.status.pubpost = b.status.uploads = b.status.downloads = 32767;
                    b.status.uk = b.status.dk = 32767;
                    b.save_status();
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // 32767 - (-32768) is 65535, which reads as -1 in 16 bits. The counter is
                    // above the tally, so the wrapped difference is shown and not replaced by 0.
                    // The new-user count did not move, hence no "<new>".
                    EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', -1, -1, -1, -1, -1}},
                                                        {0, 0, 32767, 32767, 32767, 32767, 32767}));
                  }},
        bad_input{"kilobytes past 65535 keep their low 16 bits",
                  [](board& b) {
                    b.status.uk = 65536 + 100;
                    b.status.dk = -1;  // 0xFFFFFFFF: low 16 bits -1
                    b.save_status();
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // 65536 + 100 leaves 100, for the caller and the total alike. The -1 shows in
                    // the total, but it is below the tally's 0, so the caller gets 0.
                    EXPECT_EQ(b.screen(),
                              expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 100, 0, 0}}, {0, 0, 0, 0, 100, 0, -1}));
                  }},
        // The command line
        bad_input{"a local run's number of 12 digits and a name past 36 characters", [](board&) {},
                  {"LOGON1.ANS", "LOCAL", "123456789012", std::string(40, 'S')},
                  expect_caller(std::string(36, 'S'), 6676)},
        bad_input{"a new caller's 36-character name", [](board& b) {
                    b.status.newusers = 1;
                    b.save_status();
                    // The number stays 17, that of the logged caller line, so the call is still
                    // found and the longer name comes from LASTON.DAT.
                    b.set_laston(laston_record_named(std::string(36, 'L'), 17));
                  },
                  normal_args,
                  [](const board& b, const run_result& r) {
                    EXPECT_EQ(r.exit_code, 0);
                    // 36 characters are the most a name holds; the mark is added after them and
                    // must not push any out, which makes 42 in all.
                    EXPECT_EQ(b.screen(), expected::day({{17, std::string(36, 'L') + " <new>", 1, ' ', 0, 0, 0, 0, 0}},
                                                        {1, 0, 0, 0, 0, 0, 0}));
                  }}),
    case_name());
// clang-format on

// STATUS.DAT's paths as DOS reads them on a board whose directory is the
// root of its mapped drive C: "..", "." and a name that is not there are
// resolved by name, a rooted path and a drive-relative one are on the
// board's drive.
TEST(DosPaths, AreResolvedAsDosResolvesThemOnTheBoardsDrive) {
  board b;
  // Above the root there is nothing, so ".." stays there and the path is C:\GFILES\.
  b.status.gfilepath = pascal("C:\\..\\GFILES\\", 80);
  b.status.afilepath = pascal("C:NOSUCH\\..\\AFILES\\", 80);
  b.status.trappath = pascal("\\.\\LOGS\\", 80);
  b.save_status();
  run_options o;
  // Maps drive C: to the board's directory. The setting is passed along with a run, so both the
  // reset and the normal run need these options.
  o.env["QUENDRIX_DRIVE_C"] = b.root();
  const run_result reset = b.run(reset_args, o);
  ASSERT_EQ(reset.exit_code, 0) << reset.err;
  b.logon("Dark Rider", 17);
  const run_result r = b.run(normal_args, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end()}, b.sysop_log()));
  // Without the mapping the board has no drive C: to find its files on.
  const run_result unmapped = b.run(normal_args);
  EXPECT_EQ(unmapped.exit_code, 1);
  // STATUS.DAT is still read without the mapping; the tally is what cannot be opened, since its
  // path starts with C:.
  EXPECT_EQ(unmapped.out, expected::could_not_open_tally());
}

// A hand-edited STATUS.DAT whose paths lack their last backslash, as
// Telegard's own editor never leaves them: each names its directory all the
// same, the ANSI directory as the data and the log directories, and a
// directory that is not there is named in the message as it was looked for.
TEST(DosPaths, WithoutTheirLastBackslashAreTheDirectoriesTheyName) {
  board b;
  b.status.gfilepath = pascal("GFILES", 80);
  b.status.afilepath = pascal("AFILES", 80);
  b.status.trappath = pascal("LOGS", 80);
  b.save_status();
  const run_result reset = b.run(reset_args);
  ASSERT_EQ(reset.exit_code, 0) << reset.err;
  EXPECT_EQ(b.screen(), expected::fresh());
  // The name that would result from putting path and file name together without adding the
  // separator.
  EXPECT_FALSE(file_exists(b.path("AFILESLOGON1.ANS")));
  b.logon("Dark Rider", 17);
  const run_result r = b.run(normal_args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Compared whole: a successful run says this one line and gives no warning about the paths.
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end()}, b.sysop_log()));

  // Changes the data directory alone, to one that does not exist, so the failure can only come
  // from there.
  b.status.gfilepath = pascal("GF", 80);
  b.save_status();
  const run_result missing = b.run(normal_args);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, expected::could_not_open_tally());
  // On Windows the host path is the board's own, and is not said twice.
  const std::string host_path = testing_windows_program() ? "" : " (host path GF/QUENDRIX.DAT)";
  // The separator missing from STATUS.DAT appears in the message, because the path is named in the
  // form in which it was opened.
  EXPECT_EQ(missing.err,
            expected::said_line("cannot open GF\\QUENDRIX.DAT" + host_path + ": No such file or directory"));
}

// The longest name the host allows: the new screen is written beside it
// under a short name of its own, so the name itself never grows.
TEST(LongNames, AnAnsiFileNameOf255BytesWorks) {
  board b;
  const std::string name = std::string(251, 'L') + ".ANS";
  // 251 letters and the four of ".ANS". At 254 the test would still pass up to the last run, but
  // miss the limit it is about.
  ASSERT_EQ(name.size(), 255U);
  const run_result reset = b.run({name, "RESET"});
  ASSERT_EQ(reset.exit_code, 0) << reset.err;
  EXPECT_EQ(b.screen(name), expected::fresh());
  b.logon("Dark Rider", 17);
  const run_result r = b.run({name});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The second run replaces a screen that already exists, so the full-length name has to work for
  // that as well as for creating it.
  EXPECT_EQ(b.screen(name), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  // The screen and its plain copy, and nothing else.
  std::set<std::string> in_afiles;
  for (const auto& e : fs::directory_iterator(b.afiles())) in_afiles.insert(e.path().filename().string());
  // Compared as a set, since a directory is listed in no fixed order. A temporary file left behind
  // by either run would show up here.
  EXPECT_EQ(in_afiles, (std::set<std::string>{name, std::string(251, 'L') + ".MSG"}));
  // One byte more is a name the host cannot hold.
  const run_result longer = b.run({name + "X", "RESET"});
  EXPECT_EQ(longer.exit_code, 1);
  EXPECT_EQ(longer.out, expected::cannot_open_output());
  // At 256 bytes the host itself refuses the name, and its reason must reach the user instead of a
  // shortened name being used.
  EXPECT_NE(longer.err.find("File name too long"), std::string::npos) << longer.err;
}

}  // namespace
}  // namespace quendrix::testing
