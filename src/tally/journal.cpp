/*
 * Turns a change into a journal's bytes and back. Both directions walk the fields in the same
 * order, so a field added to one must be added to the other at the same point. Reading checks the
 * length and the CRC-32 first, then takes fields off the front and gives up at the first one
 * missing.
 */
#include "tally/journal.h"

#include <cstring>

#include "tally/change_files.h"
#include "tally/crc32.h"

namespace quendrix::tally {

namespace {

constexpr std::string_view mark = "QJNL";
constexpr std::uint8_t exact_size_flag = 1;

template <typename Record>
void put(std::string& out, const Record& r) {
  const auto b = le::bytes_of(r);
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

void put_text(std::string& out, std::string_view text) {
  // A text of 65,536 bytes or more would wrap its length here, but it also takes the journal past
  // longest_journal, so journal_bytes returns nothing.
  put(out, le::u16(static_cast<std::uint16_t>(text.size())));
  out += text;
}

// Takes bytes off the front of a journal, failing once anything is missing.
class reader {
 public:
  explicit reader(std::string_view bytes) : rest_(bytes) {}

  std::optional<std::string_view> take(std::size_t n) {
    if (rest_.size() < n) return std::nullopt;
    const std::string_view front = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return front;
  }
  template <typename Record>
  std::optional<Record> take_record() {
    const auto b = take(sizeof(Record));
    if (!b) return std::nullopt;
    return le::record_from<Record>(*b);
  }
  std::optional<std::string> take_text() {
    const auto n = take_record<le::u16>();
    if (!n) return std::nullopt;
    const auto text = take(n->value());
    if (!text) return std::nullopt;
    // Copied, since the view points into the caller's bytes and the change may outlive them.
    return std::string(*text);
  }
  [[nodiscard]] bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string journal_name_for(std::string_view screen_name) { return with_extension(screen_name, journal_extension); }

std::string yesterday_name_for(std::string_view screen_name) {
  return change_file_name(change_file::yesterday, screen_name);
}

std::optional<std::string> journal_bytes(const change& c) {
  journal_head head{};
  std::memcpy(head.mark.data(), mark.data(), mark.size());
  head.version = journal_version;
  head.flags = c.exact_size ? exact_size_flag : 0;
  head.files = static_cast<std::uint8_t>(c.files.size());
  std::string out;
  put(out, head);
  for (const std::string* text : {&c.tally_identity, &c.tally_before, &c.tally}) put_text(out, *text);
  for (const renamed_file& f : c.files) {
    // With a new name of 12 bytes and NAME.ANS as the target, an entry takes 12 + 2 + 12 + 2 + 8 =
    // 36 bytes.
    put(out, journal_file{le::u64(f.size), le::u32(f.crc)});
    put_text(out, f.from);
    put_text(out, f.to);
  }
  // The sum is taken before its own four bytes are appended, so it covers the head and all that
  // follows it.
  put(out, le::u32(crc32_of(out)));
  if (out.size() > longest_journal) return std::nullopt;
  return out;
}

std::optional<change> change_from_journal(std::string_view bytes) {
  // The lower bound also keeps the subtraction below from wrapping.
  if (bytes.size() < sizeof(le::u32) || bytes.size() > longest_journal) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof(le::u32));
  if (le::record_from<le::u32>(bytes.substr(body.size())).value() != crc32_of(body)) return std::nullopt;

  reader r(body);
  const auto head = r.take_record<journal_head>();
  if (!head || std::memcmp(head->mark.data(), mark.data(), mark.size()) != 0 ||
      head->version < oldest_journal_version || head->version > journal_version || head->files == 0 ||
      head->files > most_change_files(head->version) || head->reserved != 0 || (head->flags & ~exact_size_flag) != 0)
    return std::nullopt;
  change c;
  c.version = head->version;
  c.exact_size = (head->flags & exact_size_flag) != 0;
  for (std::string* text : {&c.tally_identity, &c.tally_before, &c.tally}) {
    auto t = r.take_text();
    if (!t) return std::nullopt;
    *text = std::move(*t);
  }
  for (std::uint8_t i = 0; i < head->files; ++i) {
    const auto fixed = r.take_record<journal_file>();
    auto from = r.take_text();
    auto to = r.take_text();
    // Checked together: after a failed take the later ones may read from the wrong spot, but the
    // whole change is dropped.
    if (!fixed || !from || !to) return std::nullopt;
    c.files.push_back(renamed_file{std::move(*from), std::move(*to), fixed->size.value(), fixed->crc.value()});
  }
  // Bytes left over mean the count and lengths don't describe this body, even though its CRC-32
  // matched.
  if (!r.empty()) return std::nullopt;
  return c;
}

}  // namespace quendrix::tally
