/*
 * Copies the four fields of one 74-byte caller record out of its raw bytes, following a table of
 * offsets and widths.
 */
#include "telegard/lcallers.h"

namespace quendrix::telegard {

namespace {
namespace at {
using le::field_at;
constexpr field_at callernum{0, 4};
// Each offset is the previous offset plus its width: 4 + 37 = 41.
constexpr field_at name{4, 37};
constexpr field_at number{41, 2};
constexpr field_at citystate{43, 31};
static_assert(le::tiles({callernum, name, number, citystate}, lcallers_size));
}  // namespace at
}  // namespace

lcallers decode_lcallers(const le::bytes<lcallers_size>& b) {
  lcallers l;
  l.callernum = le::i32<at::callernum>(b);
  l.name = le::raw<at::name>(b);
  l.number = le::i16<at::number>(b);
  l.citystate = le::raw<at::citystate>(b);
  return l;
}

}  // namespace quendrix::telegard
