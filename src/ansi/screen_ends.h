// The two ends a callers screen can have, each described once, piece by
// piece: the tail after rows and a fresh screen's end. The writer writes
// them from these lists and the next-row finder recognises them from the
// same lists; in a credit field it takes any text of the field's width, so a
// screen whose credit box a sysop reworded in the same widths is recognised
// as a callers screen too.
#pragma once

#include "ansi/bytes.h"
#include "ansi/pieces.h"
#include "ansi/tail.h"

namespace quendrix::ansi {

// The credit bar between the credit box's sides, the same on a fresh screen
// and in every tail: red fields, shade ramps, and the frame colour again
// before the right side.
inline constexpr auto credit_bar_pieces =
    pieces(credit_red, credit(credit_notice), ramp_up, credit_cyan, credit(credit_name), credit_red, ramp_down,
           credit(credit_last), credit_frame, side);

// Laid out a screen line to a line of source, as the bytes follow on screen.
// The tail's lines fill the screen's 80 columns and wrap; the plain copy
// breaks them where the screen wraps, and leaves out the blanks at their
// ends.
// clang-format off

// The credit box after the day's totals, to the screen's end; the plain
// copy ends with it, whether the screen has rows or not.
inline constexpr auto credit_box_after_rows = pieces(
    // T3: the credit box's top border
    plain_as(spaces<2>, "\r\n  "), top_border, screen_only(spaces<2>),
    // T4: the credit bar
    credit_frame, plain_as(spaces<2>, "\r\n  "), side, credit_bar_pieces, screen_only(spaces<2>),
    // T5: the credit box's bottom border
    plain_as(spaces<2>, "\r\n  "), bottom_border, screen_only(spaces<2>),
    // T6: a blank line, then normal colours; the plain copy's last line end
    plain_as(spaces<80>, "\r\n"), normal,
    // T7: trailing spaces
    screen_only(spaces<41>));

// What follows the last caller row. Its first 14 bytes finish the row's
// screen line; the next row starts at the bottom border's corner.
inline constexpr auto tail_pieces = pieces(
    // T1: the list box's bottom border
    plain_as(spaces<2>, "\r\n  "), frame_blue, next_row_here, bottom_border, totals_yellow, screen_only(spaces<2>),
    // T2: the day's totals, the counts under the rows' columns
    plain_as(spaces<4>, "\r\n    "), "Totals -->", spaces<2>, "New Users:", ' ', total(&day_totals::newusers, 2),
    spaces<3>, "HangUps:", ' ', total(&day_totals::hangups, 2),
    spaces<3>, "Posts:", ' ', total(&day_totals::posts, 3), spaces<2>,
    total(&day_totals::uploads, 2), ' ', total(&day_totals::uk, 5), spaces<2>,
    total(&day_totals::downloads, 2), ' ', total(&day_totals::dk, 5), screen_only(spaces<4>), credit_frame,
    // T3 to T7
    credit_box_after_rows);

// A fresh screen from the placeholder line to its end. The first caller row
// replaces the placeholder line from its left side on.
inline constexpr auto fresh_end_pieces = pieces(
    // 8: the placeholder line; its left side takes the colour in force
    crlf, skip_two, next_row_here, side, spaces<22>, board_yellow, placeholder, spaces<21>, frame_blue, side,
    // 9: the list box's bottom border
    crlf, skip_two, frame_blue, bottom_border,
    // 10: the credit box's top border
    crlf, skip_two, credit_frame, top_border,
    // 11: colour back to normal
    normal,
    // 12: the credit bar
    crlf, skip_two, credit_frame, side, credit_bar_pieces,
    // 13: the credit box's bottom border
    crlf, skip_two, bottom_border,
    // 14: trailing spaces, wrapping onto the next line
    crlf, screen_only(spaces<87>));

// clang-format on

// Every run rewinds the same distance from the end of the file to the next
// row's place, in a fresh screen and after rows alike, as long as every total
// fits its field.
inline constexpr std::size_t rewind_distance = 611;
static_assert(size_of(tail_pieces, totals_as::usual) == 625);
static_assert(lead_in_of(tail_pieces) == tail_lead_in);
static_assert(size_of(tail_pieces, totals_as::usual) - lead_in_of(tail_pieces) == rewind_distance);
static_assert(size_of(fresh_end_pieces, totals_as::usual) - lead_in_of(fresh_end_pieces) == rewind_distance);

}  // namespace quendrix::ansi
