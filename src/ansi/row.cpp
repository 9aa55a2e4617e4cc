/*
 * Gathers one caller's values into a line record and writes it through the row's piece list.
 */
#include "ansi/row.h"

#include "ansi/columns.h"
#include "ansi/pieces.h"

namespace quendrix::ansi {

std::string caller_row(const row_values& row) {
  const tally::caller_values& did = row.did;
  // The mark's one-character view points into `row`, so `line` must not outlive it.
  const row_line line{row.cnumber, row.lname,   row.calls, std::string_view(&row.hang_up_mark, 1),
                      did.posts,   did.uploads, did.ulk,   did.downloads,
                      did.dlk};
  return written(row_pieces, line);
}

}  // namespace quendrix::ansi
