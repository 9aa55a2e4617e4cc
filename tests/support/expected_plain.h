// The plain copy's bytes (NAME.MSG) as the tests expect them, line by
// line, independently of the program's writer: the same board line,
// headings, rows, totals and credit line as the screen's
// (support/expected_screen.h), in 7-bit ASCII lines that end CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/expected_screen.h"

namespace quendrix::testing::expected::plain {

// The head: the box's top, the board line, a blank line, the title, the
// headings and the divider.
std::string head(std::string_view board_text = test_board_line);

// A caller's line, when it fits in 79 columns.
std::string row(const row_fields& r);

// The bottom of the list box, the totals and the credit box.
std::string tail(const totals_fields& t);

// A fresh screen's plain copy: the head, the placeholder line, the bottom
// of the list box and the credit box.
std::string fresh(std::string_view board_text = test_board_line);

// A day's: the head, each caller's line, the tail.
std::string day(const std::vector<row_fields>& rows, const totals_fields& totals = {},
                std::string_view board_text = test_board_line);

// The credit box as this version writes it.
std::string credit_box();

}  // namespace quendrix::testing::expected::plain
