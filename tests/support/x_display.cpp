/*
 * Runs a virtual X server and reads text back from the windows on it. The constructor starts Xvfb
 * and learns its display name, which the other methods pass to xdotool and xwd through DISPLAY. A
 * window number found by title is what the reading and key-pressing methods take. Reading dumps
 * the window's pixels, cuts them into character cells and matches each cell against the console
 * font's glyphs.
 */
#include "support/x_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "support/run_program.h"

namespace quendrix::testing {

namespace {

// Debian's console-data: the IBM VGA 8 by 16 font, as DOSBox draws its
// text mode.
constexpr const char* vga_font = "/usr/share/consolefonts/default8x16.psf.gz";
constexpr int cell_width = 8;
constexpr int cell_height = 16;
// A cell further than this many of its 128 pixels from every glyph is
// none of them (the fonts differ in a pixel or two: DOSBox's hyphen is one
// pixel longer).
constexpr int most_pixels_off = 12;

bool on_path(const std::string& program) {
  std::istringstream dirs(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The printable ASCII characters' glyphs of a PSF1 font, by its Unicode
// table.
std::map<char, std::array<std::uint8_t, cell_height>> ascii_glyphs() {
  gzFile f = ::gzopen(vga_font, "rb");
  if (f == nullptr) throw std::runtime_error(std::string("cannot read ") + vga_font);
  std::string d;
  char buffer[4096];
  for (int n; (n = ::gzread(f, buffer, sizeof buffer)) > 0;) d.append(buffer, static_cast<std::size_t>(n));
  ::gzclose(f);
  // The two magic bytes, a mode with bit 1 set for a Unicode table, and the glyph height make up
  // the 4-byte header.
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || (d[2] & 2) == 0 || d[3] != cell_height)
    throw std::runtime_error(std::string(vga_font) + " is no 8x16 PSF1 font with a Unicode table");
  const std::size_t count = (d[2] & 1) != 0 ? 512 : 256;
  std::map<char, std::array<std::uint8_t, cell_height>> glyphs;
  std::size_t index = 0;
  bool in_sequence = false;
  // The table follows the bitmaps, at byte 4100 for 256 glyphs of 16 bytes. It lists each glyph's
  // characters as little-endian 16-bit values; 0xFFFF ends a glyph's list and moves on to the
  // next.
  for (std::size_t i = 4 + count * cell_height; i + 1 < d.size(); i += 2) {
    const unsigned v =
        static_cast<std::uint8_t>(d[i]) | (static_cast<unsigned>(static_cast<std::uint8_t>(d[i + 1])) << 8);
    if (v == 0xFFFF) {
      ++index;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      // What follows, up to the glyph's end, are combining sequences, whose characters do not
      // stand for the glyph by themselves.
      in_sequence = true;
    } else if (!in_sequence && v > 32 && v < 127 && glyphs.count(static_cast<char>(v)) == 0) {
      std::array<std::uint8_t, cell_height> g{};
      for (int y = 0; y < cell_height; ++y)
        g[static_cast<std::size_t>(y)] =
            static_cast<std::uint8_t>(d[4 + index * cell_height + static_cast<std::size_t>(y)]);
      // The first glyph listed for a character is kept; later ones are skipped by the count above.
      glyphs[static_cast<char>(v)] = g;
    }
  }
  return glyphs;
}

// The dump's header fields are big-endian whatever the order of its pixel bytes. Reading past the
// end throws, through at().
std::uint32_t big_endian(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b.at(at + i));
  return v;
}

}  // namespace

std::vector<std::string> text_of_picture(const std::string& xwd) {
  // Too short to hold the fixed header fields: no rows, rather than an error.
  if (xwd.size() < 100) return {};
  const std::uint32_t header = big_endian(xwd, 0);
  const std::uint32_t format = big_endian(xwd, 8);
  const auto width = static_cast<int>(big_endian(xwd, 16));
  const auto height = static_cast<int>(big_endian(xwd, 20));
  const std::uint32_t byte_order = big_endian(xwd, 28);
  const std::uint32_t bits_per_pixel = big_endian(xwd, 44);
  const std::uint32_t bytes_per_line = big_endian(xwd, 48);
  const std::uint32_t colours = big_endian(xwd, 76);
  if (format != 2 || (bits_per_pixel != 32 && bits_per_pixel != 24))
    throw std::runtime_error("no ZPixmap of 24 or 32 bits");
  // The pixels come after the header, whose stated size covers the window's name too, and a colour
  // table of 12 bytes an entry. A header of 107 bytes and 256 colours put them at 3179.
  const std::size_t pixels = header + colours * 12;
  const std::size_t step = bits_per_pixel / 8;
  // The pixel reader below indexes without checks, so the whole picture has to be there first.
  // Lines are stepped by bytes_per_line, as they may be padded.
  if (xwd.size() < pixels + static_cast<std::size_t>(height) * bytes_per_line)
    throw std::runtime_error("a picture cut short");
  // Builds the value from the highest byte down and masks off a 32-bit pixel's spare byte. With
  // the last byte highest, 10 20 30 00 in hex becomes 0x302010.
  const auto pixel = [&](int x, int y) {
    const std::size_t at = pixels + static_cast<std::size_t>(y) * bytes_per_line + static_cast<std::size_t>(x) * step;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < step; ++i) {
      const std::size_t byte = byte_order == 0 ? step - 1 - i : i;  // LSBFirst: the last byte is the highest
      v = (v << 8) | static_cast<std::uint8_t>(xwd[at + byte]);
    }
    return v & 0xFFFFFFU;
  };

  // The font is unpacked once, on the first picture that gets this far.
  static const auto glyphs = ascii_glyphs();
  std::vector<std::string> rows;
  // Only whole cells are read: 640 by 400 pixels give 25 rows of 80 columns. The text grid has to
  // start at the picture's top left corner.
  for (int row = 0; row < height / cell_height; ++row) {
    std::string text;
    for (int column = 0; column < width / cell_width; ++column) {
      std::set<std::uint32_t> seen;
      for (int y = 0; y < cell_height; ++y)
        for (int x = 0; x < cell_width; ++x) seen.insert(pixel(column * cell_width + x, row * cell_height + y));
      // A cell of a single colour reads as a blank, whatever the colour is.
      if (seen.size() == 1) {
        text += ' ';
        continue;
      }
      // Either colour may be the character's; the nearer glyph tells.
      char best = '?';
      // One more than the limit, so a glyph 12 pixels off is still taken, and a cell with none
      // that near stays '?'.
      int best_off = most_pixels_off + 1;
      for (const std::uint32_t ink : seen) {
        // One byte per pixel row with the leftmost pixel in the highest bit, as the font stores
        // it, so that XOR leaves a bit for each pixel that differs.
        std::array<std::uint8_t, cell_height> drawn{};
        for (int y = 0; y < cell_height; ++y)
          for (int x = 0; x < cell_width; ++x)
            if (pixel(column * cell_width + x, row * cell_height + y) == ink)
              drawn[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        for (const auto& [c, g] : glyphs) {
          int off = 0;
          for (std::size_t y = 0; y < cell_height; ++y)
            off += __builtin_popcount(static_cast<unsigned>(drawn[y] ^ g[y]));
          if (off < best_off) {
            best_off = off;
            best = c;
          }
        }
      }
      text += best;
    }
    // On a row of blanks the search gives npos, and adding 1 wraps to 0, so the row becomes empty
    // but keeps its place.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

std::optional<std::string> x_display_missing() {
  for (const char* program : {"Xvfb", "xwd", "xdotool"})
    if (!on_path(program))
      return std::string(program) + " is not installed; bash tools/install-deps.sh test installs it";
  if (::access(vga_font, R_OK) != 0) return std::string(vga_font) + " is not there (Debian's console-data)";
  return std::nullopt;
}

x_display::x_display() {
  int ready[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::close(ready[0]);
    // The pipe's write end stays open across exec, so Xvfb can use it by this number.
    const std::string fd = std::to_string(ready[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // Xvfb writes its display's number once it takes connections.
  std::string number;
  pollfd p{ready[0], POLLIN, 0};
  // Each byte gets up to 20 seconds. If Xvfb exits without writing, the read meets the pipe's end,
  // as the parent has closed its own write end, and the number stays empty.
  while (::poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(ready[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
}

x_display::~x_display() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Reaps the server, so it has ended before the destructor returns.
    wait_for(pid_);
  }
}

std::optional<std::string> x_display::window(const std::string& title) const {
  run_options o;
  o.env["DISPLAY"] = name_;
  // xdotool takes the name as a regular expression, here tied to the title's start. It prints one
  // window number a line, and the first is used.
  const run_result r = run_program("xdotool", {"search", "--name", "^" + title}, o);
  if (r.exit_code != 0 || r.out.empty()) return std::nullopt;
  return r.out.substr(0, r.out.find('\n'));
}

std::vector<std::string> x_display::text_of(const std::string& window) const {
  run_options o;
  o.env["DISPLAY"] = name_;
  const run_result r = run_program("xwd", {"-id", window, "-silent"}, o);
  // A failed dump gives no rows, while a picture in an unsupported format throws.
  if (r.exit_code != 0) return {};
  return text_of_picture(r.out);
}

void x_display::press(const std::string& window, const std::string& keys) const {
  run_options o;
  o.env["DISPLAY"] = name_;
  // Typed as a person types them (the XTEST extension), into the window
  // that has the focus: DOSBox takes no keys sent to it by name.
  run_program("xdotool", {"windowfocus", "--sync", window}, o);
  // The --sync above waits for the focus to change, so the keys do not reach the window that had
  // it before.
  run_program("xdotool", {"key", keys}, o);
}

}  // namespace quendrix::testing
