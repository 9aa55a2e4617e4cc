// The runner's requests: which files are requests, what their text asks
// for, and what is refused without a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/answer.h"
#include "runner/request_name.h"
#include "runner/request_text.h"
#include "support/case_name.h"

namespace quendrix::runner {
namespace {

using testing::case_name;

// One request and what parsing it must give. In each case one of args and refusal is empty: a
// request is either answered with arguments or refused with a reason.
struct parse_case {
  std::string what;
  // The request exactly as its file holds it, with its line end, Ctrl-Z or control bytes where the
  // case has them.
  std::string bytes;
  std::vector<std::string> args;  // empty: refused
  // The full text of the reason, compared word for word, so a change of wording in the parser has
  // to be made in the cases too.
  std::string refusal;
};

// Shared by two sets of cases, Answered and Refused. Both run through the same test, which tells
// them apart only by what they expect.
class RequestText : public ::testing::TestWithParam<parse_case> {};

// Checks both results for each case, so a refused request that still hands out arguments fails,
// and so does an accepted one that carries a reason.
TEST_P(RequestText, GivesTheArgumentsOrTheReason) {
  const parse_case& c = GetParam();
  // A second argument of LOCAL, in either case, makes the rest of the line after the third
  // argument one name: its inner blanks and tabs stay, blanks at its ends and enclosing quotes go.
  // "LOCAL 1 The SysOp" thus gives four arguments with the screen's name, while "LOKAL 1 The
  // SysOp" gives five and is refused. Nothing after a Ctrl-Z counts, not even a control byte, and
  // only empty lines may follow the first line.
  const request_text got = parse_request(c.bytes);
  // Arguments keep the spelling of the request: "Reset" and "callers.ans" come back as written.
  // Whether a second argument means anything is not decided here, as "Reset" is accepted.
  EXPECT_EQ(got.args, c.args);
  // Offsets in a reason count from 0: the NUL after the eleven characters of CALLERS.ANS is at
  // offset 11. A device's name is refused with any extension and in any case, and the reason gives
  // both spellings, as in "nul.ans is DOS's device NUL". CONSOLE.ANS passes, because the whole
  // part before the dot has to match.
  EXPECT_EQ(got.refusal, c.refusal);
}

// A string of its own, so that + joins it to literals and the letters after it cannot run into the
// hex escape.
const std::string ctrl_z(1, '\x1a');
// As many bytes as a request may have, counting its line end. With CR LF added it is 1026 bytes
// and refused; the longest accepted case has 14 bytes before the name, 1008 in it and 2 for the
// line end, 1024 together.
const std::string kib(1024, 'A');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answered, RequestText,
    ::testing::Values(
        parse_case{"a normal run with CR LF", "CALLERS.ANS\r\n", {"CALLERS.ANS"}, ""},
        parse_case{"a normal run with no line end", "CALLERS.ANS", {"CALLERS.ANS"}, ""},
        parse_case{"a line feed alone ends the line", "CALLERS.ANS\n", {"CALLERS.ANS"}, ""},
        parse_case{"a reset run", "CALLERS.ANS RESET\r\n", {"CALLERS.ANS", "RESET"}, ""},
        parse_case{"blanks and tabs around and between", "  CALLERS.ANS \t RESET \t\r\n", {"CALLERS.ANS", "RESET"}, ""},
        parse_case{"a second argument is passed as written", "CALLERS.ANS Reset\r\n", {"CALLERS.ANS", "Reset"}, ""},
        parse_case{"a local run with a one word name",
                   "CALLERS.ANS LOCAL 1 Sysop\r\n",
                   {"CALLERS.ANS", "LOCAL", "1", "Sysop"},
                   ""},
        parse_case{"a local name is the rest of the line",
                   "CALLERS.ANS LOCAL 1 The SysOp\r\n",
                   {"CALLERS.ANS", "LOCAL", "1", "The SysOp"},
                   ""},
        parse_case{"a local name keeps its inner blanks",
                   "CALLERS.ANS local 12 The  Old \tSysOp  \r\n",
                   {"CALLERS.ANS", "local", "12", "The  Old \tSysOp"},
                   ""},
        parse_case{"a local name in quotes",
                   "CALLERS.ANS LOCAL 1 \"The SysOp\"\r\n",
                   {"CALLERS.ANS", "LOCAL", "1", "The SysOp"},
                   ""},
        parse_case{"a local run without a name", "CALLERS.ANS LOCAL 5\r\n", {"CALLERS.ANS", "LOCAL", "5"}, ""},
        parse_case{"four arguments that are not a local run",
                   "CALLERS.ANS RESET x y\r\n",
                   {"CALLERS.ANS", "RESET", "x", "y"},
                   ""},
        parse_case{"quotes make one argument", "\"CALLERS.ANS\" \"two words\"\r\n", {"CALLERS.ANS", "two words"}, ""},
        parse_case{"an unclosed quote runs to the end", "CALLERS.ANS \"LOCAL 1\r\n", {"CALLERS.ANS", "LOCAL 1"}, ""},
        parse_case{"code page 437 letters are text",
                   "CALLERS.ANS LOCAL 3 J\x81rgen M\x94ller\r\n",
                   {"CALLERS.ANS", "LOCAL", "3", "J\x81rgen M\x94ller"},
                   ""},
        parse_case{"a Ctrl-Z ends the text", "CALLERS.ANS\r\n" + ctrl_z + "junk\x01", {"CALLERS.ANS"}, ""},
        parse_case{"a Ctrl-Z without a line end", "CALLERS.ANS" + ctrl_z, {"CALLERS.ANS"}, ""},
        parse_case{"empty lines after the line", "CALLERS.ANS\r\n\r\n  \r\n", {"CALLERS.ANS"}, ""},
        parse_case{"exactly 1024 bytes",
                   "X.ANS LOCAL 1 " + std::string(1024 - 16, 'n') + "\r\n",
                   {"X.ANS", "LOCAL", "1", std::string(1024 - 16, 'n')},
                   ""},
        parse_case{"a name with a dash and no extension", "MY-LIST\r\n", {"MY-LIST"}, ""},
        parse_case{"eight and three characters", "ABCDEFGH.ANS\r\n", {"ABCDEFGH.ANS"}, ""},
        parse_case{"characters DOS allows in names", "!#$%&'().-@^\r\n", {"!#$%&'().-@^"}, ""},
        parse_case{"more characters DOS allows in names", "_`{}~\x81.A\r\n", {"_`{}~\x81.A"}, ""},
        parse_case{"a device's name inside a longer one", "CONSOLE.ANS\r\n", {"CONSOLE.ANS"}, ""},
        parse_case{"a screen in small letters", "callers.ans\r\n", {"callers.ans"}, ""}),
    case_name());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Refused, RequestText,
    ::testing::Values(
        parse_case{"no bytes at all", "", {}, "empty"}, parse_case{"only a line end", "\r\n", {}, "empty"},
        parse_case{"only blanks", "  \t \r\n", {}, "empty"}, parse_case{"only a Ctrl-Z", ctrl_z, {}, "empty"},
        parse_case{"over 1 KiB", kib + "\r\n", {}, "longer than 1024 bytes"},
        parse_case{"1025 bytes without a line end", kib + "A", {}, "longer than 1024 bytes"},
        parse_case{"five arguments", "CALLERS.ANS RESET a b c\r\n", {}, "more than four arguments"},
        parse_case{"five arguments where the second is not LOCAL",
                   "CALLERS.ANS LOKAL 1 The SysOp\r\n",
                   {},
                   "more than four arguments"},
        parse_case{"two lines", "CALLERS.ANS\r\nCALLERS.ANS RESET\r\n", {}, "more than one line"},
        parse_case{"a NUL byte", std::string("CALLERS.ANS\0\r\n", 14), {}, "byte 0x00 at offset 11 is not text"},
        parse_case{"a bell", "CALL\aERS.ANS\r\n", {}, "byte 0x07 at offset 4 is not text"},
        parse_case{
            "a carriage return inside the line", "CALLERS.ANS\rRESET\r\n", {}, "byte 0x0D at offset 11 is not text"},
        parse_case{"an escape", "\x1b[2JCALLERS.ANS\r\n", {}, "byte 0x1B at offset 0 is not text"},
        parse_case{"a delete", "CALLERS.ANS\x7f\r\n", {}, "byte 0x7F at offset 11 is not text"},
        parse_case{"a drive", "C:CALLERS.ANS\r\n", {}, "the screen's name C:CALLERS.ANS names a drive"},
        parse_case{"a DOS directory",
                   "AFILES\\CALLERS.ANS\r\n",
                   {},
                   "the screen's name AFILES\\CALLERS.ANS names a directory"},
        parse_case{"a host directory", "/etc/passwd\r\n", {}, "the screen's name /etc/passwd names a directory"},
        parse_case{"the parent directory", "..\r\n", {}, "the screen's name .. is not a plain file name"},
        parse_case{"two dots inside a name",
                   "CALLERS..ANS\r\n",
                   {},
                   "the screen's name CALLERS..ANS is not a plain file name"},
        parse_case{"the directory itself", ".\r\n", {}, "the screen's name . is not a plain file name"},
        parse_case{
            "a wildcard", "*.ANS\r\n", {}, "the screen's name *.ANS holds a character DOS file names cannot have"},
        parse_case{"an empty quoted name", "\"\" RESET\r\n", {}, "the screen's name is empty"},
        parse_case{"nine characters before the dot", "LONGNAME1.ANS\r\n", {},
                   "the screen's name LONGNAME1.ANS is no DOS name (at most eight characters, then a dot and at "
                   "most three, and no dot at the end)"},
        parse_case{"an extension of four", "CALLERS.ANSI\r\n", {},
                   "the screen's name CALLERS.ANSI is no DOS name (at most eight characters, then a dot and at "
                   "most three, and no dot at the end)"},
        parse_case{"two extensions", "CALLERS.ANS.BAK\r\n", {},
                   "the screen's name CALLERS.ANS.BAK is no DOS name (at most eight characters, then a dot and at "
                   "most three, and no dot at the end)"},
        parse_case{"a dot at the end", "CALLERS.\r\n", {},
                   "the screen's name CALLERS. is no DOS name (at most eight characters, then a dot and at "
                   "most three, and no dot at the end)"},
        parse_case{"nothing before the dot", ".ANS\r\n", {},
                   "the screen's name .ANS is no DOS name (at most eight characters, then a dot and at "
                   "most three, and no dot at the end)"},
        parse_case{"a blank in quotes", "\"MY LIST.ANS\"\r\n", {},
                   "the screen's name MY LIST.ANS holds a blank or a tab, which DOS file names cannot have"},
        parse_case{"a tab in quotes", "\"MY\tLIST.ANS\"\r\n", {},
                   "the screen's name MY\tLIST.ANS holds a blank or a tab, which DOS file names cannot have"},
        parse_case{"a plus", "A+B.ANS\r\n", {},
                   "the screen's name A+B.ANS holds a character DOS file names cannot have"},
        parse_case{"a bracket", "[A].ANS\r\n", {},
                   "the screen's name [A].ANS holds a character DOS file names cannot have"},
        parse_case{"the console", "CON.ANS\r\n", {}, "the screen's name CON.ANS is DOS's device CON"},
        parse_case{"the console without an extension", "CON\r\n", {}, "the screen's name CON is DOS's device CON"},
        parse_case{"nothing, in small letters", "nul.ans\r\n", {}, "the screen's name nul.ans is DOS's device NUL"},
        parse_case{"the serial port", "AUX.TXT\r\n", {}, "the screen's name AUX.TXT is DOS's device AUX"},
        parse_case{"the printer", "PRN.ANS\r\n", {}, "the screen's name PRN.ANS is DOS's device PRN"},
        parse_case{"the fourth COM port", "COM4.ANS\r\n", {}, "the screen's name COM4.ANS is DOS's device COM4"},
        parse_case{"the third printer port", "LPT3.ANS\r\n", {}, "the screen's name LPT3.ANS is DOS's device LPT3"},
        parse_case{"the clock", "CLOCK$.ANS\r\n", {}, "the screen's name CLOCK$.ANS is DOS's device CLOCK$"}),
    case_name());
// clang-format on

struct complete_case {
  std::string what;
  // What the request's file holds so far, possibly only a part of what will be written.
  std::string bytes;
  // True when the bytes can be parsed now, false when it is worth waiting for more.
  bool complete;
};

class RequestComplete : public ::testing::TestWithParam<complete_case> {};

// A request may be seen while it is still being written. parse_request() accepts a line without a
// line end, so it cannot tell "CALLERS" from the start of "CALLERS.ANS"; this separate question
// keeps a half-written name from being run.
TEST_P(RequestComplete, WaitsOnlyForWhatCanStillGrow) {
  // A line feed or a Ctrl-Z ends the wait. A carriage return alone does not, since its line feed
  // may still come. Beyond 1024 bytes the answer is true without any line end, because more bytes
  // cannot save a request that is already too long; at exactly 1024 it is still false.
  EXPECT_EQ(request_is_complete(GetParam().bytes), GetParam().complete);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestComplete,
    ::testing::Values(complete_case{"nothing yet", "", false}, complete_case{"a name so far", "CALLERS", false},
                      complete_case{"a carriage return without its line feed", "CALLERS.ANS\r", false},
                      complete_case{"the line end", "CALLERS.ANS\r\n", true},
                      complete_case{"a line feed", "CALLERS.ANS\n", true},
                      complete_case{"a Ctrl-Z", "CALLERS.ANS\x1a", true},
                      complete_case{"1024 bytes without a line end", kib, false},
                      complete_case{"more than 1024 bytes", kib + "A", true}),
    case_name());
// clang-format on

struct name_case {
  std::string what;
  // A bare file name as found in a directory, without a path. Some cases hold bytes that no DOS
  // name can have.
  std::string name;
  bool request;
  // Left empty where the name is no request, and then not looked at.
  std::string outcome;  // for a request
};

class RequestName : public ::testing::TestWithParam<name_case> {};

// Ties the two functions together: a name is first judged, and the name of its outcome is asked
// for only when it passed.
TEST_P(RequestName, IsARequestWithItsOutcomeBeside) {
  const name_case& c = GetParam();
  // The part before the dot must have one to eight characters and no second dot, and the extension
  // must be QRQ in any mix of cases. Blanks, control bytes and characters such as : * ? > rule a
  // name out, but bytes above 0x7F, like 0x81, are letters of code page 437 and pass.
  EXPECT_EQ(is_request_name(c.name), c.request);
  // Nothing is expected of outcome_name() for a name that is no request, so it is not called with
  // one.
  if (c.request) {
    // Only the last letter changes, and it keeps its case: Node1.qRq gives Node1.qRs. The outcome
    // therefore lies beside its request under the same base name, where the two can be matched up.
    EXPECT_EQ(outcome_name(c.name), c.outcome);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, RequestName,
                         ::testing::Values(name_case{"upper case", "NODE1.QRQ", true, "NODE1.QRS"},
                                           name_case{"lower case", "node1.qrq", true, "node1.qrs"},
                                           name_case{"mixed case", "Node1.qRq", true, "Node1.qRs"},
                                           name_case{"one letter", "A.QRQ", true, "A.QRS"},
                                           name_case{"eight letters", "ABCDEFGH.QRQ", true, "ABCDEFGH.QRS"},
                                           name_case{"nine letters", "ABCDEFGHI.QRQ", false, ""},
                                           name_case{"no base", ".QRQ", false, ""},
                                           name_case{"two dots", "A.B.QRQ", false, ""},
                                           name_case{"an outcome", "NODE1.QRS", false, ""},
                                           name_case{"a temporary outcome", "NODE1.QRT", false, ""},
                                           name_case{"a longer extension", "NODE1.QRQX", false, ""},
                                           name_case{"a blank in it", "NODE 1.QRQ", false, ""},
                                           name_case{"a control byte in it", "NO\x1b[2J.QRQ", false, ""},
                                           name_case{"a line end in it", "NO\nDE.QRQ", false, ""},
                                           name_case{"a colon in it", "C:NODE.QRQ", false, ""},
                                           name_case{"a star in it", "NODE*.QRQ", false, ""},
                                           name_case{"a question mark in it", "NODE?.QRQ", false, ""},
                                           name_case{"a character DOS keeps for its commands", "NO>DE.QRQ", false, ""},
                                           name_case{"code page 437 letters", "N\x81" "DE.QRQ", true, "N\x81" "DE.QRS"},
                                           name_case{"characters DOS allows", "N_-!~$.QRQ", true, "N_-!~$.QRS"},
                                           name_case{"the screen", "CALLERS.ANS", false, ""}),
                         case_name());
// clang-format on

struct temp_case {
  std::string what;
  std::string name;
  // True only for the QRT form; the request, the finished outcome and the screen's own temporary
  // file must all give false.
  bool temp;
};

class OutcomeTempName : public ::testing::TestWithParam<temp_case> {};

// Judges a name by its form alone, with the same limits as for a request: at most eight characters
// before the dot and exactly three after it, in either case.
TEST_P(OutcomeTempName, IsOnlyWhereAnOutcomeIsWrittenFirst) {
  EXPECT_EQ(is_outcome_temp_name(GetParam().name), GetParam().temp);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, OutcomeTempName,
                         ::testing::Values(temp_case{"upper case", "NODE1.QRT", true},
                                           temp_case{"lower case", "node1.qrt", true},
                                           temp_case{"the outcome itself", "NODE1.QRS", false},
                                           temp_case{"the request", "NODE1.QRQ", false},
                                           temp_case{"nine letters", "ABCDEFGHI.QRT", false},
                                           temp_case{"a longer extension", "NODE1.QRTX", false},
                                           temp_case{"the screen's temporary file", "QDX00001.TMP", false}),
                         case_name());
// clang-format on

TEST(OutcomeTempName, FollowsTheRequestsCase) {
  // The same rule as for the outcome's name: the last letter is replaced and keeps its case, so
  // upper-case names stay upper-case throughout.
  EXPECT_EQ(outcome_temp_name("NODE1.QRQ"), "NODE1.QRT");
  EXPECT_EQ(outcome_temp_name("node2.qrq"), "node2.qrt");
  // The function that makes the name and the one that recognises it must agree, or a temporary
  // file made here would not be known as one later. The mixed case is the one most likely to part
  // them.
  EXPECT_TRUE(is_outcome_temp_name(outcome_temp_name("Node3.qRq")));
}

struct summary_case {
  std::string what;
  // What the run said about itself, one message to a line, usually with the program's name in
  // front.
  std::string err;
  // Shows in the summary only when the run said nothing; the two cases with messages and code 0 or
  // 1 do not mention it.
  int code;
  std::string summary;
};

class RunSummary : public ::testing::TestWithParam<summary_case> {};

// Takes the program's name off each line and joins the lines with "; ", so two messages become
// "cannot open SYSOP.LOG: gone; nothing changed". A line without that name is kept whole. With no
// lines at all the exit code stands in, as "exit 1", so a summary is not empty.
TEST_P(RunSummary, IsWhatTheRunSaid) { EXPECT_EQ(run_summary(GetParam().err, GetParam().code), GetParam().summary); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, RunSummary,
    ::testing::Values(summary_case{"nothing said", "", 0, "exit 0"},
                      summary_case{"nothing said after a failure", "", 1, "exit 1"},
                      summary_case{"one line", "quendrix: added caller 17 Dark Rider (call 5, hung up)\n", 0,
                                   "added caller 17 Dark Rider (call 5, hung up)"},
                      summary_case{"two lines", "quendrix: cannot open SYSOP.LOG: gone\nquendrix: nothing changed\n", 1,
                                   "cannot open SYSOP.LOG: gone; nothing changed"},
                      summary_case{"a line without the program's name", "something\n", 0, "something"}),
    case_name());
// clang-format on

// What the node's batch file TYPEs: every line ends with CR LF, and the
// last says what the run did.
struct outcome_case {
  std::string what;
  int code;
  // The run's own output, which passes through unchanged, bells included, apart from a line end
  // added where it lacks one.
  std::string out;
  // The run's messages already in one line and without the program's name, which outcome_text()
  // puts back in front.
  std::string said;
  // The whole outcome, byte for byte. The exit code stands alone on the first line, so a reader
  // can take it without parsing the rest.
  std::string text;
};

class OutcomeText : public ::testing::TestWithParam<outcome_case> {};

// Covers the places where the parts meet: output with and without a line end, and either part or
// both missing.
TEST_P(OutcomeText, IsTheExitCodeTheOutputWithItsLineEndsAndWhatTheRunSaid) {
  const outcome_case& c = GetParam();
  // Output that ends in CR LF gets no second one, while "\a" alone becomes "\a\r\n", so that the
  // next part starts on a new line. An empty part adds no line: with both empty only "2\r\n" is
  // left. In what was said, control bytes turn into ?, so "A\x1b[2J\x1a.ANS" shows as
  // "A?[2J?.ANS"; a Ctrl-Z left in would make TYPE stop there. 0x81 is a letter and stays.
  EXPECT_EQ(outcome_text(c.code, c.out, c.said), c.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeText,
    ::testing::Values(
        outcome_case{"a call", 0, "\a\r\n\r\n", "added caller 17 Dark Rider (call 5, hung up)",
                     "0\r\n\a\r\n\r\nquendrix: added caller 17 Dark Rider (call 5, hung up)\r\n"},
        outcome_case{"a message without a line end gets one", 1, "\aCould not open SYSOP.LOG",
                     "cannot open LOGS\\SYSOP.LOG: No such file or directory",
                     "1\r\n\aCould not open SYSOP.LOG\r\nquendrix: cannot open LOGS\\SYSOP.LOG: No such file or directory\r\n"},
        outcome_case{"a bell alone gets a line end", 2, "\a", "unrecognized parameter: Reset",
                     "2\r\n\a\r\nquendrix: unrecognized parameter: Reset\r\n"},
        outcome_case{"a message with its line end keeps it", 1, "Could not open LASTON.DAT\r\n", "cannot open x",
                     "1\r\nCould not open LASTON.DAT\r\nquendrix: cannot open x\r\n"},
        outcome_case{"nothing printed and nothing said", 2, "", "", "2\r\n"},
        outcome_case{"a bad request's reason is its output", 2, "Bad request: empty\r\n", "",
                     "2\r\nBad request: empty\r\n"},
        outcome_case{"control bytes in what was said are shown as ?", 1, "", "cannot open A\x1b[2J\x1a.ANS",
                     "1\r\nquendrix: cannot open A?[2J?.ANS\r\n"},
        outcome_case{"code page 437 letters stay", 0, "", "added caller 3 M\x81ller (call 1)",
                     "0\r\nquendrix: added caller 3 M\x81ller (call 1)\r\n"}),
    case_name());
// clang-format on

TEST(SaidInOneLine, IsEmptyWhenNothingWasSaid) {
  // Differs from run_summary() here: silence stays empty and does not become "exit 0". Passed on
  // to outcome_text(), an empty text means no last line, and the exit code is already on the first
  // one.
  EXPECT_EQ(said_in_one_line(""), "");
  // Where something was said, the result has the same form as in run_summary(): names taken off,
  // messages joined with "; ".
  EXPECT_EQ(said_in_one_line("quendrix: a\nquendrix: b\n"), "a; b");
}

}  // namespace
}  // namespace quendrix::runner
