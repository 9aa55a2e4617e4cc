// LASTON.DAT: Telegard's list of the latest callers, newest first, one
// record per caller; each field's offset in the record is the comment after
// it.
#pragma once

#include <cstddef>
#include <type_traits>

#include "telegard/le.h"

namespace quendrix::telegard {

struct lcallers {
  le::i32 callernum{};          //  0
  le::pstring<37> name{};       //  4  at most 36 characters
  le::i16 number{};             // 41  the caller's user number
  le::pstring<31> citystate{};  // 43
};

static_assert(std::is_trivially_copyable_v<lcallers> && alignof(lcallers) == 1);
static_assert(sizeof(lcallers) == 74);
static_assert(offsetof(lcallers, callernum) == 0);
static_assert(offsetof(lcallers, name) == 4);
static_assert(offsetof(lcallers, number) == 41);
static_assert(offsetof(lcallers, citystate) == 43);

}  // namespace quendrix::telegard
