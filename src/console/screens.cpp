/*
 * Draws the run's fixed screens through the console, placing text with gotoxy relative to the
 * window in force. Window, cursor and colours stay in the console from one call to the next, so a
 * screen that sets only its text colour keeps the background it finds. Drawing is brought to the
 * terminal by present(), which comes before each run of line breaks. On a shared terminal those
 * breaks move the same cursor.
 */
#include "console/screens.h"

#include <cstdint>
#include <string>

#include "build_info.h"

namespace quendrix::console {

namespace {

// The PC's text colours.
enum colour : int {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  light_grey = 7,
  // For text only: as a background, 14 << 4 is 0xE0, and the mask 0x7F leaves 0x60, which is
  // colour 6.
  yellow = 14,
};

void line_breaks(standard_output& out, int count) {
  for (int i = 0; i < count; ++i) out.line_break();
}

// The sweep's only pace: the processor counting. The counter is volatile so
// that an optimising build keeps every step of the count.
void busy_wait() {
  volatile std::uint16_t counter = 0;
  while (counter < 10000) counter = static_cast<std::uint16_t>(counter + 1);
}

}  // namespace

void banner(console& con) {
  con.clrscr();
  con.textcolor(red);
  con.gotoxy(1, 1);
  con.cprintf("%s", build::banner_line_1);
  con.gotoxy(1, 2);
  con.textcolor(green);
  con.cprintf("For use with Telegard Bulletin Board System v2.7");
  con.gotoxy(1, 3);
  con.textcolor(blue);
  con.cprintf("%s", build::banner_line_3);
  con.present();
}

void usage_box(console& con, standard_output& out) {
  con.window(7, 6, 69, 9);  // the shadow
  con.textbackground(blue);
  con.clrscr();
  con.window(5, 5, 67, 8);  // the box
  con.textcolor(cyan);
  con.textbackground(red);
  con.clrscr();
  con.present();
  out.write("\a");
  con.gotoxy(3, 2);
  con.cprintf("            Command line arguments for Quendrix             ");
  con.gotoxy(3, 3);
  con.cprintf("ex. Quendrix LOGON1.ANS [<reset>,<local>] [<#>] [logon name]");
  // Ends the box's window and puts the cursor at 1,1. On a shared screen the ten line breaks below
  // then take it to row 11, clear of the shadow's last row, 9.
  con.window(1, 1, 80, 24);
  con.textcolor(light_grey);
  con.textbackground(black);
  con.present();
  line_breaks(out, 10);
}

void too_many_parameters(console& con, standard_output& out) {
  con.textcolor(red);
  out.write("\a");
  // LF keeps the column, so the message starts two rows down in the column where the cursor
  // already stood.
  con.cprintf("\n\nToo many parameters.  Try again.\n\n");
  con.present();
}

void unrecognized_parameter(console& con, standard_output& out, std::string_view upper_cased) {
  con.textcolor(magenta);
  out.write("\a");
  con.gotoxy(5, 6);
  con.cprintf("Unrecognized parameter: %s", upper_cased);
  con.present();
}

void status_resetting(console& con) {
  con.gotoxy(1, 5);
  con.textcolor(yellow);
  con.cprintf("Resetting");
  con.present();
}

void status_processing(console& con) {
  con.gotoxy(1, 5);
  con.textcolor(blue);
  con.cprintf("Processing");
  con.present();
}

void hung_up(console& con, standard_output& out, std::uint64_t times) {
  if (times == 0) return;
  // In pieces, so that memory stays the same however many hang-ups a long
  // log holds.
  static const std::string bells(4096, '\a');
  // 5000 hang-ups go out as 4096 BELs, then 904.
  for (std::uint64_t left = times; left > 0;) {
    const std::size_t n = left < bells.size() ? static_cast<std::size_t>(left) : bells.size();
    out.write(std::string_view(bells).substr(0, n));
    left -= n;
  }
  con.gotoxy(4, 15);
  con.textcolor(blue);
  con.cprintf("This User hung up.....!!!!");
  con.present();
}

void did_not_hang_up(console& con) {
  con.textcolor(cyan);
  con.gotoxy(4, 15);
  con.cprintf("This User did not Hang Up on the System...!  GREAT...!");
  con.present();
}

void clear_small_window(console& con) {
  con.window(60, 10, 70, 15);
  con.clrscr();
  con.window(1, 1, 80, 24);
  con.present();
}

void failed_logon(console& con, standard_output& out) {
  con.gotoxy(4, 7);
  con.textcolor(magenta);
  con.cprintf("Failed Logon\a");
  con.present();
  // From row 7, a shared cursor ends on row 18, below the outcome message on row 15.
  line_breaks(out, 11);
}

void closing_sweep(console& con, standard_output& out) {
  con.textcolor(green);
  // Column 11 is the first one free after "Processing", which fills 1 to 10. The last dot leaves
  // the cursor at 25, where the closing text goes on.
  for (int column = 11; column <= 24; ++column) {
    busy_wait();
    con.gotoxy(column, 5);
    con.cprintf(".");
    con.present();
  }
  con.textcolor(cyan);
  con.cprintf("Damn this is fast....!");
  con.present();
  line_breaks(out, 2);
}

}  // namespace quendrix::console
