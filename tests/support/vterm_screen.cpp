/*
 * Feeds bytes to a libvterm terminal and answers questions about the screen that results. Input
 * goes through feed, where libvterm updates its cells and calls back into the object for bells and
 * cursor visibility. The readers then fetch cells or the cursor position afresh on each call, so
 * they show the state after the last feed. Positions count from 1 outside and from 0 inside
 * libvterm.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include "platform/cp437.h"

namespace quendrix::testing {

namespace {

// Turns a column and row counted from 1 into libvterm's row-first position from 0: column 80, row
// 25 becomes {24, 79}.
VTermScreenCell cell_at(VTermScreen* screen, int col, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

}  // namespace

emulated_terminal::emulated_terminal(int columns, int rows) : cols_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  VTermState* state = vterm_obtain_state(vt_);
  vterm_state_set_bold_highbright(state, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer to this table, not a copy, so it must outlive the
  // constructor.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = &emulated_terminal::on_bell;
    // The header only forward-declares libvterm's types, so this lambda adapts the callback's
    // signature to the int and void* of the member.
    c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      return emulated_terminal::on_settermprop(static_cast<int>(prop), value, self);
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

emulated_terminal::~emulated_terminal() { vterm_free(vt_); }

int emulated_terminal::on_bell(void* self) {
  ++static_cast<emulated_terminal*>(self)->bells_;
  return 1;
}

int emulated_terminal::on_settermprop(int prop, void* value, void* self) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<emulated_terminal*>(self)->cursor_visible_ = static_cast<VTermValue*>(value)->boolean != 0;
  return 1;
}

void emulated_terminal::feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void emulated_terminal::feed_cp437(std::string_view bytes) { feed(cp437_to_utf8(bytes)); }

std::string emulated_terminal::glyph(int col, int row) const {
  const VTermScreenCell cell = cell_at(screen_, col, row);
  // A cell never written to holds no character; a space keeps columns aligned in text().
  if (cell.chars[0] == 0) return " ";
  std::string out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out += platform::utf8(cell.chars[i]);
  return out;
}

std::string emulated_terminal::text(int row, int from, int to) const {
  if (to == 0) to = cols_;
  std::string out;
  for (int c = from; c <= to; ++c) out += glyph(c, row);
  return out;
}

int emulated_terminal::fg(int col, int row) const {
  VTermScreenCell cell = cell_at(screen_, col, row);
  // An RGB colour has no palette index, so it gives -1 just like the default.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  int idx = cell.fg.indexed.idx;
  // Bold red, index 1, becomes 9; an index already at 8 or above stays, so brightness is not added
  // twice.
  if (cell.attrs.bold && idx < 8) idx += 8;
  return idx;
}

int emulated_terminal::bg(int col, int row) const {
  VTermScreenCell cell = cell_at(screen_, col, row);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
  return cell.bg.indexed.idx;
}

bool emulated_terminal::blink(int col, int row) const { return cell_at(screen_, col, row).attrs.blink != 0; }

int emulated_terminal::cursor_col() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int emulated_terminal::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string emulated_terminal::dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += text(r) + "|\n";
  return out;
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, byte 0xDB would read as -37 and pass for ASCII without this cast.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += platform::cp437_utf8(b);
    }
  }
  return out;
}

}  // namespace quendrix::testing
