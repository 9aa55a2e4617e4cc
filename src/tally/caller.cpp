/*
 * Works out what a call changed and whose call it was, from records the callers pass in; no state
 * is kept between calls.
 */
#include "tally/caller.h"

namespace quendrix::tally {

namespace {

std::int16_t gain(std::int16_t today, std::int16_t before) {
  if (today <= before) return 0;
  // The subtraction is done unsigned and cut to 16 bits, so a wide gap wraps: 30000 after -30000
  // gives -5536.
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(today) - static_cast<std::uint16_t>(before)));
}

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

caller_values differences(const telegard::today_stats& today, const quendrixdat& tally) {
  return caller_values{
      .posts = gain(today.pubpost, tally.posts),
      .uploads = gain(today.uploads, tally.uploads),
      .ulk = gain(today.uk, tally.ulk),
      .downloads = gain(today.downloads, tally.downloads),
      .dlk = gain(today.dk, tally.dlk),
  };
}

bool is_new_user(const telegard::today_stats& today, const quendrixdat& tally) {
  return today.newusers > tally.newusers;
}

call_caller caller_of_call(const laston_caller& laston, const std::optional<telegard::logged_caller>& logged) {
  // An equal caller number still counts as local: with LASTON.DAT at call 100, another user logged
  // at 100 is taken, one at 99 is not.
  if (!logged || logged->number == laston.who.cnumber || logged->callernum < laston.callernum)
    return {laston.who, false};
  return {caller{logged->number, logged->name}, true};
}

// An empty argument still counts as given: the name becomes empty, the number 0.
void apply_local(caller& c, std::optional<std::string_view> number, std::optional<std::string_view> name) {
  if (name) c.lname = std::string(name->substr(0, longest_logon_name));
  if (number) c.cnumber = atoi16(*number);
}

std::int16_t atoi16(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Unsigned, because signed overflow would be undefined; here long input just wraps.
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10U + static_cast<std::uint32_t>(text[i] - '0');
  if (negative) value = 0U - value;
  // "65537" gives 1, "40000" gives -25536, and text without digits 0.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFU));
}

}  // namespace quendrix::tally
