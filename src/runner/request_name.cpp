/*
 * Sorts file names into requests, temporary outcomes and waiting notes, and derives a request's
 * companion names from its own. The kinds share an 8.3 base and differ only in the extension's
 * last letter, so changing that letter is enough to get from one to another. The deriving
 * functions do not check their argument: pass them a name that is_request_name accepts.
 */
#include "runner/request_name.h"

#include "ansi/text.h"
#include "platform/letters.h"

namespace quendrix::runner {

namespace {

// An 8.3 name (one to eight characters, a dot, the extension) whose
// extension is `ext` in any case.
bool has_8_3_base_and_extension(std::string_view name, std::string_view ext) {
  // For a three-letter extension this allows 5 to 12 characters, from A.QRQ to NODE1234.QRQ. It
  // also keeps the subtraction below from wrapping.
  if (name.size() < ext.size() + 2 || name.size() > ext.size() + 9) return false;
  const std::string_view base = name.substr(0, name.size() - ext.size() - 1);
  if (name[base.size()] != '.') return false;
  for (const char c : base)
    if (c == '.' || !is_dos_name_character(c)) return false;
  // Only the name's letters are raised, so `ext` must be given in capitals.
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (platform::in_capital(name[base.size() + 1 + i]) != ext[i]) return false;
  return true;
}

// The request's name with its extension's last letter `capital`, in the
// case of the request's own: NODE1.QRQ gives NODE1.QRS, node1.qrq node1.qrs.
std::string with_last_letter(std::string_view request_name, char capital) {
  std::string name(request_name);
  // The last letter alone decides the case: Node1.Qrq gives Node1.Qrs.
  name.back() = name.back() == 'q' ? static_cast<char>(capital - 'A' + 'a') : capital;
  return name;
}

}  // namespace

bool is_dos_name_character(char c) {
  // Made unsigned so that bytes from 128 up are not taken for negative and refused as control
  // characters.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32 || byte == 127) return false;
  return std::string_view(" \"*+,/:;<=>?[\\]|").find(c) == std::string_view::npos;
}

bool is_request_name(std::string_view name) { return has_8_3_base_and_extension(name, "QRQ"); }

// Catches names with the right extension but an unfit base, such as LONGNODE12.QRQ with its ten
// characters.
bool looks_like_a_request(std::string_view name) {
  if (name.size() < 4 || is_request_name(name)) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && platform::same_ignoring_case(ext.substr(1), "QRQ");
}

std::string shown_name(std::string_view name) { return ansi::printable(name); }

std::string outcome_name(std::string_view request_name) { return with_last_letter(request_name, 'S'); }

std::string outcome_temp_name(std::string_view request_name) { return with_last_letter(request_name, 'T'); }

bool is_outcome_temp_name(std::string_view name) { return has_8_3_base_and_extension(name, "QRT"); }

std::string waiting_note_name(std::string_view request_name) { return with_last_letter(request_name, 'W'); }

bool is_waiting_note_name(std::string_view name) { return has_8_3_base_and_extension(name, "QRW"); }

}  // namespace quendrix::runner
