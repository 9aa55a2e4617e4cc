// The names of the runner's files in the board's main directory: requests
// NODE1.QRQ (one per node, in any case, as a DOS program writes them), their
// outcomes NODE1.QRS, and what a runner killed while writing an outcome
// leaves behind.
#pragma once

#include <string>
#include <string_view>

namespace quendrix::runner {

// A character that a DOS program can put in a file's name: not a control
// byte, a blank, a wildcard, a drive's colon, a separator, nor one of the
// characters DOS keeps for its command lines. The dot parts a name from its
// extension; it is a character of neither.
bool is_dos_name_character(char c);

// A DOS 8.3 name with the extension QRQ in any case: NODE1.QRQ, node2.qrq.
// A name no DOS program could have written (one with a control byte, a
// colon or a wildcard in it, which a host may have) is none.
bool is_request_name(std::string_view name);

// A name that ends in .QRQ, in any case, but is no DOS 8.3 name
// (LONGNAME1.QRQ): what a sysop may have meant for a request.
bool looks_like_a_request(std::string_view name);

// A name as the runner's log shows it: control bytes (an escape sequence, a
// line end that would forge a line) become '?', as in caller names.
std::string shown_name(std::string_view name);

// NODE1.QRQ gives NODE1.QRS, node2.qrq gives node2.qrs.
std::string outcome_name(std::string_view request_name);

// The outcome is written under this name first: NODE1.QRT, node2.qrt.
std::string outcome_temp_name(std::string_view request_name);

// A name such as NODE1.QRT: an outcome being written, or left behind by a
// runner killed while it wrote one.
bool is_outcome_temp_name(std::string_view name);

// While the runner waits for a directory of the board, the node's window
// says what for: NODE1.QRW beside NODE1.QRQ, which the batch file shows
// once and removes.
std::string waiting_note_name(std::string_view request_name);
bool is_waiting_note_name(std::string_view name);

}  // namespace quendrix::runner
