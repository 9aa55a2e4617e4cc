/*
 * Builds a status record from the day's counters and summarises its todayzlog part.
 */
#include "support/telegard_files.h"

namespace quendrix::testing {

std::string day_summary(const status_fields& day) { return writer::day_summary(writer::status_record(day).todayzlog); }

}  // namespace quendrix::testing
