// The plain copy of a callers screen, NAME.MSG: the same board line, column
// heads, rows, totals and credit line, for callers whose terminals show no
// ANSI. Telegard shows a display file named without its extension as
// NAME.ANS to callers with ANSI graphics and as NAME.MSG to everyone else
// (callers without ANSI, and callers with Avatar).
//
// The plain copy is 7-bit ASCII in lines of at most 79 characters, each
// ending CR LF, with borders of "-", "|" and "+", and nothing that
// Telegard's display of a file takes as a code of its own: no control byte,
// no Ctrl-Z, no empty line, no line that starts with "&" (a security level
// check that eats 4 characters) or "`#[" (a boxed title), no "@" (a code
// with the character after it) and no "^" (a colour code with the
// character after it, dropped for plain callers). A name's "@", "^" and
// "&", like its control bytes and bytes from 128 up, show as "?".
//
// It is made from the screen's bytes alone, read in order in blocks of any
// size: each part of the screen (its head, each row, its end) is read
// against the piece list that writes it and shown as that list's plain
// rendering, so the plain copy matches the screen whoever wrote its rows.
// Bytes that are no part a Quendrix screen has (a head a sysop drew anew)
// are shown as plain text, colours dropped and lines as they fall.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrix::ansi {

inline constexpr std::size_t longest_plain_line = 79;

class plain_copy {
 public:
  // More of the screen's bytes; what of the plain copy they make is added
  // to `out`.
  void add(std::string_view screen_bytes, std::string& out);
  // The screen's end: the rest of the plain copy.
  void finish(std::string& out);

 private:
  void take(bool at_end, std::string& out);
  void fall_back(bool at_end, std::string& out);
  void put(std::string_view text, std::string& out);
  void end_line(std::string& out);

  bool head_read_ = false;
  std::string pending_;            // screen bytes not yet shown
  std::size_t at_ = 0;             // how many of them are done
  std::size_t read_again_at_ = 0;  // how many there are when a part that waited is read again
  std::string line_;               // the plain copy's line being made
};

// The plain copy of a whole screen.
std::string plain_copy_of(std::string_view screen);

// Whether a file's end is a plain copy's: it ends with the credit box, as
// only a plain copy ends. Its last plain_copy_end_size bytes tell.
bool is_plain_copy_end(std::string_view end);
extern const std::size_t plain_copy_end_size;

}  // namespace quendrix::ansi
