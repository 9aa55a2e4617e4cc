// What must happen when the run is interrupted (Ctrl-C, a hang-up of the
// sysop's own terminal, a kill from the board's event script; on Windows
// Ctrl-C, Ctrl-Break, closing the console window, logging off or shutting
// down): no new file left beside the board's files (platform/durable.h
// notes them), and the terminal back to normal. The terminal's part is its
// own (console/terminal.h).
#pragma once

namespace quendrix::platform {

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT for the rest of the run (on
// Windows, the console's control events); the handler cleans up and then
// ends the process as the interrupt would have.
void install_interrupt_handlers();

// SIGPIPE (standard output a pipe nobody reads) and SIGXFSZ (a file-size
// limit) would end the run in the middle of its work; ignored, the calls
// fail with EPIPE and EFBIG instead and the run handles them as any other
// failed write. Windows has neither: its writes fail by themselves.
void ignore_broken_pipes_and_size_limits();

}  // namespace quendrix::platform
