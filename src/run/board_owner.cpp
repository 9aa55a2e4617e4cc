#include "run/board_owner.h"

#include "run/board.h"

namespace quendrix::run {

board_owner take_on_the_boards_owner(const platform::directory& board) {
  board_owner result{false, platform::current_user(), {}};
  if (!platform::running_as_root()) return result;
  // Without STATUS.DAT there is no board: the run stops there anyway.
  auto owner = platform::owner_of_entry(board, std::string(status_name));
  if (!owner || owner->uid == 0) return result;
  if (auto given = platform::become(*owner); !given) {
    result.problem = given.error().reason;
    return result;
  }
  result.taken_on = true;
  result.who = *owner;
  return result;
}

}  // namespace quendrix::run
