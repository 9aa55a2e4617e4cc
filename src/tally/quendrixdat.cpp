#include "tally/quendrixdat.h"

namespace quendrix::tally {

namespace {
namespace at {
using le::field_at;
constexpr field_at downloads{0, 2};
constexpr field_at uploads{2, 2};
constexpr field_at dlk{4, 2};
constexpr field_at ulk{6, 2};
constexpr field_at hangups{8, 2};
constexpr field_at calls{10, 2};
constexpr field_at posts{12, 2};
constexpr field_at newusers{14, 2};
constexpr field_at loc{16, 4};
static_assert(le::tiles({downloads, uploads, dlk, ulk, hangups, calls, posts, newusers, loc}, quendrixdat_size));
}  // namespace at
}  // namespace

quendrixdat decode(const le::bytes<quendrixdat_size>& b) {
  return quendrixdat{
      .downloads = le::i16<at::downloads>(b),
      .uploads = le::i16<at::uploads>(b),
      .dlk = le::i16<at::dlk>(b),
      .ulk = le::i16<at::ulk>(b),
      .hangups = le::i16<at::hangups>(b),
      .calls = le::i16<at::calls>(b),
      .posts = le::i16<at::posts>(b),
      .newusers = le::i16<at::newusers>(b),
      .loc = le::i32<at::loc>(b),
  };
}

le::bytes<quendrixdat_size> encode(const quendrixdat& q) {
  le::bytes<quendrixdat_size> b{};
  le::put16<at::downloads>(b, q.downloads);
  le::put16<at::uploads>(b, q.uploads);
  le::put16<at::dlk>(b, q.dlk);
  le::put16<at::ulk>(b, q.ulk);
  le::put16<at::hangups>(b, q.hangups);
  le::put16<at::calls>(b, q.calls);
  le::put16<at::posts>(b, q.posts);
  le::put16<at::newusers>(b, q.newusers);
  le::put32<at::loc>(b, q.loc);
  return b;
}

quendrixdat fresh_day(const telegard::today_stats& today) {
  quendrixdat q;
  refresh(q, today);
  return q;
}

void refresh(quendrixdat& q, const telegard::today_stats& today) {
  q.downloads = today.downloads;
  q.uploads = today.uploads;
  q.dlk = today.dk;
  q.ulk = today.uk;
  q.posts = today.pubpost;
  q.newusers = today.newusers;
  q.calls = today.calls;
}

void add_hangups(quendrixdat& q, std::uint64_t found) {
  const auto sum = static_cast<std::uint16_t>(static_cast<std::uint16_t>(q.hangups) + found);
  q.hangups = static_cast<std::int16_t>(sum);
}

}  // namespace quendrix::tally
