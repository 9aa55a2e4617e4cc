// Everything the run shows on the local console, each screen in the order of
// its operations. Standard output carries the BELs and line-break runs.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/standard_output.h"

namespace quendrix::console {

// The three banner lines; first thing in every run.
void banner(console& con);

// The usage box of a run without arguments.
void usage_box(console& con, standard_output& out);

// Argument errors.
void too_many_parameters(console& con, standard_output& out);
void unrecognized_parameter(console& con, standard_output& out, std::string_view upper_cased);

// The status line on row 5.
void status_resetting(console& con);
void status_processing(console& con);

// The log scan's outcome. Each hang-up rings the bell and writes its message
// over the last one; the screen after one message is the screen after many,
// so the message is written once for all `times` bells.
void hung_up(console& con, standard_output& out, std::uint64_t times);
void did_not_hang_up(console& con);
void clear_small_window(console& con);
void failed_logon(console& con, standard_output& out);

// The row of dots that ends the reset and normal runs.
void closing_sweep(console& con, standard_output& out);

}  // namespace quendrix::console
