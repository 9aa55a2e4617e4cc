/*
 * Locates the status file in the board's directory, reads one record's length of bytes from it and
 * turns them into the record. The lookup happens once, while opening and reading sit in a closure
 * that read_until_whole may call again. A failure at any stage comes back as a stop naming the
 * file by its full path.
 */
#include "run/status_step.h"

#include <string>

#include "run/messages.h"

namespace quendrix::run {

platform::result<board_file> find_status(const platform::directory& board) { return locate_in(board, "", status_name); }

step<status_read> read_board_status(const platform::directory& board, const rereads& r) {
  // Looked for in the current directory: its messages name that folder in
  // full, so that a run started in the wrong one says where it looked.
  const auto in_full = [&board](platform::failure why, std::string_view name) {
    why.host_path = board_file{std::string(name), board, std::string(name)}.real_host_path();
    return why;
  };
  auto where = find_status(board);
  if (!where) return cannot(messages::no_status, "cannot open", in_full(where.error(), status_name));
  const auto named_in_full = [&](const platform::failure& why) { return in_full(why, where->name); };
  std::optional<taken_on> became;
  // Opens the file afresh on each attempt instead of keeping one descriptor across them.
  const auto read_record = [&]() -> step<std::string> {
    auto status = open_as_its_owner(*where);
    if (!status) return cannot(messages::no_status, "cannot open", named_in_full(status.error()));
    // Copied only when set, so a later attempt that changed nothing does not wipe what an earlier
    // one reported.
    if (status->became) became = status->became;
    auto bytes = platform::read_at(status->file, 0, sizeof(telegard::systatrec));
    if (!bytes) return cannot(messages::no_status, "cannot read", named_in_full(where->failed(bytes.error())));
    return std::move(*bytes);
  };
  reread_count count;
  auto bytes = read_until_whole(read_record, sizeof(telegard::systatrec), r, count);
  if (!bytes) return bytes.error();
  // Still short after the rereads: record_from needs a full record's bytes.
  if (bytes->size() < sizeof(telegard::systatrec)) {
    return cannot(
        messages::no_status, "cannot use",
        named_in_full(where->failed(stayed_short(bytes->size(), sizeof(telegard::systatrec), "its record", count))));
  }
  return status_read{le::record_from<telegard::systatrec>(*bytes), became};
}

}  // namespace quendrix::run
