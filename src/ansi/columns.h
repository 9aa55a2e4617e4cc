// The screen's head, with the column headings, and a caller's row, each
// described once, piece by piece, as the screen's ends are
// (ansi/screen_ends.h): the screen's bytes, the plain copy's text and the
// reading of a screen's rows back into their fields all come from these
// lists. A row's fields stand under the headings, in the same columns in
// the screen and in the plain copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "ansi/bytes.h"
#include "ansi/pieces.h"

namespace quendrix::ansi {

// What the head shows: the board line (name, blank, phone).
struct head_line {
  std::string_view board;
};

// What a caller's row shows, each field in its columns.
struct row_line {
  std::int16_t cnumber = 0;
  std::string_view lname;    // with " <new>" for a new user
  std::int16_t calls = 0;    // the caller's place in the day's calls
  std::string_view hang_up;  // "*" when the caller hung up, else " "
  std::int16_t posts = 0;
  std::int16_t uploads = 0;
  std::int16_t ulk = 0;
  std::int16_t downloads = 0;
  std::int16_t dlk = 0;
};

// Laid out a screen line to a line of source, as the bytes follow on screen.
// clang-format off

// A fresh screen's first seven lines; every screen of a day begins so.
inline constexpr auto head_pieces = pieces_of<head_line>(
    // 1: erase, then the list box's top border
    screen_only<head_line>(crlf), screen_only<head_line>(erase_display), skip_two, frame_blue, top_border,
    // 2: board line
    crlf, skip_two, frame_blue, side, ' ', board_yellow, text_field(&head_line::board, 70), ' ', frame_blue,
    spaces<2>, side,
    // 3: empty line
    crlf, skip_two, frame_blue, side, spaces<box_inner>, side,
    // 4: title, its colour sent before the skip; the shadow's corner a blank in the plain copy
    crlf, frame_blue, skip_two, side, spaces<29>, title_magenta, credit_of<head_line>(title), shadow_black,
    lower_half, frame_blue, spaces<29>, side,
    // 5: the title's shadow, left out of the plain copy; two TABs skip columns 59 to 72
    screen_only<head_line>(crlf), screen_only<head_line>(skip_two), screen_only<head_line>(frame_blue),
    screen_only<head_line>(side), screen_only<head_line>(spaces<30>), screen_only<head_line>(shadow_black),
    screen_only<head_line>(repeated<upper_half, 15>), screen_only<head_line>(frame_blue),
    screen_only<head_line>(spaces<10>), screen_only<head_line>(tab), screen_only<head_line>(tab),
    screen_only<head_line>(spaces<5>), screen_only<head_line>(side),
    // 6: column headings
    crlf, skip_two, frame_blue, side, heading_green, spaces<2>, "User User Name", spaces<23>,
    "Call# Hup Posts UL", spaces<2>, "UL-K", spaces<2>, "DL", spaces<2>, "DL-K", ' ', frame_blue, side,
    // 7: divider; its left side takes the colour in force
    crlf, skip_two, side, divider_magenta, repeated<horizontal, box_inner>, frame_blue, side);

// One caller's row in the list box, 114 bytes when every value fits. The
// plain copy shows the user number without the "#" in front of it.
inline constexpr auto row_pieces = pieces_of<row_line>(
    side, frame_blue, ' ', plain_as<row_line>("#", " "),
    number(&row_line::cnumber, 4), ' ',                    // under "User"
    text_field(&row_line::lname, 31), spaces<3>,           // under "User Name"
    number(&row_line::calls, 2), spaces<3>,                // under "Call#"
    fixed_field(&row_line::hang_up, 1), spaces<4>,         // under "Hup"
    number(&row_line::posts, 2), spaces<2>,                // under "Posts"
    number(&row_line::uploads, 2), ' ',                    // under "UL"
    number(&row_line::ulk, 5), spaces<2>,                  // under "UL-K"
    number(&row_line::downloads, 2), ' ',                  // under "DL"
    number(&row_line::dlk, 5), ' ',                        // under "DL-K"
    frame_blue, side, row_end_cyan, screen_only<row_line>(spaces<2>));  // right side; 79 and 80 on black

// clang-format on

inline constexpr std::size_t row_size = 114;
static_assert(size_of(row_pieces, totals_as::usual) == row_size);

}  // namespace quendrix::ansi
