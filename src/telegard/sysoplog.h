// The SYSOP.LOG scan: was a logon completed since the last run (the "Today"
// mark), and how often did the line drop after it ("Hung Up").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quendrix::telegard {

// The scan reads the log in blocks of this size, so memory does not grow with
// the log.
inline constexpr std::size_t sysoplog_block_size = 64 * 1024;

// Raw bytes of the log from the position the scan starts at.
class log_source {
 public:
  virtual ~log_source() = default;
  // Fills up to `buffer.size()` bytes; returns how many, 0 at the end of the
  // file, or a negative number when the read failed.
  virtual std::ptrdiff_t read(std::span<std::uint8_t> buffer) = 0;
};

// The longest line the scan keeps of the "Today" mark's: raw bytes from the
// line's start to the mark's end. Telegard's caller line has at most 76 up
// to there (colour codes, a caller number of ten digits, a name of 36, a user
// number of five); a longer line is not one of its caller lines, and a log
// of any lines is scanned in the same memory.
inline constexpr std::size_t longest_mark_line = 128;

struct log_scan {
  bool today = false;         // the "Today" mark was found
  std::uint64_t hangups = 0;  // "Hung Up" found after the mark
  std::int64_t end = 0;       // raw offset where the next scan resumes
  bool read_error = false;    // the scan ended on a failed read
  // The mark's line in front of the mark, CRs dropped: from the byte after
  // the last line feed before it, or from where the scan started. Nothing
  // without the mark, or when the line up to the mark's end is longer than
  // `longest_mark_line`.
  std::optional<std::string> mark_line;
  // A scan that looked for a place (scan_sysoplog_finding): where the last
  // one found ends, which is where the figures above start; nothing when
  // the place is not in the log's data, and the figures are the whole log's.
  std::optional<std::int64_t> place_end;
};

// The longest place a scan can look for, and how many of its bytes anchor
// the search (tally/log_place.h keeps places of these sizes).
inline constexpr std::size_t longest_place = 256;
inline constexpr std::size_t place_anchor_length = 8;

// A place in the log a scan looks for (tally/log_place.h is the one a run
// keeps): `size` bytes, at most `longest_place`, whose CRC-32 is `crc`, of
// which the `place_anchor_length` from `anchor_at` start with the four bytes
// `start`. Only where those four are does the scan take the CRC-32 of the
// bytes that end there, sliding it from the last such place when that is
// near, so that a log of nothing but anchors costs a byte's step a byte.
// Of a block's places whose CRC-32 is `crc`, the last is asked whether the
// anchor's bytes and the place's are there, and the one before it only
// when it is not.
class place_test {
 public:
  place_test(std::size_t size, std::uint32_t crc, std::size_t anchor_at, const std::array<std::uint8_t, 4>& start)
      : size(size), crc(crc), anchor_at(anchor_at), start(start) {}
  virtual ~place_test() = default;
  place_test(const place_test&) = delete;
  place_test& operator=(const place_test&) = delete;

  // The anchor's 8 bytes, from `anchor`.
  [[nodiscard]] virtual bool is_anchor(const std::uint8_t* anchor) const = 0;
  // The place's `size` bytes, from `start`.
  [[nodiscard]] virtual bool is_place(const std::uint8_t* start) const = 0;

  const std::size_t size;
  const std::uint32_t crc;
  const std::size_t anchor_at;
  const std::array<std::uint8_t, 4> start;
};

// How the scan finds, in a block, the next place where a mark could start:
// sixteen bytes at a time with SSE2 compares, or eight at a time in plain
// C++ for machines without them. Both give the same scan.
enum class mark_search { vector, portable };

// Whether `mark_search::vector` is built in; without it, asking for it gives
// the portable search.
#if defined(__SSE2__)
inline constexpr bool vector_mark_search_built = true;
#else
inline constexpr bool vector_mark_search_built = false;
#endif

// Scans from raw offset `start` (where `source` stands) to the end of the
// log's data: the end of the file, or its first Ctrl-Z. The log is DOS text:
// carriage returns never reach the scan, but every offset counts them.
//
// A read error ends the scan like the end of the data; the resume position is
// then the first byte that could not be read, so the next run tries again
// from there and nothing before it is scanned twice.
log_scan scan_sysoplog(log_source& source, std::int64_t start, mark_search search = mark_search::vector);

// The same over the whole log (`source` stands at its first byte), in the
// same pass looking for `place` in the log's data: the figures are those of
// a scan from where the last place found ends, or of the whole log when it
// is not there. One pass, so that a log in which the place is not found
// costs little more than its scan.
log_scan scan_sysoplog_finding(log_source& source, const place_test& place, mark_search search = mark_search::vector);

// Where the scan starts when all the tally keeps is a position (a tally of
// an older version, which kept no place): the position the last one stopped
// at, or the log's first byte when the log is shorter than that. Telegard
// starts a new SYSOP.LOG at each new day (and a sysop may too); a log that
// has not grown back past the old position is that new one. A negative
// position (a damaged tally) cannot be reached either: the scan starts at
// the log's first byte.
struct scan_start {
  std::int64_t at = 0;
  bool log_started_anew = false;  // shorter than the position
};
scan_start where_to_start(std::int64_t loc, std::int64_t log_size);

}  // namespace quendrix::telegard
