// Every change Quendrix makes on the disk goes through here: writes in
// place, new files, flushes, renames and removals, each in a directory
// opened once (platform/directory.h) and by a bare name. Nothing else in the
// program writes, renames or removes a file.
//
// The policy, once for every caller:
// - A file's bytes are flushed (its data and the size that reads them back)
//   before anything that names them or depends on them is written.
// - A rename, a removal or a new name that a later step depends on is
//   followed by a flush of its directory.
// - A directory flush that fails with EINVAL says the file system has no
//   way to flush a directory (some network and FUSE file systems): its
//   renames are as durable as it makes them, and that is no failure. Every
//   other failed flush fails its step, since what reached the disk is then
//   unknown: the caller takes it as a failure of the step it follows, and a
//   rename whose flush failed as a rename that may or may not have happened.
// - On Windows a rename is made with write-through, which returns once the
//   rename is on the disk; a directory has no flush of its own there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace quendrix::platform::durable {

// Every byte of `bytes` at `offset`; not flushed.
std::optional<failure> write_at(const file& f, std::int64_t offset, std::string_view bytes);
// The file's data, and the size that reads it back, on the disk.
std::optional<failure> flush(const file& f);
// The file cut to `size` bytes; not flushed.
std::optional<failure> cut(const file& f, std::int64_t size);

// The directory's entries on the disk, by the policy above.
std::optional<failure> flush(const directory& d);

// Whether a change of a directory's entries waits for the directory to reach
// the disk. A removal that a crash may undo is harmless where the step that
// finds the name again does the same to the same end; a caller that must
// tell a failed rename from a failed flush flushes by itself.
enum class then_flush : bool { no, yes };

// `from` put in the place of `to` in one step. A link at `to` is replaced
// itself; what it names is never touched.
std::optional<failure> rename(const directory& d, std::string_view from, std::string_view to, then_flush flush);
// Removes the entry (a link itself, never what it names; an empty
// directory); a name already gone is no failure.
std::optional<failure> remove(const directory& d, std::string_view name, then_flush flush);

// A name this run made, removed again (also should an interrupt end the
// run) unless it is kept: a first reset's tally, a new file.
class made_name {
 public:
  made_name() = default;
  made_name(directory d, std::string name);
  made_name(made_name&& other) noexcept;
  made_name& operator=(made_name&& other) noexcept;
  made_name(const made_name&) = delete;
  made_name& operator=(const made_name&) = delete;
  ~made_name();

  void keep();
  // Whether it was noted for removal on an interrupt: a run holds at most
  // tally::most_new_files_at_once such names, and one more is a name that
  // could be left behind, which its maker refuses.
  [[nodiscard]] bool is_noted() const { return noted_; }

 private:
  void drop();
  std::optional<directory> dir_;
  std::string name_;
  bool noted_ = false;
};

// The failure of making `shown` when its name could not be noted.
failure not_noted(const std::string& shown);

// A new, empty regular file `name` in `d`, for reading and writing, and its
// name, removed again unless kept; nothing when the name is taken already.
// Its name is on the disk before this returns, so that a change decided
// later always finds it.
struct created_file {
  file f;
  made_name name;
};
// Who may open a file Quendrix makes: everyone the creator's umask lets (a
// screen the board's other programs show), or its owner and group alone (a
// file no one else has any business with, whose lock anyone who may read it
// could hold).
enum class openers { everyone, owner_and_group };
result<std::optional<created_file>> create(const directory& d, std::string_view name, openers who);

// Takes away what others than the owner's group may do with a file of this
// process's own; a file of someone else's stays as it is.
std::optional<failure> close_to_others(const file& f);

// A whole new version of a file, written beside it under a name of its own,
// QDXnnnnn.TMP (platform/new_file_name.h). Removed again when it goes, and
// on an interrupt, unless it was handed over to the change that renames it.
class new_file {
 public:
  // In `d`. With `like`, the old version, open: the new one takes its
  // permission bits, owner and group (on Windows its attributes), or is not
  // made at all, so that the node that owned the old one can still write
  // the new.
  static result<new_file> create(const directory& d, const file* like);

  new_file(new_file&& other) noexcept;
  new_file& operator=(new_file&&) = delete;
  new_file(const new_file&) = delete;
  new_file& operator=(const new_file&) = delete;
  ~new_file();

  // Appends.
  std::optional<failure> write(std::string_view bytes);
  std::optional<failure> flush();
  // From here the change that names it renames it or removes it; it is no
  // longer removed when this goes, nor on an interrupt.
  void hand_over();

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const file& handle() const { return file_; }

 private:
  new_file(const directory& d, std::string name, file f);
  made_name made_;
  std::string name_;
  file file_;
};

// Whether a name has the shape of new_file's names, in any case.
bool is_new_file_name(std::string_view name);

// Waits, on Windows, while another program holds `name` open so that it
// cannot be renamed over (a DOS emulator sending the screen to a caller),
// and fails once it has waited as long as the file takes to send, or at
// once when it is read-only, which no rename replaces there; a POSIX host
// renames over a file held open.
std::optional<failure> wait_until_replaceable(const directory& d, std::string_view name);

// `bytes` in `d` under `name` in one step: written to `temp_name` (whatever
// stands there first removed), flushed, renamed over `name`, the rename
// flushed. Nothing is left under `temp_name` unless the process is killed
// meanwhile.
std::optional<failure> replace_whole(const directory& d, std::string_view name, std::string_view temp_name,
                                     std::string_view bytes);

// For the interrupt handler alone: removes every new_file still noted, with
// nothing but calls a signal handler may make.
void remove_noted_files_now() noexcept;

}  // namespace quendrix::platform::durable
