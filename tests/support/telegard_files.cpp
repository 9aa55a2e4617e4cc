#include "support/telegard_files.h"

#include <algorithm>
#include <stdexcept>

namespace quendrix::testing {

namespace {

void put(std::string& b, std::size_t at, const std::string& field) { b.replace(at, field.size(), field); }

void put16(std::string& b, std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  b[at] = static_cast<char>(u & 0xFF);
  b[at + 1] = static_cast<char>(u >> 8);
}

void put32(std::string& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int16_t get16(const std::string& b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

std::int32_t get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::string pascal(const std::string& text, std::size_t size) {
  if (text.size() > size - 1) throw std::logic_error("text longer than its field");
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string status_dat(const status_fields& f) {
  std::string b(5666, '\0');
  put(b, 0, f.gfilepath);
  put(b, 80, f.afilepath);
  put(b, 240, f.trappath);
  put(b, 560, f.bbsname);
  put(b, 641, f.bbsphone);
  // todayzlog at 5417
  put(b, 5417, pascal(f.date, 9));
  put16(b, 5417 + 21, f.calls);
  put16(b, 5417 + 23, f.newusers);
  put16(b, 5417 + 25, f.pubpost);
  put16(b, 5417 + 33, f.uploads);
  put16(b, 5417 + 35, f.downloads);
  put32(b, 5417 + 37, f.uk);
  put32(b, 5417 + 41, f.dk);
  return b;
}

std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum) {
  std::string b(74, '\0');
  put32(b, 0, callernum);
  put(b, 4, name_field.substr(0, 37));
  put16(b, 41, number);
  put(b, 43, pascal("Anytown, ST", 31));
  return b;
}

std::string tally_dat(const tally_fields& t) {
  std::string b(29, '\0');
  put16(b, 0, t.downloads);
  put16(b, 2, t.uploads);
  put16(b, 4, t.dlk);
  put16(b, 6, t.ulk);
  put16(b, 8, t.hangups);
  put16(b, 10, t.calls);
  put16(b, 12, t.posts);
  put16(b, 14, t.newusers);
  put32(b, 16, t.loc);
  put(b, 20, pascal(t.date, 9));
  return b;
}

tally_fields tally_from(const std::string& bytes) {
  if (bytes.size() != 29 && bytes.size() != 20)
    throw std::runtime_error("tally file is " + std::to_string(bytes.size()) + " bytes");
  std::string date;
  if (bytes.size() == 29) date = bytes.substr(21, std::min<std::size_t>(static_cast<std::uint8_t>(bytes[20]), 8));
  return tally_fields{get16(bytes, 0),  get16(bytes, 2),  get16(bytes, 4),  get16(bytes, 6), get16(bytes, 8),
                      get16(bytes, 10), get16(bytes, 12), get16(bytes, 14), get32(bytes, 16), date};
}

std::string logon_line(const std::string& name, int today_count) {
  return std::string("\x03\x03") + "1042" + "\x03\x04" + " -- " + std::string("\x03\x00", 2) + name + "\x03\x04" +
         " -- " + "\x03\x03" + "Today " + std::to_string(today_count) + "\r\n";
}

}  // namespace quendrix::testing
