// The names of the runner's files in the board's main directory: requests
// NODE1.QRQ (one per node, in any case, as a DOS program writes them), their
// outcomes NODE1.QRS, and what a runner killed while writing an outcome
// leaves behind.
#pragma once

#include <string>
#include <string_view>

namespace quendrix::run {

// A DOS 8.3 name with the extension QRQ in any case: NODE1.QRQ, node2.qrq.
bool is_request_name(std::string_view name);

// NODE1.QRQ gives NODE1.QRS, node2.qrq gives node2.qrs.
std::string outcome_name(std::string_view request_name);

// An outcome's temporary file: the outcome's name, a dot and six letters or
// digits. Only a kill in the middle of writing an outcome leaves one.
bool is_outcome_leftover(std::string_view name);

}  // namespace quendrix::run
