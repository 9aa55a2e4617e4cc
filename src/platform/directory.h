// One of the board's directories, opened once per run: the board's own,
// the data directory, the log directory, the ANSI directory and the
// directory a linked screen really lies in. Every file Quendrix opens there
// is named by a bare name relative to this handle, so a name is looked up
// where the file is, once, and a directory renamed or replaced by its path
// meanwhile changes nothing: the run stays in the directory it opened.
// What changes a directory's entries is platform/durable.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"

namespace quendrix::platform {

// What a name in a directory is, looked at without following a link.
enum class entry_kind { missing, regular, directory, link, other };

// How a name that is a symbolic link is opened.
enum class links {
  // Telegard's own files: a board may keep them anywhere behind a link,
  // and they are only ever read.
  follow,
  // Quendrix's own files and the runner's requests: a link is not a plain
  // file, so one planted in their place is never followed.
  refuse,
};

class directory {
 public:
  // The directory at `host_path`, relative to the current directory; links
  // on the way are followed now, once.
  static result<directory> open(const std::string& host_path);
  // A directory named relative to this one (or absolutely), as a link's
  // target names it.
  [[nodiscard]] result<directory> open_below(std::string_view relative) const;

  // The path it was opened by, and a name in it, for messages.
  [[nodiscard]] const std::string& path() const;
  [[nodiscard]] std::string path_of(std::string_view name) const;

  // The entry `name` names as it is on disk, as DOS finds names whatever
  // their case: `name` itself when it exists so, else in small letters,
  // else in capitals, else the first entry in byte order that matches it
  // ignoring case; nothing when none does. Only the last reads the whole
  // directory.
  [[nodiscard]] result<std::optional<std::string>> find(std::string_view name) const;

  [[nodiscard]] result<entry_kind> kind_of(std::string_view name) const;
  // Every name in the directory, but "." and "..".
  [[nodiscard]] result<std::vector<std::string>> names() const;
  // What a link names, as its text says.
  [[nodiscard]] result<std::string> link_target(std::string_view name) const;

  // An existing regular file, for reading, or for reading and writing.
  // Anything else (a directory, a FIFO, a device, a socket, and with
  // links::refuse a link) is refused with a reason that says what it is,
  // and opening never waits: a FIFO without a writer is refused at once.
  [[nodiscard]] result<file> open_for_reading(std::string_view name, links how) const;
  [[nodiscard]] result<file> open_for_update(std::string_view name, links how) const;

  // Whether `name` still names the file `f` is open on.
  [[nodiscard]] result<bool> still_names(std::string_view name, const file& f) const;

  // The directory's own path with every link resolved, as the host tells
  // it now; the path it was opened by when that cannot be told.
  [[nodiscard]] std::string real_path() const;

  // Whether this handle and the directory now at `host_path` are one.
  [[nodiscard]] bool is_at(const std::string& host_path) const;

  [[nodiscard]] native_file native() const;

  struct state;  // the host's own

 private:
  explicit directory(std::shared_ptr<const state> s) : state_(std::move(s)) {}
  // Copies share the one handle, which closes when the last goes.
  std::shared_ptr<const state> state_;
};

}  // namespace quendrix::platform
