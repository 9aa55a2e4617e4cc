#include "telegard/sysoplog.h"

#include <array>
#include <cstring>
#include <vector>

namespace quendrix::telegard {

namespace {

constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t ctrl_z = 26;
// A read that finds no more data leaves the low byte of EOF in the character.
constexpr std::uint8_t end_of_file_char = 0xFF;

constexpr std::array<std::uint8_t, 5> tday{'T', 'o', 'd', 'a', 'y'};
constexpr std::array<std::uint8_t, 7> hungstr{'H', 'u', 'n', 'g', ' ', 'U', 'p'};

// The log as the scan sees it: one character at a time, CRs dropped, ending
// at the first Ctrl-Z or the end of the file, and staying ended. Blocks are
// read whole and skipped through with memchr where the scan only looks for
// the first letter of a window.
class dos_text_reader {
 public:
  dos_text_reader(log_source& source, std::int64_t start)
      : source_(source), buffer_(sysoplog_block_size), block_start_(start) {}

  // The next character into `ch`; at the end, 0xFF and false.
  bool read(std::uint8_t& ch) {
    for (;;) {
      while (pos_ < limit_) {
        const std::uint8_t byte = buffer_[pos_++];
        if (byte != carriage_return) {
          ch = byte;
          return true;
        }
      }
      if (!refill()) {
        ch = end_of_file_char;
        return false;
      }
    }
  }

  // Reads until `wanted` is read (true, `ch` holds it) or the data ends
  // (false, `ch` is 0xFF). The same as calling read() until either happens.
  bool read_until(std::uint8_t wanted, std::uint8_t& ch) {
    for (;;) {
      const auto* from = buffer_.data() + pos_;
      if (const void* hit = std::memchr(from, wanted, limit_ - pos_)) {
        pos_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer_.data()) + 1;
        ch = wanted;
        return true;
      }
      pos_ = limit_;
      if (!refill()) {
        ch = end_of_file_char;
        return false;
      }
    }
  }

  [[nodiscard]] bool at_end() const { return ended_; }
  [[nodiscard]] bool failed() const { return failed_; }
  // Raw offset of the end of the data: the Ctrl-Z, the end of the file or
  // the first byte a failed read did not deliver.
  [[nodiscard]] std::int64_t end_offset() const { return block_start_ + static_cast<std::int64_t>(limit_); }

 private:
  bool refill() {
    if (ended_) return false;
    if (saw_ctrl_z_) return end();
    block_start_ += static_cast<std::int64_t>(limit_);
    pos_ = limit_ = 0;
    std::ptrdiff_t got = source_.read(buffer_);
    if (got < 0) {
      failed_ = true;
      return end();
    }
    if (got == 0) return end();
    limit_ = static_cast<std::size_t>(got);
    if (const void* z = std::memchr(buffer_.data(), ctrl_z, limit_)) {
      limit_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - buffer_.data());
      saw_ctrl_z_ = true;
    }
    return true;
  }

  bool end() {
    ended_ = true;
    return false;
  }

  log_source& source_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t block_start_;
  std::size_t pos_ = 0;
  std::size_t limit_ = 0;
  bool saw_ctrl_z_ = false;
  bool ended_ = false;
  bool failed_ = false;
};

// Stores the examined character and the ones after it into `window`,
// reading once per character with no end test: past the end the window takes
// 0xFF. Afterwards `ch` holds the character that follows the window.
template <std::size_t N>
bool window_matches(dos_text_reader& log, std::uint8_t& ch, const std::array<std::uint8_t, N>& text) {
  std::array<std::uint8_t, N> window{};
  for (std::size_t x = 0; x < N; ++x) {
    window[x] = ch;
    log.read(ch);
  }
  return window == text;
}

}  // namespace

log_scan scan_sysoplog(log_source& source, std::int64_t start) {
  dos_text_reader log(source, start);
  log_scan result;
  std::uint8_t ch = 0;

  // Looking for the mark. A window that does not match is abandoned whole:
  // neither its characters nor the one after it can start a new window.
  while (!result.today) {
    if (!log.read_until('T', ch)) break;
    if (window_matches(log, ch, tday)) {
      log.read(ch);  // the character after "Today" is dropped unexamined
      result.today = true;
    }
  }

  // Counting hang-ups to the end of the data; a later "Today" changes nothing.
  if (result.today) {
    while (!log.at_end()) {
      if (ch != 'H') {
        log.read_until('H', ch);
        continue;
      }
      if (window_matches(log, ch, hungstr)) ++result.hangups;
      log.read(ch);  // the character after the window is dropped unexamined
    }
  }

  result.end = log.end_offset();
  result.read_error = log.failed();
  return result;
}

}  // namespace quendrix::telegard
