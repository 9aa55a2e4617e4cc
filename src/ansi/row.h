// One caller's row in the list box, 114 bytes when every value fits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tally/caller.h"

namespace quendrix::ansi {

struct row_values {
  std::int16_t cnumber = 0;
  std::string_view lname;
  std::int16_t calls = 0;   // the caller's place in the day's calls
  char hang_up_mark = ' ';  // '*' when the caller hung up
  tally::caller_values did;
};

std::string caller_row(const row_values& row);

}  // namespace quendrix::ansi
