// What a run says on standard output when it cannot go on. Each goes out
// behind a BEL and without a line break, except where noted.
#pragma once

#include <string_view>

namespace quendrix::run::messages {

inline constexpr std::string_view no_status = "Could not open STATUS.DAT";
inline constexpr std::string_view no_tally = "Could not open QUENDRIX.DAT";
inline constexpr std::string_view no_output = "Cannot open Output file.";  // reset run
inline constexpr std::string_view no_screen = "Could not open the ANSI file.";
inline constexpr std::string_view no_log = "Could not open SYSOP.LOG";
// Without a BEL, and with a line break.
inline constexpr std::string_view no_laston = "Could not open LASTON.DAT";

// A screen whose end is not ours is never written into.
inline constexpr std::string_view not_a_callers_screen = "The ANSI file is not a Quendrix callers screen.";
// Another run on the same board did not finish in time.
inline constexpr std::string_view tally_busy = "Could not lock QUENDRIX.DAT";
// A write that failed; the file is as it was before the run.
inline constexpr std::string_view tally_not_written = "Could not write QUENDRIX.DAT";
inline constexpr std::string_view screen_not_written = "Could not write the ANSI file.";

}  // namespace quendrix::run::messages
