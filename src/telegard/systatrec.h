// STATUS.DAT: Telegard's system status record, field for field as Telegard
// lays it out. Quendrix reads three paths, the board name and phone and seven
// of today's counters from it; the rest is decoded so that the record can be
// held against Telegard's own declaration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "telegard/le.h"

namespace quendrix::telegard {

inline constexpr std::size_t systatrec_size = 5666;
inline constexpr std::size_t zlogrec_size = 45;
inline constexpr std::size_t filearcinforec_size = 137;

// string[N]: a length byte and at most N - 1 characters, kept raw until
// strtp2c converts it.
template <std::size_t N>
using pstring = std::array<std::uint8_t, N>;
using acstring = pstring<21>;
using acrq = std::array<std::uint8_t, 4>;
using secrange = std::array<std::int16_t, 256>;

// 24 one-bit flags; flag k is bit k mod 8 of byte k div 8.
enum class uflag : unsigned {
  rlogon, rchat, rvalidate, ramsg, rpostan, rpostpvt, rpostnet, rpost,
  rvoting, rmsg, rreserved, onekey, avatar, pause, novice, ansi,
  color, alert, smw, nomail, fnodlratio, fnopostratio, fnofilepts, fnodeletion,
};

struct uflags {
  std::array<std::uint8_t, 3> bytes{};
  [[nodiscard]] bool test(uflag f) const {
    const auto k = static_cast<unsigned>(f);
    return ((bytes[k / 8] >> (k % 8)) & 1U) != 0;
  }
};

// One day's statistics.
struct zlogrec {
  pstring<9> date{};
  std::array<std::int16_t, 5> userbaud{};
  std::int16_t active = 0;
  std::int16_t calls = 0;
  std::int16_t newusers = 0;
  std::int16_t pubpost = 0;
  std::int16_t privpost = 0;
  std::int16_t netpost = 0;
  std::int16_t criterr = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int32_t uk = 0;  // kilobytes; Quendrix uses only the low 16 bits
  std::int32_t dk = 0;
};

// One archive type; not used by Quendrix.
struct filearcinforec {
  std::uint8_t active = 0;
  pstring<4> ext{};
  pstring<26> listline{};
  pstring<26> arcline{};
  pstring<26> unarcline{};
  pstring<26> testline{};
  pstring<26> cmtline{};
  std::int16_t succlevel = 0;
};

struct systatrec {
  pstring<80> gfilepath{};
  pstring<80> afilepath{};
  pstring<80> menupath{};
  pstring<80> trappath{};
  pstring<80> msgpath{};
  pstring<80> tfilepath{};
  pstring<80> temppath{};
  pstring<81> bbsname{};
  pstring<13> bbsphone{};
  pstring<31> sysopname{};
  std::int16_t maxusers = 0;
  std::int16_t lowtime = 0;
  std::int16_t hitime = 0;
  std::int16_t dllowtime = 0;
  std::int16_t dlhitime = 0;
  std::uint8_t shuttlelog = 0;
  std::uint8_t lock300 = 0;
  pstring<21> sysoppw{};
  pstring<21> newuserpw{};
  pstring<21> shuttlepw{};
  std::int16_t b300lowtime = 0;
  std::int16_t b300hitime = 0;
  std::int16_t b300dllowtime = 0;
  std::int16_t b300dlhitime = 0;
  std::uint8_t closedsystem = 0;
  std::uint8_t swapshell = 0;
  std::int16_t eventwarningtime = 0;
  pstring<9> tfiledate{};
  std::uint8_t swapshelltype = 0;
  std::array<std::uint8_t, 23> res1{};
  acstring sop{};
  acstring csop{};
  acstring msop{};
  acstring fsop{};
  acstring spw{};
  acstring seepw{};
  acstring normpubpost{};
  acstring normprivpost{};
  acstring anonpubread{};
  acstring anonprivread{};
  acstring anonpubpost{};
  acstring anonprivpost{};
  acstring seeunval{};
  acstring dlunval{};
  acstring nodlratio{};
  acstring nopostratio{};
  acstring nofilepts{};
  acstring ulvalreq{};
  acstring normnetpost{};
  pstring<41> fsecmd{};
  std::array<std::uint8_t, 38> res2{};
  std::uint8_t maxprivpost = 0;
  std::uint8_t maxnetpost = 0;
  std::uint8_t maxpubpost = 0;
  std::uint8_t maxchat = 0;
  std::array<std::uint8_t, 4> res3{};
  std::uint8_t maxlogontries = 0;
  std::uint8_t bsdelay = 0;
  std::uint8_t sysopcolor = 0;
  std::uint8_t usercolor = 0;
  std::int16_t minspaceforpost = 0;
  std::int16_t minspaceforupload = 0;
  std::uint8_t backsysoplogs = 0;
  std::uint8_t wfcblanktime = 0;
  std::uint8_t linelen = 0;
  std::uint8_t pagelen = 0;
  std::array<std::uint8_t, 18> res4{};
  std::uint8_t specialfx = 0;
  std::uint8_t logonlogoff = 0;
  std::uint8_t allowalias = 0;
  std::uint8_t phonepw = 0;
  std::uint8_t localsec = 0;
  std::uint8_t localscreensec = 0;
  std::uint8_t globaltrap = 0;
  std::uint8_t autochatopen = 0;
  std::uint8_t autominlogon = 0;
  std::uint8_t bullinlogon = 0;
  std::uint8_t lcallinlogon = 0;
  std::uint8_t yourinfoinlogon = 0;
  std::uint8_t multitask = 0;
  std::uint8_t offhooklocallogon = 0;
  std::uint8_t forcevoting = 0;
  std::uint8_t compressbases = 0;
  std::uint8_t searchdup = 0;
  std::uint8_t slogtype = 0;
  std::uint8_t stripclog = 0;
  std::int16_t newapp = 0;
  std::int16_t guestuser = 0;
  std::int16_t timeoutbell = 0;
  std::int16_t timeout = 0;
  std::uint8_t usewfclogo = 0;
  std::uint8_t useems = 0;
  std::uint8_t usebios = 0;
  std::uint8_t cgasnow = 0;
  std::array<std::uint8_t, 16> res5{};
  std::array<filearcinforec, 8> filearcinfo{};
  std::array<pstring<81>, 3> filearccomment{};
  std::uint8_t uldlratio = 0;
  std::uint8_t fileptratio = 0;
  std::uint8_t fileptcomp = 0;
  std::uint8_t fileptcompbasesize = 0;
  std::uint8_t ulrefund = 0;
  std::uint8_t tosysopdir = 0;
  std::uint8_t validateallfiles = 0;
  pstring<11> remdevice{};
  std::int16_t maxintemp = 0;
  std::int16_t minresume = 0;
  std::uint8_t maxdbatch = 0;
  std::uint8_t maxubatch = 0;
  std::uint8_t unlistfp = 0;
  std::array<std::uint8_t, 21> res6{};
  std::int32_t newcredit = 0;
  std::int32_t autocredit = 0;
  std::uint8_t newsl = 0;
  std::uint8_t newdsl = 0;
  acrq newar{};
  uflags newac{};
  std::int16_t newfp = 0;
  std::uint8_t autosl = 0;
  std::uint8_t autodsl = 0;
  acrq autoar{};
  uflags autoac{};
  pstring<9> allstartmenu{};
  std::array<std::uint8_t, 22> res7{};
  pstring<4> batchfileext{};
  pstring<9> bulletprefix{};
  std::array<std::uint8_t, 15> res8{};
  secrange timeallow{};
  secrange callallow{};
  secrange dlratio{};
  secrange dlkratio{};
  secrange postratio{};
  pstring<9> lastdate{};
  std::uint8_t curwindow = 0;
  std::uint8_t istopwindow = 0;
  std::int32_t callernum = 0;
  std::int16_t numusers = 0;
  zlogrec todayzlog{};
  std::int16_t postcredits = 0;
  std::uint8_t rebootforevent = 0;
  std::uint8_t watchdogdoor = 0;
  std::uint8_t windowon = 0;
  pstring<80> swappath{};
  pstring<41> arcpath{};
  pstring<41> protpath{};
  std::array<std::uint8_t, 35> res9{};
  std::uint16_t versionid = 0;
};

zlogrec decode_zlogrec(const le::bytes<zlogrec_size>& b);
filearcinforec decode_filearcinforec(const le::bytes<filearcinforec_size>& b);
systatrec decode_systatrec(const le::bytes<systatrec_size>& b);

// Today's counters at the 16-bit width every Quendrix computation uses: the
// kilobyte totals keep only the low 16 bits, read as a signed number.
struct today_stats {
  std::int16_t calls = 0;
  std::int16_t newusers = 0;
  std::int16_t pubpost = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int16_t uk = 0;
  std::int16_t dk = 0;
};

today_stats today_from(const zlogrec& z);

}  // namespace quendrix::telegard
