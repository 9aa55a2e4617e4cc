// Telegard's files and the tally as the tests write them, with the writer
// the sample boards and the fuzzers' seeds share (tools/telegard_writer.h).
#pragma once

#include <cstdint>
#include <string>

#include "telegard_writer.h"

namespace quendrix::testing {

using writer::activity_line;
using writer::hung_up_line;
using writer::laston_record;
using writer::pascal;
using writer::status_dat;
using writer::status_fields;
using writer::tally_dat;
using writer::tally_fields;
using writer::tally_from;
using writer::tally_line;
using writer::tally_place;

inline std::string laston_record_named(const std::string& name, std::int16_t number) {
  return laston_record(pascal(name, 37), number);
}

using writer::caller_line;
using writer::dat;
using writer::logon_started;

// What Telegard adds to the end of a day's SYSOP.LOG when a new day starts,
// for a day whose counters are `day`'s, and how it begins the next day's.
std::string day_summary(const status_fields& day);
using writer::day_heading;

}  // namespace quendrix::testing
