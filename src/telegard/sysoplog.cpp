#include "telegard/sysoplog.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "tally/crc32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quendrix::telegard {

namespace {

constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t ctrl_z = 26;

constexpr std::string_view today_mark = "Today";
constexpr std::string_view hang_up_mark = "Hung Up";

// The vector search reads up to this many bytes past the end of a block's
// data; they are never taken as data.
constexpr std::size_t search_overread = 16;

// The scan one character of DOS text at a time, as
// tests/support/reference_scan.cpp runs it. Looking for "Today" until it is found, then counting "Hung Up".
// Only an examined character can open a window; a window that does not match
// is dropped whole, and so is the character after every window, so that the
// next examined character is the one after that.
class scan_state {
 public:
  [[nodiscard]] bool today() const { return today_; }
  [[nodiscard]] std::uint64_t hangups() const { return hangups_; }
  [[nodiscard]] std::string_view mark() const { return today_ ? hang_up_mark : today_mark; }
  // The next character will be examined: no window open, nothing to drop.
  [[nodiscard]] bool idle() const { return matched_ == 0 && dropping_ == 0; }

  // True when `ch` ends the "Today" mark.
  bool take(std::uint8_t ch) {
    if (dropping_ > 0) {
      --dropping_;
      return false;
    }
    const std::string_view text = mark();
    if (matched_ == 0) {
      if (ch == static_cast<std::uint8_t>(text[0])) matched_ = 1;
      return false;
    }
    if (ch != static_cast<std::uint8_t>(text[matched_])) {
      // The rest of the window and the character after it.
      dropping_ = text.size() - matched_;
      matched_ = 0;
      return false;
    }
    if (++matched_ < text.size()) return false;
    matched_ = 0;
    dropping_ = 1;
    return found();
  }

  // A whole window matched the mark; the caller drops the character after
  // it. True when it was the "Today" mark.
  bool found() {
    if (today_) {
      ++hangups_;
      return false;
    }
    today_ = true;
    return true;
  }

 private:
  bool today_ = false;
  std::uint64_t hangups_ = 0;
  std::size_t matched_ = 0;   // characters of the open window that matched
  std::size_t dropping_ = 0;  // characters still to drop unexamined
};

// How many of the log's bytes before the block in hand a reader keeps in
// front of it: enough for the longest mark line and its line feed, and for
// the longest place and its anchor.
constexpr std::size_t history_room = longest_place + place_anchor_length;
static_assert(history_room >= longest_mark_line + 1);

// The log's raw bytes one block at a time, from the start position to the end
// of the data, which stays ended once found. In front of the block in hand
// it keeps the last bytes of the blocks before it, as many as history()
// says, while the "Today" mark's line may still be needed (so that it can
// be taken whole wherever the blocks break it) or while a place is looked
// for (which may lie across blocks).
class block_reader {
 public:
  block_reader(log_source& source, std::int64_t start, bool finding)
      : source_(source),
        buffer_(history_room + sysoplog_block_size + search_overread),
        scan_start_(start),
        block_start_(start),
        finding_(finding) {}

  [[nodiscard]] const std::uint8_t* data() const { return buffer_.data() + history_room; }
  [[nodiscard]] std::size_t limit() const { return limit_; }
  // How many bytes before data() are the log's bytes before the block.
  [[nodiscard]] std::size_t history() const { return history_; }
  // Raw offset of the block's first byte.
  [[nodiscard]] std::int64_t block_start() const { return block_start_; }

  // The next block; false at the end of the data.
  bool refill() {
    if (ended_) return false;
    if (finding_ || !mark_line_taken_) {
      keep_history();
    } else {
      history_ = 0;
    }
    block_start_ += static_cast<std::int64_t>(limit_);
    limit_ = 0;
    const std::ptrdiff_t got = source_.read(std::span(buffer_).subspan(history_room, sysoplog_block_size));
    if (got <= 0) {
      failed_ = got < 0;
      ended_ = true;
      return false;
    }
    limit_ = static_cast<std::size_t>(got);
    return true;
  }

  // A Ctrl-Z at `pos` of this block: the data ends there, and no more is read.
  void end_at(std::size_t pos) {
    limit_ = pos;
    ended_ = true;
  }

  // The scan starts over at `pos` of this block, as if it had begun there.
  void start_over_at(std::size_t pos) {
    scan_start_ = block_start_ + static_cast<std::int64_t>(pos);
    mark_line_taken_ = false;
    mark_line_.reset();
  }

  [[nodiscard]] bool failed() const { return failed_; }
  // Raw offset of the end of the data: the Ctrl-Z, the end of the file or
  // the first byte a failed read did not deliver.
  [[nodiscard]] std::int64_t end_offset() const { return block_start_ + static_cast<std::int64_t>(limit_); }

  // The "Today" mark ends right before `end` of this block: its line, from
  // its start up to the mark, CRs dropped; nothing when longer than a
  // caller line.
  void take_mark_line(std::size_t end) {
    mark_line_taken_ = true;
    const std::int64_t since_start = block_start_ - scan_start_ + static_cast<std::int64_t>(end);
    const std::uint8_t* const at = data() + end;  // the line's bytes lie before it
    std::size_t n = 0;                            // the line's bytes up to `end`
    for (; static_cast<std::int64_t>(n) < since_start && at[-1 - static_cast<std::ptrdiff_t>(n)] != line_feed; ++n)
      if (n == longest_mark_line) return;
    std::string line;
    for (std::size_t i = n; i > 0; --i) {
      const std::uint8_t byte = at[-static_cast<std::ptrdiff_t>(i)];
      if (byte != carriage_return) line += static_cast<char>(byte);
    }
    line.resize(line.size() - today_mark.size());
    mark_line_ = std::move(line);
  }
  [[nodiscard]] std::optional<std::string> mark_line() const { return mark_line_; }

 private:
  // The block in hand's last bytes go behind those kept so far, of which
  // the last `history_room` stay, right in front of where the next block
  // goes.
  void keep_history() {
    const std::size_t kept = std::min(history_room, history_ + limit_);
    std::memmove(buffer_.data() + history_room - kept, data() + limit_ - kept, kept);
    history_ = kept;
  }

  log_source& source_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t scan_start_;
  std::int64_t block_start_;
  bool finding_;
  std::size_t limit_ = 0;
  std::size_t history_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool mark_line_taken_ = false;
  std::optional<std::string> mark_line_;
};

// Whether any of the word's eight bytes is `byte`, in any byte order.
bool has_byte(std::uint64_t word, std::uint8_t byte) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const std::uint64_t x = word ^ (ones * byte);
  return ((x - ones) & ~x & highs) != 0;
}

// Where a mark may start: its first letter followed by its second or by a
// CR (which drops out); and every Ctrl-Z, which ends the data. Any other
// first letter opens a window that fails at its second character.
//
// A search finds the first such q in [from, to) (reading data[q + 1] too),
// or gives `to`.
class portable_search {
 public:
  portable_search(std::uint8_t first, std::uint8_t second) : first_(first), second_(second) {}

  [[nodiscard]] std::size_t find(const std::uint8_t* data, std::size_t from, std::size_t to) const {
    std::size_t q = from;
    // Eight places a turn (reading nine bytes): first only for the first
    // letter and Ctrl-Z, then for the places where a mark may start.
    for (; to - q >= 8; q += 8) {
      std::uint64_t here = 0;
      std::memcpy(&here, data + q, sizeof here);
      if (!has_byte(here, first_) && !has_byte(here, ctrl_z)) continue;
      std::uint64_t after = 0;
      std::memcpy(&after, data + q + 1, sizeof after);
      const std::uint64_t hits =
          (equal_bytes(here, first_) & (equal_bytes(after, second_) | equal_bytes(after, carriage_return))) |
          equal_bytes(here, ctrl_z);
      if (hits == 0) continue;
      for (std::size_t i = q; i < q + 8; ++i)
        if (may_start(data, i)) return i;
    }
    for (; q < to; ++q)
      if (may_start(data, q)) return q;
    return to;
  }

 private:
  [[nodiscard]] bool may_start(const std::uint8_t* data, std::size_t q) const {
    return data[q] == ctrl_z || (data[q] == first_ && (data[q + 1] == second_ || data[q + 1] == carriage_return));
  }

  // The top bit of each byte of the word that is `byte`, and no other bit:
  // (x & 0x7F) + 0x7F never carries out of its byte.
  static std::uint64_t equal_bytes(std::uint64_t word, std::uint8_t byte) {
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = word ^ (0x0101010101010101 * byte);
    return ~(((x & lows) + lows) | x | lows);
  }

  std::uint8_t first_;
  std::uint8_t second_;
};

#if defined(__SSE2__)
// The same, sixteen places per compare; reads up to `search_overread` bytes
// past `to`, and ignores what it finds there.
class vector_search {
 public:
  vector_search(std::uint8_t first, std::uint8_t second)
      : firsts_(_mm_set1_epi8(static_cast<char>(first))),
        seconds_(_mm_set1_epi8(static_cast<char>(second))),
        crs_(_mm_set1_epi8(static_cast<char>(carriage_return))),
        ctrl_zs_(_mm_set1_epi8(static_cast<char>(ctrl_z))) {}

  [[nodiscard]] std::size_t find(const std::uint8_t* data, std::size_t from, std::size_t to) const {
    std::size_t q = from;
    // Four vectors a turn: first only for the first letter and Ctrl-Z, which
    // most turns lack, then for the places where a mark may start.
    for (; to - q >= 64; q += 64) {
      const __m128i any = _mm_or_si128(_mm_or_si128(letters(data + q), letters(data + q + 16)),
                                       _mm_or_si128(letters(data + q + 32), letters(data + q + 48)));
      if (_mm_movemask_epi8(any) == 0) continue;
      const std::uint64_t bits = mask(hits(data + q)) | mask(hits(data + q + 16)) << 16 |
                                 mask(hits(data + q + 32)) << 32 | mask(hits(data + q + 48)) << 48;
      if (bits != 0) return q + static_cast<std::size_t>(std::countr_zero(bits));
    }
    for (; q < to; q += 16) {
      std::uint64_t bits = mask(hits(data + q));
      if (to - q < 16) bits &= (std::uint64_t{1} << (to - q)) - 1;
      if (bits != 0) return q + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return to;
  }

 private:
  // A set byte for each of the sixteen bytes from `at` that is the first
  // letter or a Ctrl-Z.
  [[nodiscard]] __m128i letters(const std::uint8_t* at) const {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_or_si128(_mm_cmpeq_epi8(here, firsts_), _mm_cmpeq_epi8(here, ctrl_zs_));
  }

  // A set byte for each of the sixteen places from `at` where a mark may start.
  [[nodiscard]] __m128i hits(const std::uint8_t* at) const {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i next_fits = _mm_or_si128(_mm_cmpeq_epi8(after, seconds_), _mm_cmpeq_epi8(after, crs_));
    return _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(here, firsts_), next_fits), _mm_cmpeq_epi8(here, ctrl_zs_));
  }

  static std::uint64_t mask(__m128i hits) { return static_cast<std::uint16_t>(_mm_movemask_epi8(hits)); }

  __m128i firsts_, seconds_, crs_, ctrl_zs_;
};
#else
using vector_search = portable_search;
#endif

// Whether `byte` stops a run of bytes that lets the scan settle: the mark's
// first letter opens a window, a CR shifts the characters against the bytes
// and a Ctrl-Z ends the data.
bool stops_resync(std::uint8_t byte, std::uint8_t first) {
  return byte == first || byte == carriage_return || byte == ctrl_z;
}

// The last place in [from, to] where the scan is idle whatever happened
// before, given that it is idle at `from` and that no mark may start in
// [from, to): one that follows `length` bytes that are none of those. They are that many
// characters in a row that open no window, and any window opened before them
// has ended, its dropped character included. Without such a place, `from`.
std::size_t resync_byte_by_byte(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint8_t first,
                                std::size_t length) {
  std::size_t clean = 0;
  for (std::size_t i = to; i > from; --i) {
    if (stops_resync(data[i - 1], first)) {
      clean = 0;
    } else if (++clean == length) {
      return i - 1 + length;
    }
  }
  return from;
}

template <std::size_t length>
std::size_t resync(const std::uint8_t* data, std::size_t from, std::size_t to, std::uint8_t first) {
  static_assert(length <= 8);
  // Eight such bytes right before `to`, as in most text: `to` itself.
  if (to - from >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data + to - 8, sizeof word);
    if (!has_byte(word, first) && !has_byte(word, carriage_return) && !has_byte(word, ctrl_z)) return to;
  }
  return resync_byte_by_byte(data, from, to, first, length);
}

// Bytes [from, to) one at a time: CRs drop out, a Ctrl-Z ends the data.
// Returns where it stopped.
std::size_t step_through(block_reader& log, scan_state& state, std::size_t from, std::size_t to) {
  const std::uint8_t* data = log.data();
  for (std::size_t i = from; i < to; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == carriage_return) continue;
    if (byte == ctrl_z) {
      log.end_at(i);
      return i;
    }
    if (state.take(byte)) log.take_mark_line(i + 1);
  }
  return to;
}

enum class window { matches, fails, byte_by_byte };

// The window of an examined first letter at `q`: settled at once when it and
// its dropped character lie in the block with no CR or Ctrl-Z among them.
template <const std::string_view& text>
window settle(const std::uint8_t* data, std::size_t limit, std::size_t q) {
  constexpr std::size_t length = text.size();
  static_assert(length + 1 <= 8);
  if (limit - q < length + 1) return window::byte_by_byte;
  std::uint64_t word = 0;
  std::memcpy(&word, data + q, length + 1);
  if (has_byte(word, carriage_return) || has_byte(word, ctrl_z)) return window::byte_by_byte;
  return std::memcmp(data + q, text.data(), length) == 0 ? window::matches : window::fails;
}

// Skims the block from `pos`, where the scan is idle, for `text`; returns
// where it stopped: at the end of the block, at a window it must take byte by
// byte, after the "Today" mark, or at the end of the data.
template <class search, const std::string_view& text>
std::size_t skim(block_reader& log, scan_state& state, std::size_t pos) {
  constexpr std::size_t length = text.size();
  constexpr auto first = static_cast<std::uint8_t>(text[0]);
  const search finder(first, static_cast<std::uint8_t>(text[1]));
  const std::uint8_t* data = log.data();
  const std::size_t limit = log.limit();
  const std::size_t last = limit - 1;  // its next byte is in the next block
  while (pos < limit) {
    const std::size_t q = finder.find(data, pos, last);
    if (q == last) {
      // Nothing can start before the block's last byte; the end of the block
      // goes byte by byte so that a window open there carries on.
      return step_through(log, state, resync<length>(data, pos, limit, first), limit);
    }
    const std::size_t from = resync<length>(data, pos, q, first);
    if (from != q || data[q] != first) return step_through(log, state, from, q + 1);
    const window w = settle<text>(data, limit, q);
    if (w == window::byte_by_byte) return step_through(log, state, q, q + 1);
    pos = q + length + 1;
    if (w == window::matches) {
      state.found();
      if constexpr (text == today_mark) {
        log.take_mark_line(q + length);
        return pos;  // from here on it looks for "Hung Up"
      }
    }
  }
  return pos;
}

// Where the bytes `first` and `second` stand one after the other, sixteen
// places to a compare, or eight in plain C++ (mark_search::portable): the
// first such q in [from, to) (reading data[q + 1] too), or `to`. The vector
// search reads up to `search_overread` bytes past `to`, and ignores what it
// finds there.
class portable_pair_search {
 public:
  portable_pair_search(std::uint8_t first, std::uint8_t second) : first_(first), second_(second) {}

  [[nodiscard]] std::size_t find(const std::uint8_t* data, std::size_t from, std::size_t to) const {
    std::size_t q = from;
    for (; to - q >= 8; q += 8) {
      std::uint64_t here = 0;
      std::memcpy(&here, data + q, sizeof here);
      if (!has_byte(here, first_)) continue;
      for (std::size_t i = q; i < q + 8; ++i)
        if (data[i] == first_ && data[i + 1] == second_) return i;
    }
    for (; q < to; ++q)
      if (data[q] == first_ && data[q + 1] == second_) return q;
    return to;
  }

 private:
  std::uint8_t first_;
  std::uint8_t second_;
};

#if defined(__SSE2__)
class vector_pair_search {
 public:
  vector_pair_search(std::uint8_t first, std::uint8_t second)
      : firsts_(_mm_set1_epi8(static_cast<char>(first))), seconds_(_mm_set1_epi8(static_cast<char>(second))) {}

  [[nodiscard]] std::size_t find(const std::uint8_t* data, std::size_t from, std::size_t to) const {
    std::size_t q = from;
    // Four vectors a turn, looked at one by one only when one holds the
    // pair, as most turns' do not.
    for (; to - q >= 64; q += 64) {
      const __m128i h0 = hits(data + q);
      const __m128i h1 = hits(data + q + 16);
      const __m128i h2 = hits(data + q + 32);
      const __m128i h3 = hits(data + q + 48);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3))) == 0) continue;
      const std::uint64_t bits = mask(h0) | mask(h1) << 16 | mask(h2) << 32 | mask(h3) << 48;
      return q + static_cast<std::size_t>(std::countr_zero(bits));
    }
    for (; q < to; q += 16) {
      std::uint64_t bits = mask(hits(data + q));
      if (to - q < 16) bits &= (std::uint64_t{1} << (to - q)) - 1;
      if (bits != 0) return q + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return to;
  }

 private:
  // A set byte for each of the sixteen places from `at` where the pair
  // stands.
  [[nodiscard]] __m128i hits(const std::uint8_t* at) const {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(here, firsts_), _mm_cmpeq_epi8(after, seconds_));
  }
  static std::uint64_t mask(__m128i hits) { return static_cast<std::uint16_t>(_mm_movemask_epi8(hits)); }

  __m128i firsts_, seconds_;
};
#else
using vector_pair_search = portable_pair_search;
#endif

// Looks for a place in one block after another, the window's table made
// once for the place's size.
class place_finder {
 public:
  explicit place_finder(const place_test& place) : place_(place), window_(place.size) {}

  // Where, of the places that end in the block in hand (the bytes before it
  // that the reader keeps included), the last one ends, no Ctrl-Z before
  // it: an offset in (0, limit] of the block, or nothing.
  template <class search>
  std::optional<std::size_t> last_place_in(const block_reader& log) {
    const place_test& place = place_;
    if (place.size > longest_place || place.anchor_at + place_anchor_length > place.size) return std::nullopt;
    const std::uint8_t* const data = log.data();
    const auto size = static_cast<std::ptrdiff_t>(place.size);
    const auto anchor_at = static_cast<std::ptrdiff_t>(place.anchor_at);
    const auto history = static_cast<std::ptrdiff_t>(log.history());
    // A place ends at e, in [first_end, last_end] of the block, and begins
    // at e - size, which is no earlier than the bytes kept before the
    // block.
    const std::ptrdiff_t first_end = std::max<std::ptrdiff_t>(1, size - history);
    const auto last_end = static_cast<std::ptrdiff_t>(log.limit());
    if (first_end > last_end) return std::nullopt;
    // The anchors' first bytes, in offsets from `base`, which lies at the
    // first one that can be.
    const std::uint8_t* const base = data + (first_end - size + anchor_at);
    const auto count = static_cast<std::size_t>(last_end - first_end + 1);
    const search finder(place.start[0], place.start[1]);
    ends_.clear();
    std::ptrdiff_t last = 0;  // where the place of the anchor before ends; 0: none yet
    bool slid = false;        // whether `state` is of the window that ends there
    std::uint32_t state = 0;
    for (std::size_t q = finder.find(base, 0, count); q < count; q = finder.find(base, q + 1, count)) {
      if (base[q + 2] != place.start[2] || base[q + 3] != place.start[3]) continue;
      const std::ptrdiff_t e = first_end + static_cast<std::ptrdiff_t>(q);
      const bool near = last != 0 && e - last < size;
      // Near the anchor before, the window slides on from there, a step for
      // each byte between them. Else it is taken afresh, a step for each of
      // its bytes: far from the one before (as most anchors in a log's text
      // are) only once the anchor's 8 bytes are asked for and are there, as
      // that costs less; near one that had no window, once after each such
      // far one. So a block costs at most two steps a byte, and one ask of
      // 8 bytes for each place's size of it, however many anchors it holds.
      if (near && slid) {
        for (std::ptrdiff_t k = last; k < e; ++k) state = window_.slide(state, data[k - size], data[k]);
      } else if (near || place.is_anchor(base + q)) {
        state = window_.state_of(data + e - size);
        slid = true;
      } else {
        slid = false;
      }
      last = e;
      if (slid && tally::crc32_window::value(state) == place.crc) ends_.push_back(static_cast<std::uint32_t>(e));
    }
    // The last first: where the CRC-32 is the place's, the place is there
    // (but for bytes written to match it), so a block asks once however
    // often the place repeats. A Ctrl-Z before it ends the data there: only
    // a place that ends by then is in it. It is looked for only once a
    // place is found, which most blocks hold none of.
    std::optional<std::uint32_t> data_end;
    for (auto e = ends_.rbegin(); e != ends_.rend(); ++e) {
      if (data_end && *e > *data_end) continue;
      const std::uint8_t* const start = data + static_cast<std::ptrdiff_t>(*e) - size;
      if (!place.is_anchor(start + anchor_at) || !place.is_place(start)) continue;
      if (!data_end) {
        const void* ctrl_z_at = std::memchr(data, ctrl_z, *e);
        if (ctrl_z_at != nullptr) {
          data_end = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(ctrl_z_at) - data);
          if (*e > *data_end) continue;
        }
      }
      return *e;
    }
    return std::nullopt;
  }

 private:
  const place_test& place_;
  tally::crc32_window window_;
  // The ends, in the block in hand, of the places whose CRC-32 is the
  // place's: at most a block's bytes of them.
  std::vector<std::uint32_t> ends_;
};

template <class search, class pair_search>
log_scan scan_with(log_source& source, std::int64_t start, const place_test* place) {
  block_reader log(source, start, place != nullptr);
  std::optional<place_finder> finder;
  if (place != nullptr) finder.emplace(*place);
  scan_state state;
  std::optional<std::int64_t> place_end;
  std::size_t pos = 0;
  for (;;) {
    if (pos >= log.limit()) {
      if (!log.refill()) break;
      pos = 0;
      // The figures start over where the last place found so far ends.
      if (finder) {
        if (const auto end = finder->template last_place_in<pair_search>(log)) {
          state = scan_state{};
          log.start_over_at(*end);
          pos = *end;
          place_end = log.block_start() + static_cast<std::int64_t>(*end);
        }
      }
    } else if (!state.idle()) {
      // A window open across a block boundary, or at a CR: byte by byte.
      pos = step_through(log, state, pos, pos + 1);
    } else if (state.today()) {
      pos = skim<search, hang_up_mark>(log, state, pos);
    } else {
      pos = skim<search, today_mark>(log, state, pos);
    }
  }

  log_scan result;
  result.today = state.today();
  result.hangups = state.hangups();
  result.end = log.end_offset();
  result.read_error = log.failed();
  result.mark_line = log.mark_line();
  result.place_end = place_end;
  return result;
}

}  // namespace

log_scan scan_sysoplog(log_source& source, std::int64_t start, mark_search search) {
  if (search == mark_search::vector) return scan_with<vector_search, vector_pair_search>(source, start, nullptr);
  return scan_with<portable_search, portable_pair_search>(source, start, nullptr);
}

log_scan scan_sysoplog_finding(log_source& source, const place_test& place, mark_search search) {
  if (search == mark_search::vector) return scan_with<vector_search, vector_pair_search>(source, 0, &place);
  return scan_with<portable_search, portable_pair_search>(source, 0, &place);
}

scan_start where_to_start(std::int64_t loc, std::int64_t log_size) {
  if (loc <= 0) return {0, false};
  if (loc > log_size) return {0, true};
  return {loc, false};
}

}  // namespace quendrix::telegard
