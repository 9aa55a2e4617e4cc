// The SYSOP.LOG scan: was a logon completed since the last run (the "Today"
// mark), and how often did the line drop after it ("Hung Up").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

struct log_scan {
  bool today = false;         // the "Today" mark was found
  std::uint64_t hangups = 0;  // "Hung Up" found after the mark
  std::int64_t end = 0;       // raw offset where the next scan resumes
  bool read_error = false;    // the scan ended on a failed read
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

}  // namespace quendrix::telegard
