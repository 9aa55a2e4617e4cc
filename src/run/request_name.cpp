/*
 * Recognises the runner's file names by their form alone and turns a request's name into its
 * outcome's; no file is looked at.
 */
#include "run/request_name.h"

namespace quendrix::run {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'Z'); }

// An 8.3 name (one to eight characters, a dot, the extension) whose
// extension is `ext` in any case.
bool has_8_3_base_and_extension(std::string_view name, std::string_view ext) {
  // With a three-letter extension this allows 5 to 12 characters, and it keeps the subtraction
  // below from wrapping on a short name.
  if (name.size() < ext.size() + 2 || name.size() > ext.size() + 9) return false;
  const std::string_view base = name.substr(0, name.size() - ext.size() - 1);
  if (name[base.size()] != '.') return false;
  if (base.find_first_of(". \t/\\") != std::string_view::npos) return false;
  // Only the name's side is folded, so `ext` must be given in capitals.
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (upper(name[base.size() + 1 + i]) != ext[i]) return false;
  return true;
}

}  // namespace

bool is_request_name(std::string_view name) { return has_8_3_base_and_extension(name, "QRQ"); }

std::string outcome_name(std::string_view request_name) {
  std::string name(request_name);
  // The last letter's case decides alone; the name must not be empty.
  name.back() = name.back() == 'q' ? 's' : 'S';
  return name;
}

bool is_outcome_leftover(std::string_view name) {
  constexpr std::size_t suffix = 7;  // ".XXXXXX"
  if (name.size() <= suffix) return false;
  // NODE1.QRS.a1B2c3 has 16 characters: the first 9 are the outcome's name.
  const std::string_view outcome = name.substr(0, name.size() - suffix);
  if (!has_8_3_base_and_extension(outcome, "QRS") || name[outcome.size()] != '.') return false;
  for (const char c : name.substr(outcome.size() + 1))
    if (!is_alnum(c)) return false;
  return true;
}

}  // namespace quendrix::run
