// What quendrix --check found, and how a sysop reads it: plain text for a
// terminal of 80 columns (no console drawing), one block for each of the
// board's files and directories, then what a run would meet, and last the
// verdict on one line of its own. Every line ends as the host's text files
// end them.
#pragma once

#include <string>
#include <vector>

namespace quendrix::run {

// One thing said under a label: "host path", "C:", "the lock". A text of
// several lines has them separated by '\n'.
struct check_field {
  std::string label;
  std::string text;
};

// One of the board's files or directories, as a run would find it.
struct check_entry {
  std::string what;       // "QUENDRIX.DAT, the tally"
  std::string dos_path;   // as the board names it: "GFILES\QUENDRIX.DAT"
  std::string host_path;  // where it lies here, or why it lies nowhere
  std::string found;      // "a file of 29 bytes, owner tg (uid 1000, gid 1000)", "no"
  std::string use;        // what a run does with it, and whether it may
};

struct check_findings {
  std::string screen;                 // the name the check was given
  std::string runs_as;                // who a run here would be; empty where files have no owners
  std::vector<check_field> drives;    // each drive letter needed or mapped
  std::vector<check_entry> entries;   // in the order a run meets them
  std::vector<check_field> meets;     // the screen, the day, a journal, the lock
  std::vector<std::string> problems;  // what would stop a run, the first first
};

// The report, byte for byte.
std::string check_text(const check_findings& f);

}  // namespace quendrix::run
