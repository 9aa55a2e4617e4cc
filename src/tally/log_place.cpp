#include "tally/log_place.h"

#include <algorithm>
#include <vector>

#include "tally/crc32.h"

namespace quendrix::tally {

namespace {

// Bytes that fill every log: a pair of them anchors nothing.
bool common(std::uint8_t b) { return b == ' ' || b == '\r' || b == '\n' || b == 3; }

bool digit(char c) { return c >= '0' && c <= '9'; }

// Where the anchor starts. A caller number is what tells one call's lines
// from another's, where the rest of a log repeats the same lines call after
// call: the anchor starts at the place's longest run of digits, the latest
// of the longest (its last caller line's number, most likely). Without a
// run of two, at the pair the place holds fewest times, of the fewest
// common bytes, the latest on a tie.
std::size_t anchor_in(std::string_view bytes) {
  const std::size_t last = bytes.size() - anchor_length;  // the latest start that fits
  std::size_t run_at = 0;
  std::size_t run_length = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (!digit(bytes[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < bytes.size() && digit(bytes[j])) ++j;
    if (j - i >= run_length) {
      run_at = i;
      run_length = j - i;
    }
    i = j;
  }
  if (run_length >= 2) return std::min(run_at, last);

  const auto pair_at = [&bytes](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) << 8 |
                                      static_cast<std::uint8_t>(bytes[i + 1]));
  };
  std::vector<std::uint16_t> pairs;
  for (std::size_t i = 0; i + 2 <= bytes.size(); ++i) pairs.push_back(pair_at(i));
  std::sort(pairs.begin(), pairs.end());
  std::size_t best = 0;
  std::size_t best_count = 0;
  int best_common = 0;
  for (std::size_t a = 0; a <= last; ++a) {
    const auto same = std::equal_range(pairs.begin(), pairs.end(), pair_at(a));
    const auto count = static_cast<std::size_t>(same.second - same.first);
    const int commons = (common(static_cast<std::uint8_t>(bytes[a])) ? 1 : 0) +
                        (common(static_cast<std::uint8_t>(bytes[a + 1])) ? 1 : 0);
    if (a == 0 || commons < best_common || (commons == best_common && count <= best_count)) {
      best = a;
      best_count = count;
      best_common = commons;
    }
  }
  return best;
}

}  // namespace

log_place place_at_end_of(std::string_view before) {
  const std::string_view bytes = before.substr(before.size() - std::min(before.size(), place_length));
  log_place p;
  p.size = static_cast<std::uint16_t>(bytes.size());
  p.crc = crc32_of(bytes);
  std::size_t line = 0;
  for (std::size_t i = bytes.size() - std::min<std::size_t>(bytes.size(), 1); i > 0 && line < place_lines; --i) {
    if (bytes[i - 1] != '\n') continue;
    p.lines[line].size = static_cast<std::uint16_t>(bytes.size() - i);
    p.lines[line].crc = crc32_of(bytes.substr(i));
    ++line;
  }
  if (!p.searchable()) return p;
  const std::size_t best = anchor_in(bytes);
  p.anchor_at = static_cast<std::uint8_t>(best);
  for (std::size_t i = 0; i < p.anchor_start.size(); ++i)
    p.anchor_start[i] = static_cast<std::uint8_t>(bytes[best + i]);
  p.anchor_crc = crc32_of(bytes.substr(best, anchor_length));
  return p;
}

bool is_place(const log_place& place, std::string_view bytes) {
  return bytes.size() == place.size && crc32_of(bytes) == place.crc;
}

bool is_anchor(const log_place& place, std::string_view bytes) {
  return bytes.size() == anchor_length && crc32_of(bytes) == place.anchor_crc;
}

std::optional<std::size_t> kept_lines_at_start(const log_place& place, std::string_view log_start) {
  for (std::size_t i = place_lines; i > 0; --i) {
    const place_line& l = place.lines[i - 1];
    if (l.size == 0 || l.size > log_start.size()) continue;
    if (crc32_of(log_start.substr(0, l.size)) == l.crc) return l.size;
  }
  // Cut by bytes rather than lines, the log begins with the rest of one of
  // the place's lines and goes on after its first line feed with the lines
  // after it. The place keeps no more of that line than its length, so a
  // first line no longer than it is taken for its rest.
  const std::size_t line_feed = log_start.find('\n');
  if (line_feed == std::string_view::npos) return std::nullopt;
  const std::size_t rest = line_feed + 1;
  for (std::size_t i = place_lines; i > 0; --i) {
    const place_line& l = place.lines[i - 1];
    if (l.size == 0 || rest + l.size > log_start.size()) continue;
    // The line before them: from the line start kept before theirs, or
    // within the place's bytes, before which the search finds it whole.
    const std::size_t before =
        i < place_lines && place.lines[i].size != 0 ? std::size_t{place.lines[i].size} : std::size_t{place.size};
    if (rest >= before - l.size) continue;
    if (crc32_of(log_start.substr(rest, l.size)) == l.crc) return rest + l.size;
  }
  return std::nullopt;
}

std::optional<log_place> kept_place(const quendrixdat& q, std::int64_t file_size) {
  if (file_size < static_cast<std::int64_t>(quendrixdat_size) || q.head_crc != head_crc_of(q)) return std::nullopt;
  log_place p;
  p.size = q.place_size;
  p.crc = q.place_crc;
  p.anchor_at = q.anchor_at;
  p.anchor_start = q.anchor_start;
  p.anchor_crc = q.anchor_crc;
  p.lines = q.lines;
  for (const place_line& l : p.lines)
    if (l.size >= p.size && l.size != 0) return std::nullopt;
  // A run keeps the 256 bytes before its position, or all there are: any
  // other place, or an anchor that reaches past it, is none a run kept.
  const std::int64_t loc = q.loc;
  if (loc < 0 || p.size != std::min<std::int64_t>(loc, place_length) ||
      (p.searchable() && p.anchor_at + anchor_length > p.size))
    return std::nullopt;
  return p;
}

void keep_place(quendrixdat& q, const log_place& place) {
  q.place_size = place.size;
  q.place_crc = place.crc;
  q.anchor_at = place.anchor_at;
  q.anchor_start = place.anchor_start;
  q.anchor_crc = place.anchor_crc;
  q.lines = place.lines;
}

}  // namespace quendrix::tally
