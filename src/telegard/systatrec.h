// STATUS.DAT: Telegard's system status record, declared once, field for
// field as Telegard lays it out; each field's offset in the file is the
// comment after it. Quendrix reads three paths, the board name and phone and
// seven of today's counters; the rest is declared so that the record has
// Telegard's layout and size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "telegard/le.h"

namespace quendrix::telegard {

using le::pstring;
using acstring = pstring<21>;  // an access condition
using acrq = le::bytes<4>;     // access-requirement flags
using secrange = std::array<le::i16, 256>;

// 24 one-bit flags; flag k is bit k mod 8 of byte k div 8, a row a byte.
// clang-format off
enum class uflag : unsigned {
  // The enumerators carry no explicit numbers, so their order is the file format: the first is 0
  // and each later one is one more. Inserting, removing or swapping a name moves flags to other
  // bits, and the size check on uflags would still pass.
  rlogon, rchat, rvalidate, ramsg, rpostan, rpostpvt, rpostnet, rpost,
  rvoting, rmsg, rreserved, onekey, avatar, pause, novice, ansi,
  // This row starts at flag 16, so color is bit 0 of the third byte and fnodeletion, flag 23, is
  // its top bit.
  color, alert, smw, nomail, fnodlratio, fnopostratio, fnofilepts, fnodeletion,
};
// clang-format on

struct uflags {
  // Three bytes hold exactly the 24 flags, so one more enumerator would make test index past the
  // array.
  le::bytes<3> bits{};
  [[nodiscard]] constexpr bool test(uflag f) const {
    // For ansi, flag 15, 15 / 8 = 1 and 15 % 8 = 7, so the bit tested is the top one of bits[1].
    const auto k = static_cast<unsigned>(f);
    return ((bits[k / 8] >> (k % 8)) & 1U) != 0;
  }
};

// One day's statistics; offsets from the start of the zlogrec. STATUS.DAT
// holds today's; ZLOG.DAT, Telegard's history of days, is a file of them,
// the newest first, each filed under its date when the next day began.
struct zlogrec {
  // A length byte and eight characters fill the nine bytes; date_text turns them into text.
  pstring<9> date{};                  //  0  MM/DD/YY
  // Five 2-byte numbers take bytes 9 to 18, so the counters after them lie at odd offsets. No
  // packing directive is needed for that, because le::i16 is a byte array of alignment 1.
  std::array<le::i16, 5> userbaud{};  //  9
  le::i16 active{};                   // 19
  le::i16 calls{};                    // 21
  le::i16 newusers{};                 // 23
  le::i16 pubpost{};                  // 25
  le::i16 privpost{};                 // 27
  le::i16 netpost{};                  // 29
  le::i16 criterr{};                  // 31
  le::i16 uploads{};                  // 33
  le::i16 downloads{};                // 35
  // The file holds a full 32-bit total and today_from narrows it: 70000 kilobytes become 70000 -
  // 65536 = 4464.
  le::i32 uk{};                       // 37  kilobytes; Quendrix uses only the low 16 bits
  // Four bytes from 41 end the record at 45, the size that todayzlog takes up inside systatrec.
  le::i32 dk{};                       // 41
};

// One archive type; offsets from the start of the record. Not used by
// Quendrix.
struct filearcinforec {
  std::uint8_t active{};    //   0
  // Four bytes leave room for three characters after the length byte.
  pstring<4> ext{};         //   1
  // This and the next four fields are 26 bytes each, a length byte and up to 25 characters, which
  // puts succlevel at 5 + 5 * 26 = 135.
  pstring<26> listline{};   //   5
  pstring<26> arcline{};    //  31
  pstring<26> unarcline{};  //  57
  pstring<26> testline{};   //  83
  pstring<26> cmtline{};    // 109
  le::i16 succlevel{};      // 135
};

struct systatrec {
  // Each path field is a length byte and up to 79 characters. Seven of them in a row take 7 * 80 =
  // 560 bytes, which is where bbsname starts.
  pstring<80> gfilepath{};                      //    0  data-file directory
  pstring<80> afilepath{};                      //   80  ANSI-file directory
  pstring<80> menupath{};                       //  160
  pstring<80> trappath{};                       //  240  log directory
  pstring<80> msgpath{};                        //  320
  pstring<80> tfilepath{};                      //  400
  pstring<80> temppath{};                       //  480
  // One byte wider than the paths, so the name can have 80 characters, and the phone number starts
  // at 560 + 81 = 641.
  pstring<81> bbsname{};                        //  560  board name
  pstring<13> bbsphone{};                       //  641  board phone number
  pstring<31> sysopname{};                      //  654
  le::i16 maxusers{};                           //  685
  le::i16 lowtime{};                            //  687
  le::i16 hitime{};                             //  689
  le::i16 dllowtime{};                          //  691
  le::i16 dlhitime{};                           //  693
  std::uint8_t shuttlelog{};                    //  695
  std::uint8_t lock300{};                       //  696
  pstring<21> sysoppw{};                        //  697
  pstring<21> newuserpw{};                      //  718
  pstring<21> shuttlepw{};                      //  739
  le::i16 b300lowtime{};                        //  760
  le::i16 b300hitime{};                         //  762
  le::i16 b300dllowtime{};                      //  764
  le::i16 b300dlhitime{};                       //  766
  std::uint8_t closedsystem{};                  //  768
  std::uint8_t swapshell{};                     //  769
  le::i16 eventwarningtime{};                   //  770
  pstring<9> tfiledate{};                       //  772
  std::uint8_t swapshelltype{};                 //  781
  // These 23 bytes are declared for their width alone: they carry the layout from 782 to 805. The
  // same goes for the other res arrays; resizing one shifts every field behind it.
  le::bytes<23> res1{};                         //  782
  // Nineteen access conditions follow one another from here, 21 bytes each: 805 + 19 * 21 = 1204,
  // the offset of fsecmd.
  acstring sop{};                               //  805
  acstring csop{};                              //  826
  acstring msop{};                              //  847
  acstring fsop{};                              //  868
  acstring spw{};                               //  889
  acstring seepw{};                             //  910
  acstring normpubpost{};                       //  931
  acstring normprivpost{};                      //  952
  acstring anonpubread{};                       //  973
  acstring anonprivread{};                      //  994
  acstring anonpubpost{};                       // 1015
  acstring anonprivpost{};                      // 1036
  acstring seeunval{};                          // 1057
  acstring dlunval{};                           // 1078
  acstring nodlratio{};                         // 1099
  acstring nopostratio{};                       // 1120
  acstring nofilepts{};                         // 1141
  acstring ulvalreq{};                          // 1162
  acstring normnetpost{};                       // 1183
  pstring<41> fsecmd{};                         // 1204
  le::bytes<38> res2{};                         // 1245
  std::uint8_t maxprivpost{};                   // 1283
  std::uint8_t maxnetpost{};                    // 1284
  std::uint8_t maxpubpost{};                    // 1285
  std::uint8_t maxchat{};                       // 1286
  le::bytes<4> res3{};                          // 1287
  std::uint8_t maxlogontries{};                 // 1291
  std::uint8_t bsdelay{};                       // 1292
  std::uint8_t sysopcolor{};                    // 1293
  std::uint8_t usercolor{};                     // 1294
  // An odd offset for a 2-byte number. A plain std::int16_t here would be given padding in front
  // of it on usual hosts and break the layout.
  le::i16 minspaceforpost{};                    // 1295
  le::i16 minspaceforupload{};                  // 1297
  std::uint8_t backsysoplogs{};                 // 1299  days of old sysop logs kept
  std::uint8_t wfcblanktime{};                  // 1300
  std::uint8_t linelen{};                       // 1301
  std::uint8_t pagelen{};                       // 1302
  le::bytes<18> res4{};                         // 1303
  std::uint8_t specialfx{};                     // 1321
  std::uint8_t logonlogoff{};                   // 1322
  std::uint8_t allowalias{};                    // 1323
  std::uint8_t phonepw{};                       // 1324
  std::uint8_t localsec{};                      // 1325
  std::uint8_t localscreensec{};                // 1326
  std::uint8_t globaltrap{};                    // 1327
  std::uint8_t autochatopen{};                  // 1328
  std::uint8_t autominlogon{};                  // 1329
  std::uint8_t bullinlogon{};                   // 1330
  std::uint8_t lcallinlogon{};                  // 1331
  std::uint8_t yourinfoinlogon{};               // 1332
  std::uint8_t multitask{};                     // 1333
  std::uint8_t offhooklocallogon{};             // 1334
  std::uint8_t forcevoting{};                   // 1335
  std::uint8_t compressbases{};                 // 1336
  std::uint8_t searchdup{};                     // 1337
  std::uint8_t slogtype{};                      // 1338
  std::uint8_t stripclog{};                     // 1339
  le::i16 newapp{};                             // 1340
  le::i16 guestuser{};                          // 1342
  le::i16 timeoutbell{};                        // 1344
  le::i16 timeout{};                            // 1346
  std::uint8_t usewfclogo{};                    // 1348
  std::uint8_t useems{};                        // 1349
  std::uint8_t usebios{};                       // 1350
  std::uint8_t cgasnow{};                       // 1351
  // Ends at 1352 + 16 = 1368, the offset that a static_assert below checks for filearcinfo, so a
  // wrong width in any field between backsysoplogs and there fails to compile.
  le::bytes<16> res5{};                         // 1352
  // Eight records of 137 bytes take 1096, so the comments after them start at 1368 + 1096 = 2464.
  std::array<filearcinforec, 8> filearcinfo{};  // 1368
  // Three texts of up to 80 characters, 81 bytes each: 2464 + 243 = 2707.
  std::array<pstring<81>, 3> filearccomment{};  // 2464
  std::uint8_t uldlratio{};                     // 2707
  std::uint8_t fileptratio{};                   // 2708
  std::uint8_t fileptcomp{};                    // 2709
  std::uint8_t fileptcompbasesize{};            // 2710
  std::uint8_t ulrefund{};                      // 2711
  std::uint8_t tosysopdir{};                    // 2712
  std::uint8_t validateallfiles{};              // 2713
  pstring<11> remdevice{};                      // 2714
  le::i16 maxintemp{};                          // 2725
  le::i16 minresume{};                          // 2727
  std::uint8_t maxdbatch{};                     // 2729
  std::uint8_t maxubatch{};                     // 2730
  std::uint8_t unlistfp{};                      // 2731
  le::bytes<21> res6{};                         // 2732
  le::i32 newcredit{};                          // 2753
  le::i32 autocredit{};                         // 2757
  std::uint8_t newsl{};                         // 2761
  std::uint8_t newdsl{};                        // 2762
  // Kept as four raw bytes; unlike uflags, acrq comes with no way to test a single flag.
  acrq newar{};                                 // 2763
  uflags newac{};                               // 2767
  le::i16 newfp{};                              // 2770
  std::uint8_t autosl{};                        // 2772
  std::uint8_t autodsl{};                       // 2773
  acrq autoar{};                                // 2774
  uflags autoac{};                              // 2778
  pstring<9> allstartmenu{};                    // 2781
  le::bytes<22> res7{};                         // 2790
  pstring<4> batchfileext{};                    // 2812
  pstring<9> bulletprefix{};                    // 2816
  le::bytes<15> res8{};                         // 2825
  // The five tables from here have 256 entries of 2 bytes, one for each value a byte can have.
  // They take 5 * 512 = 2560 bytes and end at 5400, where lastdate starts.
  secrange timeallow{};                         // 2840
  secrange callallow{};                         // 3352
  secrange dlratio{};                           // 3864
  secrange dlkratio{};                          // 4376
  secrange postratio{};                         // 4888
  // Separate from todayzlog.date: today_from takes the date inside the zlogrec, not this one.
  pstring<9> lastdate{};                        // 5400  the date Telegard last started a new day
  std::uint8_t curwindow{};                     // 5409
  std::uint8_t istopwindow{};                   // 5410
  // A 32-bit number, as in LASTON.DAT's records, where numusers after it has only 16 bits.
  le::i32 callernum{};                          // 5411
  le::i16 numusers{};                           // 5415
  // Offsets inside the zlogrec add to this one: calls lies at 5417 + 21 = 5438 in the file and uk
  // at 5417 + 37 = 5454.
  zlogrec todayzlog{};                          // 5417  today's statistics
  le::i16 postcredits{};                        // 5462
  std::uint8_t rebootforevent{};                // 5464
  std::uint8_t watchdogdoor{};                  // 5465
  std::uint8_t windowon{};                      // 5466
  pstring<80> swappath{};                       // 5467
  pstring<41> arcpath{};                        // 5547
  pstring<41> protpath{};                       // 5588
  le::bytes<35> res9{};                         // 5629
  // The last two bytes of the record, which make its size 5664 + 2 = 5666.
  le::u16 versionid{};                          // 5664
};

// These two properties are what le::file_layout asks for, so le::record_from and le::bytes_of
// accept the record. A member such as std::string or a plain int would break one or both.
static_assert(std::is_trivially_copyable_v<systatrec> && alignof(systatrec) == 1);
static_assert(sizeof(uflags) == 3);
static_assert(sizeof(zlogrec) == 45);
static_assert(sizeof(filearcinforec) == 137);
// With every member at alignment 1 there is no padding, so the size is the plain sum of the field
// widths. Two wrong widths that cancel out would still pass here, which is why single offsets are
// checked as well.
static_assert(sizeof(systatrec) == 5666);
// The offsets below are fixed points along the record. A field of the wrong width moves all that
// follow it, so the first check that fails shows the stretch to look in: after the last one that
// holds and before the one that does not.
static_assert(offsetof(systatrec, gfilepath) == 0);
static_assert(offsetof(systatrec, afilepath) == 80);
static_assert(offsetof(systatrec, trappath) == 240);
static_assert(offsetof(systatrec, bbsname) == 560);
static_assert(offsetof(systatrec, bbsphone) == 641);
static_assert(offsetof(systatrec, sysopname) == 654);
static_assert(offsetof(systatrec, backsysoplogs) == 1299);
static_assert(offsetof(systatrec, filearcinfo) == 1368);
static_assert(offsetof(systatrec, lastdate) == 5400);
static_assert(offsetof(systatrec, callernum) == 5411);
static_assert(offsetof(systatrec, numusers) == 5415);
static_assert(offsetof(systatrec, todayzlog) == 5417);
static_assert(offsetof(systatrec, versionid) == 5664);
// These offsets count from the start of the zlogrec, not of the file. They cover the date and the
// seven counters that today_from copies.
static_assert(offsetof(zlogrec, date) == 0);
static_assert(offsetof(zlogrec, calls) == 21);
static_assert(offsetof(zlogrec, newusers) == 23);
static_assert(offsetof(zlogrec, pubpost) == 25);
static_assert(offsetof(zlogrec, uploads) == 33);
static_assert(offsetof(zlogrec, downloads) == 35);
static_assert(offsetof(zlogrec, uk) == 37);
static_assert(offsetof(zlogrec, dk) == 41);
static_assert(offsetof(filearcinforec, succlevel) == 135);

// Today's counters at the 16-bit width every Quendrix computation uses: the
// kilobyte totals keep only their low 16 bits, read as a signed number. The
// date is the day they belong to, its 9 bytes as STATUS.DAT holds them.
struct today_stats {
  // From here on the numbers are host integers, converted from their little-endian bytes when
  // today_from reads them, so this struct has no file layout to keep.
  std::int16_t calls = 0;
  std::int16_t newusers = 0;
  std::int16_t pubpost = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  // Can be negative although it stands for a total: 40000 kilobytes are stored as 40000 - 65536 =
  // -25536, and exactly 65536 as 0.
  std::int16_t uk = 0;
  std::int16_t dk = 0;
  // Comparing two of these fields with == also compares the bytes past the length, which mean
  // nothing; compare what date_text gives instead.
  pstring<9> date{};
};

// Copies five counters and the date unchanged and cuts only uk and dk to 16 bits; the other fields
// of the zlogrec are left out.
today_stats today_from(const zlogrec& z);

// A date field's text, to compare and to show: the characters its length
// byte claims, at most the 8 of MM/DD/YY, exactly as they are. An all-zero
// field (a tally of 20 bytes, which has no date) gives the empty text.
std::string date_text(const pstring<9>& date);

}  // namespace quendrix::telegard
