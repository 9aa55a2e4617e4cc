// ansiview: shows a code-page-437 ANSI screen as a caller's 80-column
// terminal shows it (wrapping after column 80, tab stops every eight).
//
//   ansiview text FILE.ANS          the screen as UTF-8 text with colours,
//                                   80 columns a line, for any modern terminal
//   ansiview png FILE.ANS OUT.PNG [--scale N] [--font FONT.psf.gz]
//                                   a picture of it in a VGA text font
//                                   (default: console-data's default8x16),
//                                   each pixel N by N (default 1)
//
// The screen is interpreted by libvterm, a real terminal emulator.
#include <png.h>
#include <vterm.h>
#include <zlib.h>

#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Sets the terminal's width, the length of each row that show() builds, and the count write_png()
// loops over, so a row must hold at least this many cells.
constexpr int columns = 80;
// The terminal is made this tall so that a long screen does not scroll. Output that runs past row
// 200 pushes the top rows out, and show() reads only what is still on the screen.
constexpr int max_rows = 200;
constexpr const char* default_font = "/usr/share/consolefonts/default8x16.psf.gz";

[[noreturn]] void die(const std::string& why) {
  std::cerr << "ansiview: " << why << "\n";
  std::exit(2);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The VGA text palette in the terminal's order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones).
const std::array<std::array<std::uint8_t, 3>, 16> vga = {{{0, 0, 0},
                                                          {170, 0, 0},
                                                          {0, 170, 0},
                                                          {170, 85, 0},
                                                          {0, 0, 170},
                                                          {170, 0, 170},
                                                          {0, 170, 170},
                                                          {170, 170, 170},
                                                          {85, 85, 85},
                                                          {255, 85, 85},
                                                          {85, 255, 85},
                                                          {255, 255, 85},
                                                          {85, 85, 255},
                                                          {255, 85, 255},
                                                          {85, 255, 255},
                                                          {255, 255, 255}}};

// The defaults are light grey on black. show() keeps them wherever the terminal reports its own
// default colours, so the colour numbers can index `vga` directly.
struct shown_cell {
  char32_t ch = ' ';
  int fg = 7;
  int bg = 0;
};

// The screen after the terminal has received the file, and how many rows of
// it were written.
struct shown_screen {
  std::vector<std::vector<shown_cell>> rows;
};

// Turns the file into UTF-8, lets libvterm play it, then copies the grid cell by cell, so that the
// result outlives the terminal.
shown_screen show(const std::string& cp437) {
  std::string bytes;
  for (const char c : cp437) {
    // Plain char may be signed. Byte 0xC4 would then be -60, pass the test for values below 0x80
    // and reach the terminal unconverted.
    const auto b = static_cast<unsigned char>(c);
    // Below 128 the bytes are the terminal's own (escape sequences, CR,
    // LF, TAB); from 128 up, code-page-437 letters and graphics.
    bytes += b < 0x80 ? std::string(1, c) : quendrix::platform::cp437_utf8(b);
  }
  VTerm* vt = vterm_new(max_rows, columns);
  // Needed because the loop above has turned the high bytes into UTF-8 sequences.
  vterm_set_utf8(vt, 1);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt), 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  // libvterm wants the screen reset before its first use, so this comes before any input.
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());

  shown_screen s;
  int last_used = 0;
  for (int r = 0; r < max_rows; ++r) {
    std::vector<shown_cell> row(columns);
    bool used = false;
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      shown_cell& out = row[static_cast<std::size_t>(c)];
      // An erased or never written cell has 0 here and keeps the default space.
      if (cell.chars[0] != 0) out.ch = cell.chars[0];
      if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) out.fg = cell.fg.indexed.idx;
      // Bold text in the default colour still has fg 7 here and becomes 15. The test for values
      // below 8 keeps a colour that libvterm has already brightened, such as 9, from being raised
      // twice.
      if (cell.attrs.bold && out.fg < 8) out.fg += 8;
      if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) out.bg = cell.bg.indexed.idx;
      // A space on a coloured background is visible, so it counts as content too.
      if (out.ch != ' ' || out.bg != 0) used = true;
    }
    s.rows.push_back(row);
    // Remembers the last used row, not how many were used: with content in rows 0 and 4 this ends
    // as 5, and the blank rows between them stay.
    if (used) last_used = r + 1;
  }
  vterm_free(vt);
  s.rows.resize(static_cast<std::size_t>(last_used));
  return s;
}

void print_text(const shown_screen& s) {
  std::string out;
  for (const auto& row : s.rows) {
    // No cell has colour -1, so each line begins with its own colour code, which it needs after
    // the reset that ended the line before.
    int fg = -1;
    int bg = -1;
    for (const shown_cell& cell : row) {
      if (cell.fg != fg || cell.bg != bg) {
        fg = cell.fg;
        bg = cell.bg;
        // Colours 0 to 7 use codes 30 and 40 upward, bright ones 90 and 100 upward: fg 12 on bg 1
        // gives "0;94;41".
        out += "\x1b[0;" + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8) + ";" +
               std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8) + "m";
      }
      out += quendrix::platform::utf8(cell.ch);
    }
    // Resetting before the newline keeps the last background from spilling into the rest of the
    // terminal's line.
    out += "\x1b[0m\n";
  }
  std::cout << out;
}

// A PSF1 console font with its Unicode table.
struct psf_font {
  int height = 0;
  std::vector<std::uint8_t> glyphs;  // 8 pixels a byte, `height` bytes a glyph
  // Pairs of code point and glyph number, in file order. Several code points may share one glyph.
  std::vector<std::pair<char32_t, int>> map;
  // Returns the first match, or null when the font lacks the character. The pointer leads into
  // `glyphs`, so it is good only while the font lives unchanged.
  [[nodiscard]] const std::uint8_t* glyph(char32_t c) const {
    for (const auto& [cp, index] : map)
      if (cp == c) return glyphs.data() + static_cast<std::size_t>(index * height);
    return nullptr;
  }
};

psf_font load_font(const std::string& path) {
  // gzopen also reads files that are not compressed, so a plain .psf works as well.
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) die("cannot read the font " + path + " (Debian package console-data)");
  std::vector<std::uint8_t> d;
  std::uint8_t buf[4096];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) d.insert(d.end(), buf, buf + n);
  gzclose(f);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || (d[2] & 2) == 0)
    die(path + " is not a PSF1 font with a Unicode table");
  psf_font font;
  // Bit 0 of the mode byte doubles the glyph count. With 256 glyphs of height 16 the bitmaps take
  // 4096 bytes, and the Unicode table starts at offset 4100.
  const int count = (d[2] & 1) != 0 ? 512 : 256;
  font.height = d[3];
  const std::size_t glyph_bytes = static_cast<std::size_t>(count * font.height);
  if (d.size() < 4 + glyph_bytes) die(path + " is cut short");
  font.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<std::ptrdiff_t>(glyph_bytes));
  int index = 0;
  bool in_sequence = false;
  for (std::size_t i = 4 + glyph_bytes; i + 1 < d.size(); i += 2) {
    const int v = d[i] | (d[i + 1] << 8);
    // 0xFFFF closes one glyph's list, so the entries that follow belong to the next glyph.
    if (v == 0xFFFF) {
      ++index;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      // What follows 0xFFFE are sequences of several code points. A lookup by one character cannot
      // use them, so they are skipped up to the next 0xFFFF.
      in_sequence = true;
    } else if (!in_sequence) {
      font.map.emplace_back(static_cast<char32_t>(v), index);
    }
  }
  return font;
}

void write_png(const shown_screen& s, const psf_font& font, int scale, const std::string& path) {
  const int cell_w = 8 * scale;
  const int cell_h = font.height * scale;
  const int width = columns * cell_w;
  const int height = static_cast<int>(s.rows.size()) * cell_h;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
  // Stands in for characters the font lacks. If the font has no question mark either, such cells
  // show only their background.
  const std::uint8_t* fallback = font.glyph(U'?');
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      const shown_cell& cell = s.rows[r][static_cast<std::size_t>(c)];
      const std::uint8_t* g = font.glyph(cell.ch);
      if (g == nullptr) g = fallback;
      for (int y = 0; y < cell_h; ++y) {
        for (int x = 0; x < cell_w; ++x) {
          // The top bit is the leftmost pixel. At scale 2, x = 5 falls in font column 2 and tests
          // bit 5.
          const bool on = g != nullptr && ((g[y / scale] >> (7 - x / scale)) & 1) != 0;
          const auto& rgb = vga[static_cast<std::size_t>(on ? cell.fg : cell.bg)];
          const std::size_t at =
              (static_cast<std::size_t>(static_cast<int>(r) * cell_h + y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(c * cell_w + x)) *
              3;
          pixels[at] = rgb[0];
          pixels[at + 1] = rgb[1];
          pixels[at + 2] = rgb[2];
        }
      }
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) die("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this must be set before the calls that write.
  if (setjmp(png_jmpbuf(png))) die("cannot write " + path);
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + static_cast<std::size_t>(y * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show up only now.
  if (std::fclose(out) != 0) die("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "text") {
    print_text(show(read_file(args[1])));
    return 0;
  }
  if (args.size() >= 3 && args[0] == "png") {
    std::string font = default_font;
    // The value read below is raised to at least 1, also for text that atoi turns into 0, because
    // write_png() divides by it.
    int scale = 1;
    for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
      if (args[i] == "--font")
        font = args[i + 1];
      else if (args[i] == "--scale")
        scale = std::max(1, std::atoi(args[i + 1].c_str()));
      else
        die("unknown option " + args[i]);
    }
    // The screen and the font are both loaded before write_png() opens the output, so a failure in
    // either leaves an existing picture untouched.
    write_png(show(read_file(args[1])), load_font(font), scale, args[2]);
    return 0;
  }
  std::cerr << "usage: ansiview text FILE.ANS\n       ansiview png FILE.ANS OUT.PNG [--scale N] [--font FONT.psf.gz]\n";
  return 2;
}
