#include "runner/start.h"

#include <array>
#include <chrono>
#include <set>
#include <vector>

#include "ansi/next_row.h"
#include "platform/durable.h"
#include "platform/files.h"
#include "platform/privileges.h"
#include "run/board.h"
#include "run/own_names.h"
#include "run/status_step.h"
#include "runner/request_name.h"

namespace quendrix::runner {

namespace {

// How often a directory that is not there yet is looked for.
constexpr std::chrono::seconds look_again{1};
// As much of a file's end as tells whether it is a callers screen.
constexpr std::size_t screen_end = 64 * 1024;

struct board_directory {
  const char* what;  // "the data directory"
  std::string dos;   // as STATUS.DAT names it
};

// Where the sysop gives the runner its drive mappings, as each host starts
// it: the service's environment file on Linux, the scheduled task's batch
// file on Windows (README.TXT's RUNNER.BAT).
std::string where_the_runner_is_set([[maybe_unused]] const std::string& board_path) {
#ifdef _WIN32
  return "for the scheduled task: SET it in the task's batch file, RUNNER.BAT in README.TXT, then end the task and "
         "run it again";
#else
  return "for the service, in /etc/quendrix/" + systemd_path_name(board_path) +
         ".env, then systemctl restart the service";
#endif
}

std::string dos_or_current(const std::string& dos) { return dos.empty() ? std::string("(the board's own)") : dos; }

// The directories the runs use, each opened once it is there.
struct opened_directories {
  platform::directory data;
  platform::directory ansi;
};

// Whether the end of `name` in `dir` is a callers screen's.
bool is_callers_screen(const platform::directory& dir, const std::string& name) {
  auto f = dir.open_for_reading(name, platform::links::refuse);
  if (!f) return false;
  auto size = platform::size_of(*f);
  if (!size) return false;
  const std::int64_t from =
      *size > static_cast<std::int64_t>(screen_end) ? *size - static_cast<std::int64_t>(screen_end) : 0;
  auto end = platform::read_at(*f, from, screen_end);
  return end && ansi::next_row_offset(*end).has_value();
}

std::string chown_advice(const platform::owner& who, const std::string& path) {
  return "mend it with: chown " + std::to_string(who.uid) + ":" + std::to_string(who.gid) + " '" + path + "'";
}

// What mends a file or directory that `who` may not write: its owner's
// write permission when `who` owns it already, else the owner.
std::string write_advice(const platform::directory& dir, const std::string& name, const platform::owner& who,
                         const std::string& path) {
  auto theirs = platform::owner_of_entry(dir, name.empty() ? std::string_view(".") : std::string_view(name));
  if (theirs && theirs->uid == who.uid) return "mend it with: chmod u+w '" + path + "'";
  return chown_advice(who, path);
}

// What the runs write that the runner, as it now runs, could not: each with
// the chown or chmod that mends it.
std::vector<std::string> what_cannot_be_written(const platform::directory& board, const opened_directories& dirs,
                                                const platform::owner& who) {
  std::vector<std::string> problems;
  const auto cannot = [&](const std::string& what, const platform::directory& dir, const std::string& name) {
    const std::string path = dir.real_path() + (name.empty() ? "" : "/" + name);
    problems.push_back(what + " " + path + " cannot be written by " + who.described() + "; " +
                       write_advice(dir, name, who, path));
  };
  if (!platform::may_write(board, "")) cannot("the board's directory, where the answers go,", board, "");
  auto tally = dirs.data.find(std::string(run::tally_name));
  if (tally && *tally) {
    if (!platform::may_write(dirs.data, **tally)) cannot("the tally", dirs.data, **tally);
  } else if (!platform::may_write(dirs.data, "")) {
    cannot("the data directory, where the first reset makes the tally,", dirs.data, "");
  }
  if (!platform::may_write(dirs.ansi, "")) cannot("the ANSI directory, where new screens are made,", dirs.ansi, "");
  // A new screen keeps the old one's owner and group; one the runner cannot
  // give them would fail call after call.
  auto names = dirs.ansi.names();
  if (!names) return problems;
  for (const std::string& name : *names) {
    auto kind = dirs.ansi.kind_of(name);
    if (!kind || *kind != platform::entry_kind::regular) continue;
    if (!run::own_file_kind(name) && !is_callers_screen(dirs.ansi, name)) continue;
    auto f = dirs.ansi.open_for_reading(name, platform::links::refuse);
    if (!f) continue;
    auto theirs = platform::owner_of(*f);
    if (!theirs || platform::may_give(*theirs)) continue;
    const std::string path = dirs.ansi.real_path() + "/" + name;
    problems.push_back("the screen " + path + " belongs to " + theirs->described() +
                       ", and a new screen could not be given that owner by " + who.described() + "; " +
                       chown_advice(who, path));
  }
  return problems;
}

// While the runner waits for a directory, each node that asks is told what
// for: the node's window would otherwise say only that it waits for the
// runner, which is running. Each request gets its note once; the batch
// file shows it and removes it, and those still there when the wait ends
// are removed, being no longer true.
class waiting_notes {
 public:
  explicit waiting_notes(const platform::directory& board) : board_(board) {}
  waiting_notes(const waiting_notes&) = delete;
  waiting_notes& operator=(const waiting_notes&) = delete;
  ~waiting_notes() {
    for (const std::string& request : noted_)
      static_cast<void>(
          platform::durable::remove(board_, waiting_note_name(request), platform::durable::then_flush::no));
  }

  void tell(const std::string& what_for) {
    auto names = board_.names();
    if (!names) return;
    for (const std::string& name : *names) {
      if (!is_request_name(name) || noted_.count(name) != 0) continue;
      const std::string note = "quendrix --watch on the host waits for " + what_for +
                               ", which is not there yet; it answers " + name + " once it is\r\n";
      // Written whole beside it first, as an outcome is; tried again at the
      // next look when it cannot be.
      if (!platform::durable::replace_whole(board_, waiting_note_name(name), outcome_temp_name(name), note))
        noted_.insert(name);
    }
  }

 private:
  const platform::directory& board_;
  std::set<std::string> noted_;
};

}  // namespace

std::string systemd_path_name(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  if (parts.empty()) return "-";
  constexpr std::string_view hex = "0123456789abcdef";
  std::string name;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p > 0) name += '-';
    for (std::size_t i = 0; i < parts[p].size(); ++i) {
      const auto c = static_cast<unsigned char>(parts[p][i]);
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                         c == '_' || (c == '.' && !(p == 0 && i == 0));
      if (plain) {
        name += static_cast<char>(c);
      } else {
        name += "\\x";
        name += hex[c >> 4];
        name += hex[c & 15];
      }
    }
  }
  return name;
}

std::optional<int> prepare_to_answer(const platform::directory& board, const std::string& board_path,
                                     const platform::environment& env, const platform::stop_signal& stop,
                                     const log_line& log) {
  // Read as a run reads it, which gives root up before any request, and
  // before a byte of STATUS.DAT is read: it may lead anywhere.
  auto systat = run::read_board_status(board, {});
  if (!systat) {
    log("not started in " + board_path + ": " + systat.error().detail);
    return 1;
  }
  if (const auto& became = systat->became) {
    log("running as " + became->who.described() +
        (became->made_the_link ? ", who made the link STATUS.DAT" : ", the owner of STATUS.DAT"));
    if (became->groups == platform::groups_given::that_group_alone)
      log("uid " + std::to_string(became->who.uid) + " has no entry in /etc/passwd: the runner has gid " +
          std::to_string(became->who.gid) + " alone, and no other groups");
  }
  const run::board_paths paths = run::paths_of(systat->record);
  const std::array<board_directory, 3> wanted{{{"the data directory", paths.gfilepath},
                                               {"the ANSI directory", paths.afilepath},
                                               {"the log directory", paths.trappath}}};
  // Every drive letter mapped: a request would otherwise fail for good.
  // A mapping to a folder that does not exist is no mount still to come:
  // nothing is waited for, and each request is answered at once, its run
  // saying why it fails, so that no node waits without being told.
  std::vector<std::string> hosts;
  bool answer_at_once = false;
  for (const board_directory& d : wanted) {
    auto host = platform::host_path(d.dos, env);
    if (!host) {
      const std::string cannot = "cannot use " + std::string(d.what) + " " + dos_or_current(d.dos) +
                                 " that STATUS.DAT names: " + host.error().reason;
      if (platform::missing_mapped_folder(d.dos, env)) {
        // Said once for all the directories it leaves out.
        if (!answer_at_once)
          log(cannot + "; each request is answered at once with that reason until the folder is there (" +
              where_the_runner_is_set(board_path) + ")");
        answer_at_once = true;
        continue;
      }
      log(cannot + " (" + where_the_runner_is_set(board_path) + ")");
      return 1;
    }
    hosts.push_back(*host);
  }
  if (answer_at_once) return std::nullopt;

  // Each directory once it is there; a mount not up yet is waited for.
  std::vector<platform::directory> opened;
  std::set<std::size_t> said;
  waiting_notes notes(board);
  for (std::size_t i = 0; i < wanted.size();) {
    // Found again at each look, whatever the case of the name it comes
    // back with, as a run finds it.
    if (auto host = platform::host_path(wanted[i].dos, env)) hosts[i] = *host;
    auto dir = board.open_below(hosts[i]);
    if (dir) {
      opened.push_back(*dir);
      ++i;
      continue;
    }
    if (!dir.error().missing) {
      log("cannot open " + std::string(wanted[i].what) + " " + dos_or_current(wanted[i].dos) + " (host path " +
          hosts[i] + "): " + dir.error().reason);
      return 1;
    }
    const std::string what_for =
        std::string(wanted[i].what) + " " + dos_or_current(wanted[i].dos) + " (host path " + hosts[i] + ")";
    if (said.insert(i).second) log("waiting for " + what_for + ", which is not there yet");
    notes.tell(what_for);
    if (stop.wait(look_again)) return 0;
  }
  if (!said.empty()) log("the board's directories are all there");

  const auto problems = what_cannot_be_written(board, {opened[0], opened[1]}, platform::current_user());
  if (!problems.empty()) {
    for (const std::string& p : problems) log(p);
    log("not started: every call would fail until that is mended");
    return 1;
  }
  return std::nullopt;
}

}  // namespace quendrix::runner
