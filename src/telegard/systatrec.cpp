#include "telegard/systatrec.h"

namespace quendrix::telegard {

namespace {

using le::field_at;

// zlogrec, offsets from the start of the zlogrec.
namespace zlog_at {
constexpr field_at date{0, 9};
constexpr field_at userbaud{9, 10};
constexpr field_at active{19, 2};
constexpr field_at calls{21, 2};
constexpr field_at newusers{23, 2};
constexpr field_at pubpost{25, 2};
constexpr field_at privpost{27, 2};
constexpr field_at netpost{29, 2};
constexpr field_at criterr{31, 2};
constexpr field_at uploads{33, 2};
constexpr field_at downloads{35, 2};
constexpr field_at uk{37, 4};
constexpr field_at dk{41, 4};
static_assert(le::tiles({date, userbaud, active, calls, newusers, pubpost, privpost, netpost, criterr, uploads,
                         downloads, uk, dk},
                        zlogrec_size));
}  // namespace zlog_at

namespace arc_at {
constexpr field_at active{0, 1};
constexpr field_at ext{1, 4};
constexpr field_at listline{5, 26};
constexpr field_at arcline{31, 26};
constexpr field_at unarcline{57, 26};
constexpr field_at testline{83, 26};
constexpr field_at cmtline{109, 26};
constexpr field_at succlevel{135, 2};
static_assert(le::tiles({active, ext, listline, arcline, unarcline, testline, cmtline, succlevel},
                        filearcinforec_size));
}  // namespace arc_at

// systatrec, offsets from the start of STATUS.DAT.
namespace at {
constexpr field_at gfilepath{0, 80};
constexpr field_at afilepath{80, 80};
constexpr field_at menupath{160, 80};
constexpr field_at trappath{240, 80};
constexpr field_at msgpath{320, 80};
constexpr field_at tfilepath{400, 80};
constexpr field_at temppath{480, 80};
constexpr field_at bbsname{560, 81};
constexpr field_at bbsphone{641, 13};
constexpr field_at sysopname{654, 31};
constexpr field_at maxusers{685, 2};
constexpr field_at lowtime{687, 2};
constexpr field_at hitime{689, 2};
constexpr field_at dllowtime{691, 2};
constexpr field_at dlhitime{693, 2};
constexpr field_at shuttlelog{695, 1};
constexpr field_at lock300{696, 1};
constexpr field_at sysoppw{697, 21};
constexpr field_at newuserpw{718, 21};
constexpr field_at shuttlepw{739, 21};
constexpr field_at b300lowtime{760, 2};
constexpr field_at b300hitime{762, 2};
constexpr field_at b300dllowtime{764, 2};
constexpr field_at b300dlhitime{766, 2};
constexpr field_at closedsystem{768, 1};
constexpr field_at swapshell{769, 1};
constexpr field_at eventwarningtime{770, 2};
constexpr field_at tfiledate{772, 9};
constexpr field_at swapshelltype{781, 1};
constexpr field_at res1{782, 23};
constexpr field_at sop{805, 21};
constexpr field_at csop{826, 21};
constexpr field_at msop{847, 21};
constexpr field_at fsop{868, 21};
constexpr field_at spw{889, 21};
constexpr field_at seepw{910, 21};
constexpr field_at normpubpost{931, 21};
constexpr field_at normprivpost{952, 21};
constexpr field_at anonpubread{973, 21};
constexpr field_at anonprivread{994, 21};
constexpr field_at anonpubpost{1015, 21};
constexpr field_at anonprivpost{1036, 21};
constexpr field_at seeunval{1057, 21};
constexpr field_at dlunval{1078, 21};
constexpr field_at nodlratio{1099, 21};
constexpr field_at nopostratio{1120, 21};
constexpr field_at nofilepts{1141, 21};
constexpr field_at ulvalreq{1162, 21};
constexpr field_at normnetpost{1183, 21};
constexpr field_at fsecmd{1204, 41};
constexpr field_at res2{1245, 38};
constexpr field_at maxprivpost{1283, 1};
constexpr field_at maxnetpost{1284, 1};
constexpr field_at maxpubpost{1285, 1};
constexpr field_at maxchat{1286, 1};
constexpr field_at res3{1287, 4};
constexpr field_at maxlogontries{1291, 1};
constexpr field_at bsdelay{1292, 1};
constexpr field_at sysopcolor{1293, 1};
constexpr field_at usercolor{1294, 1};
constexpr field_at minspaceforpost{1295, 2};
constexpr field_at minspaceforupload{1297, 2};
constexpr field_at backsysoplogs{1299, 1};
constexpr field_at wfcblanktime{1300, 1};
constexpr field_at linelen{1301, 1};
constexpr field_at pagelen{1302, 1};
constexpr field_at res4{1303, 18};
constexpr field_at specialfx{1321, 1};
constexpr field_at logonlogoff{1322, 1};
constexpr field_at allowalias{1323, 1};
constexpr field_at phonepw{1324, 1};
constexpr field_at localsec{1325, 1};
constexpr field_at localscreensec{1326, 1};
constexpr field_at globaltrap{1327, 1};
constexpr field_at autochatopen{1328, 1};
constexpr field_at autominlogon{1329, 1};
constexpr field_at bullinlogon{1330, 1};
constexpr field_at lcallinlogon{1331, 1};
constexpr field_at yourinfoinlogon{1332, 1};
constexpr field_at multitask{1333, 1};
constexpr field_at offhooklocallogon{1334, 1};
constexpr field_at forcevoting{1335, 1};
constexpr field_at compressbases{1336, 1};
constexpr field_at searchdup{1337, 1};
constexpr field_at slogtype{1338, 1};
constexpr field_at stripclog{1339, 1};
constexpr field_at newapp{1340, 2};
constexpr field_at guestuser{1342, 2};
constexpr field_at timeoutbell{1344, 2};
constexpr field_at timeout{1346, 2};
constexpr field_at usewfclogo{1348, 1};
constexpr field_at useems{1349, 1};
constexpr field_at usebios{1350, 1};
constexpr field_at cgasnow{1351, 1};
constexpr field_at res5{1352, 16};
constexpr field_at filearcinfo{1368, 8 * filearcinforec_size};
constexpr field_at filearccomment{2464, 3 * 81};
constexpr field_at uldlratio{2707, 1};
constexpr field_at fileptratio{2708, 1};
constexpr field_at fileptcomp{2709, 1};
constexpr field_at fileptcompbasesize{2710, 1};
constexpr field_at ulrefund{2711, 1};
constexpr field_at tosysopdir{2712, 1};
constexpr field_at validateallfiles{2713, 1};
constexpr field_at remdevice{2714, 11};
constexpr field_at maxintemp{2725, 2};
constexpr field_at minresume{2727, 2};
constexpr field_at maxdbatch{2729, 1};
constexpr field_at maxubatch{2730, 1};
constexpr field_at unlistfp{2731, 1};
constexpr field_at res6{2732, 21};
constexpr field_at newcredit{2753, 4};
constexpr field_at autocredit{2757, 4};
constexpr field_at newsl{2761, 1};
constexpr field_at newdsl{2762, 1};
constexpr field_at newar{2763, 4};
constexpr field_at newac{2767, 3};
constexpr field_at newfp{2770, 2};
constexpr field_at autosl{2772, 1};
constexpr field_at autodsl{2773, 1};
constexpr field_at autoar{2774, 4};
constexpr field_at autoac{2778, 3};
constexpr field_at allstartmenu{2781, 9};
constexpr field_at res7{2790, 22};
constexpr field_at batchfileext{2812, 4};
constexpr field_at bulletprefix{2816, 9};
constexpr field_at res8{2825, 15};
constexpr field_at timeallow{2840, 512};
constexpr field_at callallow{3352, 512};
constexpr field_at dlratio{3864, 512};
constexpr field_at dlkratio{4376, 512};
constexpr field_at postratio{4888, 512};
constexpr field_at lastdate{5400, 9};
constexpr field_at curwindow{5409, 1};
constexpr field_at istopwindow{5410, 1};
constexpr field_at callernum{5411, 4};
constexpr field_at numusers{5415, 2};
constexpr field_at todayzlog{5417, zlogrec_size};
constexpr field_at postcredits{5462, 2};
constexpr field_at rebootforevent{5464, 1};
constexpr field_at watchdogdoor{5465, 1};
constexpr field_at windowon{5466, 1};
constexpr field_at swappath{5467, 80};
constexpr field_at arcpath{5547, 41};
constexpr field_at protpath{5588, 41};
constexpr field_at res9{5629, 35};
constexpr field_at versionid{5664, 2};

static_assert(le::tiles(
    {gfilepath,     afilepath,      menupath,       trappath,          msgpath,         tfilepath,
     temppath,      bbsname,        bbsphone,       sysopname,         maxusers,        lowtime,
     hitime,        dllowtime,      dlhitime,       shuttlelog,        lock300,         sysoppw,
     newuserpw,     shuttlepw,      b300lowtime,    b300hitime,        b300dllowtime,   b300dlhitime,
     closedsystem,  swapshell,      eventwarningtime, tfiledate,       swapshelltype,   res1,
     sop,           csop,           msop,           fsop,              spw,             seepw,
     normpubpost,   normprivpost,   anonpubread,    anonprivread,      anonpubpost,     anonprivpost,
     seeunval,      dlunval,        nodlratio,      nopostratio,       nofilepts,       ulvalreq,
     normnetpost,   fsecmd,         res2,           maxprivpost,       maxnetpost,      maxpubpost,
     maxchat,       res3,           maxlogontries,  bsdelay,           sysopcolor,      usercolor,
     minspaceforpost, minspaceforupload, backsysoplogs, wfcblanktime,  linelen,         pagelen,
     res4,          specialfx,      logonlogoff,    allowalias,        phonepw,         localsec,
     localscreensec, globaltrap,    autochatopen,   autominlogon,      bullinlogon,     lcallinlogon,
     yourinfoinlogon, multitask,    offhooklocallogon, forcevoting,    compressbases,   searchdup,
     slogtype,      stripclog,      newapp,         guestuser,         timeoutbell,     timeout,
     usewfclogo,    useems,         usebios,        cgasnow,           res5,            filearcinfo,
     filearccomment, uldlratio,     fileptratio,    fileptcomp,        fileptcompbasesize, ulrefund,
     tosysopdir,    validateallfiles, remdevice,    maxintemp,         minresume,       maxdbatch,
     maxubatch,     unlistfp,       res6,           newcredit,         autocredit,      newsl,
     newdsl,        newar,          newac,          newfp,             autosl,          autodsl,
     autoar,        autoac,         allstartmenu,   res7,              batchfileext,    bulletprefix,
     res8,          timeallow,      callallow,      dlratio,           dlkratio,        postratio,
     lastdate,      curwindow,      istopwindow,    callernum,         numusers,        todayzlog,
     postcredits,   rebootforevent, watchdogdoor,   windowon,          swappath,        arcpath,
     protpath,      res9,           versionid},
    systatrec_size));
}  // namespace at

template <le::field_at F>
uflags flags_at(const le::bytes<systatrec_size>& b) {
  return uflags{le::raw<F>(b)};
}

}  // namespace

zlogrec decode_zlogrec(const le::bytes<zlogrec_size>& b) {
  zlogrec z;
  z.date = le::raw<zlog_at::date>(b);
  z.userbaud = le::i16s<zlog_at::userbaud, 5>(b);
  z.active = le::i16<zlog_at::active>(b);
  z.calls = le::i16<zlog_at::calls>(b);
  z.newusers = le::i16<zlog_at::newusers>(b);
  z.pubpost = le::i16<zlog_at::pubpost>(b);
  z.privpost = le::i16<zlog_at::privpost>(b);
  z.netpost = le::i16<zlog_at::netpost>(b);
  z.criterr = le::i16<zlog_at::criterr>(b);
  z.uploads = le::i16<zlog_at::uploads>(b);
  z.downloads = le::i16<zlog_at::downloads>(b);
  z.uk = le::i32<zlog_at::uk>(b);
  z.dk = le::i32<zlog_at::dk>(b);
  return z;
}

filearcinforec decode_filearcinforec(const le::bytes<filearcinforec_size>& b) {
  filearcinforec a;
  a.active = le::u8<arc_at::active>(b);
  a.ext = le::raw<arc_at::ext>(b);
  a.listline = le::raw<arc_at::listline>(b);
  a.arcline = le::raw<arc_at::arcline>(b);
  a.unarcline = le::raw<arc_at::unarcline>(b);
  a.testline = le::raw<arc_at::testline>(b);
  a.cmtline = le::raw<arc_at::cmtline>(b);
  a.succlevel = le::i16<arc_at::succlevel>(b);
  return a;
}

systatrec decode_systatrec(const le::bytes<systatrec_size>& b) {
  systatrec s;
  s.gfilepath = le::raw<at::gfilepath>(b);
  s.afilepath = le::raw<at::afilepath>(b);
  s.menupath = le::raw<at::menupath>(b);
  s.trappath = le::raw<at::trappath>(b);
  s.msgpath = le::raw<at::msgpath>(b);
  s.tfilepath = le::raw<at::tfilepath>(b);
  s.temppath = le::raw<at::temppath>(b);
  s.bbsname = le::raw<at::bbsname>(b);
  s.bbsphone = le::raw<at::bbsphone>(b);
  s.sysopname = le::raw<at::sysopname>(b);
  s.maxusers = le::i16<at::maxusers>(b);
  s.lowtime = le::i16<at::lowtime>(b);
  s.hitime = le::i16<at::hitime>(b);
  s.dllowtime = le::i16<at::dllowtime>(b);
  s.dlhitime = le::i16<at::dlhitime>(b);
  s.shuttlelog = le::u8<at::shuttlelog>(b);
  s.lock300 = le::u8<at::lock300>(b);
  s.sysoppw = le::raw<at::sysoppw>(b);
  s.newuserpw = le::raw<at::newuserpw>(b);
  s.shuttlepw = le::raw<at::shuttlepw>(b);
  s.b300lowtime = le::i16<at::b300lowtime>(b);
  s.b300hitime = le::i16<at::b300hitime>(b);
  s.b300dllowtime = le::i16<at::b300dllowtime>(b);
  s.b300dlhitime = le::i16<at::b300dlhitime>(b);
  s.closedsystem = le::u8<at::closedsystem>(b);
  s.swapshell = le::u8<at::swapshell>(b);
  s.eventwarningtime = le::i16<at::eventwarningtime>(b);
  s.tfiledate = le::raw<at::tfiledate>(b);
  s.swapshelltype = le::u8<at::swapshelltype>(b);
  s.res1 = le::raw<at::res1>(b);
  s.sop = le::raw<at::sop>(b);
  s.csop = le::raw<at::csop>(b);
  s.msop = le::raw<at::msop>(b);
  s.fsop = le::raw<at::fsop>(b);
  s.spw = le::raw<at::spw>(b);
  s.seepw = le::raw<at::seepw>(b);
  s.normpubpost = le::raw<at::normpubpost>(b);
  s.normprivpost = le::raw<at::normprivpost>(b);
  s.anonpubread = le::raw<at::anonpubread>(b);
  s.anonprivread = le::raw<at::anonprivread>(b);
  s.anonpubpost = le::raw<at::anonpubpost>(b);
  s.anonprivpost = le::raw<at::anonprivpost>(b);
  s.seeunval = le::raw<at::seeunval>(b);
  s.dlunval = le::raw<at::dlunval>(b);
  s.nodlratio = le::raw<at::nodlratio>(b);
  s.nopostratio = le::raw<at::nopostratio>(b);
  s.nofilepts = le::raw<at::nofilepts>(b);
  s.ulvalreq = le::raw<at::ulvalreq>(b);
  s.normnetpost = le::raw<at::normnetpost>(b);
  s.fsecmd = le::raw<at::fsecmd>(b);
  s.res2 = le::raw<at::res2>(b);
  s.maxprivpost = le::u8<at::maxprivpost>(b);
  s.maxnetpost = le::u8<at::maxnetpost>(b);
  s.maxpubpost = le::u8<at::maxpubpost>(b);
  s.maxchat = le::u8<at::maxchat>(b);
  s.res3 = le::raw<at::res3>(b);
  s.maxlogontries = le::u8<at::maxlogontries>(b);
  s.bsdelay = le::u8<at::bsdelay>(b);
  s.sysopcolor = le::u8<at::sysopcolor>(b);
  s.usercolor = le::u8<at::usercolor>(b);
  s.minspaceforpost = le::i16<at::minspaceforpost>(b);
  s.minspaceforupload = le::i16<at::minspaceforupload>(b);
  s.backsysoplogs = le::u8<at::backsysoplogs>(b);
  s.wfcblanktime = le::u8<at::wfcblanktime>(b);
  s.linelen = le::u8<at::linelen>(b);
  s.pagelen = le::u8<at::pagelen>(b);
  s.res4 = le::raw<at::res4>(b);
  s.specialfx = le::u8<at::specialfx>(b);
  s.logonlogoff = le::u8<at::logonlogoff>(b);
  s.allowalias = le::u8<at::allowalias>(b);
  s.phonepw = le::u8<at::phonepw>(b);
  s.localsec = le::u8<at::localsec>(b);
  s.localscreensec = le::u8<at::localscreensec>(b);
  s.globaltrap = le::u8<at::globaltrap>(b);
  s.autochatopen = le::u8<at::autochatopen>(b);
  s.autominlogon = le::u8<at::autominlogon>(b);
  s.bullinlogon = le::u8<at::bullinlogon>(b);
  s.lcallinlogon = le::u8<at::lcallinlogon>(b);
  s.yourinfoinlogon = le::u8<at::yourinfoinlogon>(b);
  s.multitask = le::u8<at::multitask>(b);
  s.offhooklocallogon = le::u8<at::offhooklocallogon>(b);
  s.forcevoting = le::u8<at::forcevoting>(b);
  s.compressbases = le::u8<at::compressbases>(b);
  s.searchdup = le::u8<at::searchdup>(b);
  s.slogtype = le::u8<at::slogtype>(b);
  s.stripclog = le::u8<at::stripclog>(b);
  s.newapp = le::i16<at::newapp>(b);
  s.guestuser = le::i16<at::guestuser>(b);
  s.timeoutbell = le::i16<at::timeoutbell>(b);
  s.timeout = le::i16<at::timeout>(b);
  s.usewfclogo = le::u8<at::usewfclogo>(b);
  s.useems = le::u8<at::useems>(b);
  s.usebios = le::u8<at::usebios>(b);
  s.cgasnow = le::u8<at::cgasnow>(b);
  s.res5 = le::raw<at::res5>(b);
  const auto arcs = le::items<at::filearcinfo, 8>(b);
  for (std::size_t k = 0; k < arcs.size(); ++k) s.filearcinfo[k] = decode_filearcinforec(arcs[k]);
  s.filearccomment = le::items<at::filearccomment, 3>(b);
  s.uldlratio = le::u8<at::uldlratio>(b);
  s.fileptratio = le::u8<at::fileptratio>(b);
  s.fileptcomp = le::u8<at::fileptcomp>(b);
  s.fileptcompbasesize = le::u8<at::fileptcompbasesize>(b);
  s.ulrefund = le::u8<at::ulrefund>(b);
  s.tosysopdir = le::u8<at::tosysopdir>(b);
  s.validateallfiles = le::u8<at::validateallfiles>(b);
  s.remdevice = le::raw<at::remdevice>(b);
  s.maxintemp = le::i16<at::maxintemp>(b);
  s.minresume = le::i16<at::minresume>(b);
  s.maxdbatch = le::u8<at::maxdbatch>(b);
  s.maxubatch = le::u8<at::maxubatch>(b);
  s.unlistfp = le::u8<at::unlistfp>(b);
  s.res6 = le::raw<at::res6>(b);
  s.newcredit = le::i32<at::newcredit>(b);
  s.autocredit = le::i32<at::autocredit>(b);
  s.newsl = le::u8<at::newsl>(b);
  s.newdsl = le::u8<at::newdsl>(b);
  s.newar = le::raw<at::newar>(b);
  s.newac = flags_at<at::newac>(b);
  s.newfp = le::i16<at::newfp>(b);
  s.autosl = le::u8<at::autosl>(b);
  s.autodsl = le::u8<at::autodsl>(b);
  s.autoar = le::raw<at::autoar>(b);
  s.autoac = flags_at<at::autoac>(b);
  s.allstartmenu = le::raw<at::allstartmenu>(b);
  s.res7 = le::raw<at::res7>(b);
  s.batchfileext = le::raw<at::batchfileext>(b);
  s.bulletprefix = le::raw<at::bulletprefix>(b);
  s.res8 = le::raw<at::res8>(b);
  s.timeallow = le::i16s<at::timeallow, 256>(b);
  s.callallow = le::i16s<at::callallow, 256>(b);
  s.dlratio = le::i16s<at::dlratio, 256>(b);
  s.dlkratio = le::i16s<at::dlkratio, 256>(b);
  s.postratio = le::i16s<at::postratio, 256>(b);
  s.lastdate = le::raw<at::lastdate>(b);
  s.curwindow = le::u8<at::curwindow>(b);
  s.istopwindow = le::u8<at::istopwindow>(b);
  s.callernum = le::i32<at::callernum>(b);
  s.numusers = le::i16<at::numusers>(b);
  s.todayzlog = decode_zlogrec(le::raw<at::todayzlog>(b));
  s.postcredits = le::i16<at::postcredits>(b);
  s.rebootforevent = le::u8<at::rebootforevent>(b);
  s.watchdogdoor = le::u8<at::watchdogdoor>(b);
  s.windowon = le::u8<at::windowon>(b);
  s.swappath = le::raw<at::swappath>(b);
  s.arcpath = le::raw<at::arcpath>(b);
  s.protpath = le::raw<at::protpath>(b);
  s.res9 = le::raw<at::res9>(b);
  s.versionid = le::u16<at::versionid>(b);
  return s;
}

today_stats today_from(const zlogrec& z) {
  const auto low16 = [](std::int32_t kilobytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(kilobytes) & 0xFFFFU));
  };
  return today_stats{
      .calls = z.calls,
      .newusers = z.newusers,
      .pubpost = z.pubpost,
      .uploads = z.uploads,
      .downloads = z.downloads,
      .uk = low16(z.uk),
      .dk = low16(z.dk),
  };
}

}  // namespace quendrix::telegard
