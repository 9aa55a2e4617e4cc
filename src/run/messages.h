// What a run says on standard output when it cannot go on. Each goes out
// behind a BEL and without a line break, except where noted. Which one a
// failure gets is chosen by what failed (the file, the kind of run), never
// by its words.
#pragma once

#include <string_view>

namespace quendrix::run {

// A reset makes the screen; a normal run (a local one too) adds to it.
enum class run_kind { normal, reset };

namespace messages {

inline constexpr std::string_view no_status = "Could not open STATUS.DAT";
inline constexpr std::string_view no_tally = "Could not open QUENDRIX.DAT";
inline constexpr std::string_view no_output = "Cannot open Output file.";  // reset run
inline constexpr std::string_view no_screen = "Could not open the ANSI file.";
inline constexpr std::string_view no_log = "Could not open SYSOP.LOG";
// Without a BEL, and with a line break.
inline constexpr std::string_view no_laston = "Could not open LASTON.DAT";
// Telegard's history of days, read when the day's first caller may be new.
inline constexpr std::string_view no_history = "Could not open ZLOG.DAT";

// A screen whose end is not ours is never written into.
inline constexpr std::string_view not_a_callers_screen = "The ANSI file is not a Quendrix callers screen.";
// Another run on the same board did not finish in time.
inline constexpr std::string_view tally_busy = "Could not lock QUENDRIX.DAT";
// A write that failed; the file is as it was before the run.
inline constexpr std::string_view tally_not_written = "Could not write QUENDRIX.DAT";
inline constexpr std::string_view screen_not_written = "Could not write the ANSI file.";

// The screen, or a file beside it that belongs to it (its journal), cannot
// be opened: a reset says so in its own words.
constexpr std::string_view screen_not_opened(run_kind kind) { return kind == run_kind::reset ? no_output : no_screen; }

}  // namespace messages

}  // namespace quendrix::run
