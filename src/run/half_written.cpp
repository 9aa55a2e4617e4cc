/*
 * Waits between reads of a record and words the message for one that stayed too short.
 */
#include "run/half_written.h"

#include <thread>

namespace quendrix::run {

namespace {

// "1.55": seconds, and as many of the milliseconds as are not 0 (one at
// least).
std::string seconds_of(std::chrono::milliseconds t) {
  const auto ms = t.count();
  // Adding 1000 keeps the leading zeros: 1050 ms gives 1000 + 50, "1050", then "050" and "05", so
  // "1.05".
  std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  return std::to_string(ms / 1000) + "." + fraction;
}

}  // namespace

void pause_for(const rereads& r, std::chrono::milliseconds pause) {
  // A wait supplied in r replaces the sleep altogether; with none set, the calling thread sleeps.
  if (r.wait) {
    r.wait(pause);
  } else {
    std::this_thread::sleep_for(pause);
  }
}

std::string stayed_short(std::size_t size, std::size_t whole, std::string_view record, const reread_count& count) {
  return "it holds " + std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", less than the " +
         std::to_string(whole) + " of " + std::string(record) + ", after " + std::to_string(count.reads) +
         (count.reads == 1 ? " read" : " reads") + " over " + seconds_of(count.waited) +
         " seconds (is Telegard writing it?)";
}

}  // namespace quendrix::run
