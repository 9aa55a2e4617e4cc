/*
 * Builds the callers screen as plain text, line by line with CR LF, for tests to compare with. A
 * screen is head(), then either one row() per caller and tail(), or the first-caller line of
 * fresh(); both forms end with the credit box. Framed lines are 78 columns wide, 74 of them
 * between the borders.
 */
#include "support/expected_plain.h"

#include <cstdio>

namespace quendrix::testing::expected::plain {

namespace {

std::string line(const std::string& text) { return text + "\r\n"; }
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string border() { return line("  +" + std::string(74, '-') + "+"); }

}  // namespace

std::string head(std::string_view board_text) {
  char board[128];
  // The precision is the view's length, since a string_view need not end in a null. Text is padded
  // to 70 columns; a longer one would push the right border out.
  std::snprintf(board, sizeof board, "  | %-70.*s   |", static_cast<int>(board_text.size()), board_text.data());
  return border() + line(board) + line("  |" + sp(74) + "|") +
         line("  |" + sp(29) + " Quendrix v1.0  " + sp(29) + "|") +
         line("  |  User User Name" + sp(23) + "Call# Hup Posts UL  UL-K  DL  DL-K |") +
         line("  |" + std::string(74, '-') + "|");
}

std::string row(const row_fields& r) {
  char text[256];
  // The field widths are minimums adding up to the 74 inner columns, so a name over 31 characters
  // shifts the border.
  std::snprintf(text, sizeof text, "  |  %4d %-31s   %2d   %c    %2d  %2d %5d  %2d %5d |", r.number, r.name.c_str(),
                r.calls, r.hup, r.posts, r.uploads, r.ulk, r.downloads, r.dlk);
  return line(text);
}

std::string credit_box() {
  return border() +
         line("  |" + std::string(credit_first) + "----" + std::string(credit_middle) + "----" +
              std::string(credit_last) + "|") +
         border();
}

std::string tail(const totals_fields& t) {
  char totals[256];
  std::snprintf(totals, sizeof totals, "    Totals -->  New Users: %2d   HangUps: %2d   Posts: %3d  %2d %5d  %2d %5d",
                t.newusers, t.hangups, t.posts, t.uploads, t.uk, t.downloads, t.dk);
  return border() + line(totals) + credit_box();
}

std::string fresh(std::string_view board_text) {
  return head(board_text) + line("  |" + sp(22) + "You are the first Caller Today!" + sp(21) + "|") + border() +
         credit_box();
}

// The totals are printed as given, not summed from `rows`.
std::string day(const std::vector<row_fields>& rows, const totals_fields& totals, std::string_view board_text) {
  std::string s = head(board_text);
  for (const row_fields& r : rows) s += plain::row(r);
  return s + plain::tail(totals);
}

}  // namespace quendrix::testing::expected::plain
