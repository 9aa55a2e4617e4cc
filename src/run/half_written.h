// Files Telegard is writing. Telegard rewrites STATUS.DAT by cutting it to
// nothing and writing it again, and LASTON.DAT at every logon: a run that
// starts a moment early, or another node's run, can find either shorter
// than its record. Such a file is not data. Its rewrite takes Telegard
// milliseconds, so it is read again a few times over a second or two before
// the run gives up on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quendrix::run {

struct rereads {
  int times = 5;                                        // reads after the first
  std::chrono::milliseconds first_pause{50};            // and twice as long before each next one: 1.55 s in all
  std::function<void(std::chrono::milliseconds)> wait;  // how a pause is spent; empty: the run sleeps
};

struct reread_count {
  int reads = 0;
  std::chrono::milliseconds waited{0};
};

void pause_for(const rereads& r, std::chrono::milliseconds pause);

// Reads with `read` (a result of bytes, or of why they could not be read)
// until it gives at least `whole` bytes or the re-reads are used up, and
// returns the last read's result. A read that fails ends it at once: a
// disk's error is never taken for a file that is being written.
template <typename Read>
auto read_until_whole(Read&& read, std::size_t whole, const rereads& r, reread_count& count) {
  auto got = read();
  count = {1, std::chrono::milliseconds{0}};
  std::chrono::milliseconds pause = r.first_pause;
  for (int i = 0; i < r.times && got && got->size() < whole; ++i) {
    pause_for(r, pause);
    count.waited += pause;
    pause *= 2;
    got = read();
    ++count.reads;
  }
  return got;
}

// Why a file that stayed short is not used: "it holds 5000 bytes, less than
// the 5666 of STATUS.DAT's record, after 6 reads over 1.55 seconds".
std::string stayed_short(std::size_t size, std::size_t whole, std::string_view record, const reread_count& count);

}  // namespace quendrix::run
