#include "run/check_drives.h"

#include <array>
#include <map>
#include <utility>

#include "platform/directory.h"
#include "platform/host_names.h"
#include "platform/letters.h"

namespace quendrix::run::checking {

namespace {

// The drive letters STATUS.DAT's paths name, and which of its directories
// each is for; a path that starts at a root without a letter is on the
// board's own drive.
struct drive_needs {
  std::map<char, std::vector<std::string>> letters;
  std::vector<std::string> on_the_boards_drive;
};

drive_needs drives_needed(const std::array<std::pair<std::string, std::string>, 3>& dirs) {
  drive_needs needs;
  for (const auto& [what, dos] : dirs) {
    const bool lettered =
        dos.size() >= 2 && dos[1] == ':' && ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'));
    if (lettered) {
      needs.letters[platform::in_capital(dos[0])].push_back(what);
    } else if (!dos.empty() && (dos[0] == '\\' || dos[0] == '/')) {
      needs.on_the_boards_drive.push_back("the " + what + " directory " + dos);
    }
  }
  return needs;
}

// "the data, ANSI and log directories"
std::string directories(const std::vector<std::string>& kinds) {
  std::string text = "the ";
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) text += i + 1 == kinds.size() ? " and " : ", ";
    text += kinds[i];
  }
  return text + (kinds.size() == 1 ? " directory" : " directories");
}

}  // namespace

// The drive whose current directory the board's is, as "C:" finds it.
std::optional<std::string> board_dos_path(const std::string& board_real, const platform::environment& env) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string drive(1, letter);
    auto current = platform::host_path(drive + ":", env);
    auto root = platform::host_path(drive + ":\\", env);
    if (!current || !root || platform::host::real_path(*current) != board_real) continue;
    const std::string root_real = platform::host::real_path(*root);
    if (board_real.rfind(root_real, 0) != 0) continue;
    std::string below = board_real.substr(root_real.size());
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    for (char& c : below)
      if (c == '/') c = '\\';
    return drive + ":\\" + below + (below.empty() ? "" : "\\");
  }
  return std::nullopt;
}

// Each letter STATUS.DAT's paths use or a variable maps: which directories
// use it, its variable, and the folder it is here.
std::vector<check_field> drive_fields(const board_paths& paths, const platform::environment& env,
                                      const std::optional<std::string>& board_dos) {
  const drive_needs needs =
      drives_needed({{{"data", paths.gfilepath}, {"ANSI", paths.afilepath}, {"log", paths.trappath}}});
  std::vector<check_field> fields;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = platform::drive_variable(letter);
    const std::optional<std::string> value = env(variable);
    const auto used = needs.letters.find(letter);
    if (!value && used == needs.letters.end()) continue;
    // Appended piece by piece: i686 and x86-64 g++ 12 warn falsely
    // (-Wrestrict) on "text" + std::string chains, and the Windows builds
    // make warnings errors.
    std::string text = used == needs.letters.end() ? "not used by STATUS.DAT's paths" : "used by ";
    if (used != needs.letters.end()) text += directories(used->second);
    text += '\n';
    text += variable;
    text += value ? "=" + *value : std::string(" is not set");
    text += '\n';
    auto root = platform::host_path(std::string(1, letter) + ":\\", env);
    if (!root) {
      text += root.error().reason;
    } else {
      text += platform::directory::open(*root) ? "the folder " : "no such folder ";
      text += *root;
    }
    fields.push_back({std::string(1, letter) + ":", text});
  }
  for (const std::string& path : needs.on_the_boards_drive) {
    fields.push_back(
        {"no letter", path + " starts at the root of the board's own drive, " +
                          (board_dos ? board_dos->substr(0, 2)
                                     : std::string("but no drive's mapping holds the board's directory"))});
  }
  if (fields.empty()) fields.push_back({"none", "STATUS.DAT's paths name none, and no QUENDRIX_DRIVE_ is set"});
  return fields;
}

}  // namespace quendrix::run::checking
