// What the tests expect a run to say: its standard output byte for byte,
// the lines it writes on standard error, and the texts it draws on the
// console. Written out here once, independently of the program's writers;
// functions and constexpr texts, so that a table of cases made at namespace
// scope can use them.
#pragma once

#include <string>
#include <string_view>

#include "support/run_program.h"

namespace quendrix::testing::expected {

// Standard output.

inline std::string line_breaks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// The closing sweep's two line breaks: how every run that gets that far ends.
inline std::string sweep() { return line_breaks(2); }

// A run that finds no logon since the last one: the eleven line breaks that
// come with "Failed Logon", then the sweep.
inline std::string failed_logon() { return line_breaks(11) + sweep(); }

// A run that stops says so in the board's words, most after a bell.
inline std::string could_not_open_status() { return "\aCould not open STATUS.DAT"; }
inline std::string could_not_open_tally() { return "\aCould not open QUENDRIX.DAT"; }
inline std::string could_not_write_tally() { return "\aCould not write QUENDRIX.DAT"; }
inline std::string could_not_open_log() { return "\aCould not open SYSOP.LOG"; }
inline std::string could_not_open_laston() { return "Could not open LASTON.DAT\r\n"; }  // no bell
inline std::string could_not_open_history() { return "\aCould not open ZLOG.DAT"; }
inline std::string could_not_open_screen() { return "\aCould not open the ANSI file."; }
inline std::string could_not_write_screen() { return "\aCould not write the ANSI file."; }
inline std::string cannot_open_output() { return "\aCannot open Output file."; }  // a reset's new screen
inline std::string not_a_callers_screen() { return "\aThe ANSI file is not a Quendrix callers screen."; }

// Standard error: "quendrix: " and what the run did or why it stopped; the
// console shows the same words below everything it drew. The summaries a
// run that ends well gives are below.
inline std::string said(std::string_view what) { return "quendrix: " + std::string(what); }
// How standard error's lines end: as the host's own programs end theirs,
// CR LF on Windows.
inline std::string error_line_end() { return testing_windows_program() ? "\r\n" : "\n"; }
// The same as standard error's bytes: a line.
inline std::string said_line(std::string_view what) { return said(what) + error_line_end(); }

inline constexpr std::string_view reset_done = "reset: started a new screen";
// A reset where there was no screen yet names the one it made, as the board
// names it and where it lies here.
inline std::string reset_made(std::string_view dos_path, std::string_view host_path) {
  return "reset: started a new screen where there was none: " + std::string(dos_path) + " (host path " +
         std::string(host_path) + ")";
}
inline constexpr std::string_view no_logon = "no logon since the last run";
// "added caller 17 Dark Rider (call 1, hung up)"; `notes` is what stands in
// the brackets.
inline std::string added_caller(int number, std::string_view name, std::string_view notes) {
  return "added caller " + std::to_string(number) + " " + std::string(name) + " (" + std::string(notes) + ")";
}
// The first run of a new day: the day's fresh screen, then `then` (an
// added caller or no logon).
inline std::string new_day(std::string_view date, std::string_view then) {
  return "new day " + std::string(date) + ": started a new screen; " + std::string(then);
}

// Texts drawn on the console.
inline constexpr std::string_view failed_logon_text = "Failed Logon";
inline constexpr std::string_view hung_up_text = "This User hung up.....!!!!";
inline constexpr std::string_view fast_text = "Damn this is fast....!";  // the end of the sweep

}  // namespace quendrix::testing::expected
