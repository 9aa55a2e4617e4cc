// The bytes of the callers screen: code-page-437 graphics, the ECMA-48
// sequences, the three credit texts and the runs and borders made of them.
// Every piece of the screen is built from these.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quendrix::ansi {

using namespace std::string_view_literals;

// Line breaks are written as they land on disk for a DOS text file.
inline constexpr auto crlf = "\r\n"sv;
inline constexpr auto tab = "\t"sv;

// ECMA-48 sequences. The screen uses exactly these.
inline constexpr auto erase_display = "\x1b[2J"sv;            // clear the caller's screen
inline constexpr auto skip_two = "\x1b[2C"sv;                 // move two columns right without writing
inline constexpr auto frame_blue = "\x1b[0;1;36;44m"sv;       // bright cyan on blue: list box and rows
inline constexpr auto board_yellow = "\x1b[0;1;33;44m"sv;     // bright yellow on blue: board line, placeholder
inline constexpr auto title_magenta = "\x1b[0;1;36;45m"sv;    // bright cyan on magenta: title
inline constexpr auto shadow_black = "\x1b[0;30;44m"sv;       // black on blue: title shadow
inline constexpr auto heading_green = "\x1b[0;1;32;44m"sv;    // bright green on blue: column headings
inline constexpr auto divider_magenta = "\x1b[0;1;35;44m"sv;  // bright magenta on blue: divider
inline constexpr auto credit_frame = "\x1b[0;1;32;40m"sv;     // bright green on black: credit box frame
inline constexpr auto credit_red = "\x1b[0;1;32;41m"sv;       // bright green on red: credit bar
inline constexpr auto credit_cyan = "\x1b[0;1;36;41m"sv;      // bright cyan on red: credit bar's middle
inline constexpr auto normal = "\x1b[0;37;40m"sv;             // white on black: normal text
inline constexpr auto row_end_cyan = "\x1b[0;1;36;40m"sv;     // bright cyan on black: after a caller row
inline constexpr auto totals_yellow = "\x1b[0;33;40m"sv;      // yellow on black: totals line

// Code page 437.
inline constexpr char top_left = '\xD6';
inline constexpr char top_right = '\xB7';
inline constexpr char bottom_left = '\xD3';
inline constexpr char bottom_right = '\xBD';
inline constexpr char side = '\xBA';
inline constexpr char horizontal = '\xC4';
inline constexpr char lower_half = '\xDC';
inline constexpr char upper_half = '\xDF';
inline constexpr auto ramp_up = "\xB0\xB1\xB2\xDB"sv;    // light shade to full block
inline constexpr auto ramp_down = "\xDB\xB2\xB1\xB0"sv;  // full block to light shade

// The credit bar's three texts: 33, 18 and 15 bytes, a space at each end.
inline constexpr auto credit_notice = " Today's Callers - Quendrix v1.0 "sv;
inline constexpr auto credit_name = " Quendrix Project "sv;
inline constexpr auto credit_last = " Telegard v2.7 "sv;
static_assert(credit_notice.size() == 33 && credit_name.size() == 18 && credit_last.size() == 15);

inline constexpr auto title = " Quendrix v1.0 "sv;
inline constexpr auto placeholder = "You are the first Caller Today!"sv;

// Box content between its sides: columns 4 to 77.
inline constexpr std::size_t box_inner = 74;

// Runs of one byte, made when the program is compiled: spaces<80> is 80
// spaces, repeated<horizontal, 74> 74 horizontal lines.
template <char Byte, std::size_t Count>
struct run_of {
  static constexpr std::array<char, Count> bytes = [] {
    std::array<char, Count> run{};
    run.fill(Byte);
    return run;
  }();
};
template <char Byte, std::size_t Count>
inline constexpr std::string_view repeated{run_of<Byte, Count>::bytes.data(), Count};
template <std::size_t Count>
inline constexpr std::string_view spaces = repeated<' ', Count>;

// A box's top or bottom border: a corner, 74 horizontal lines, a corner.
template <char Left, char Right>
struct border_of {
  static constexpr std::array<char, box_inner + 2> bytes = [] {
    std::array<char, box_inner + 2> line{};
    line.fill(horizontal);
    line.front() = Left;
    line.back() = Right;
    return line;
  }();
};
inline constexpr std::string_view top_border{border_of<top_left, top_right>::bytes.data(), box_inner + 2};
inline constexpr std::string_view bottom_border{border_of<bottom_left, bottom_right>::bytes.data(), box_inner + 2};

}  // namespace quendrix::ansi
