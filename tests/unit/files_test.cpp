// The board's directories, opened once, and every change made in them:
// new files put in place whole, names that change under a run, links that
// are followed only where they may be, and the lock that keeps runs on one
// board apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/files.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "tally/change_files.h"

namespace quendrix::platform {
namespace {

namespace fs = std::filesystem;
using testing::file_exists;
using testing::read_bytes;
using testing::temp_dir;
using testing::write_bytes;

// Counts the names standing directly in the directory, of whatever kind; "." and ".." are not
// listed by the iterator and nothing below a subdirectory is counted. The tests use it to see that
// no temporary file stays behind.
std::size_t entries(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// This returns a value, where gtest's ASSERT macros cannot stand, so a failed open is recorded
// with its reason by EXPECT instead.
directory opened(const std::string& path) {
  auto d = directory::open(path);
  EXPECT_TRUE(d) << d.error().reason;
  return *d;
}

// lstat looks at the name itself, where stat would report on whatever a link leads to. A name that
// is missing gives false, the same as a regular file.
bool is_link(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(NewFile, IsPutInPlaceWholeWithTheOldFilesPermissionBits) {
  temp_dir dir;
  // The mode 0640 set next is neither the 0644 that a umask of 022 usually leaves nor the 0600
  // common for temporary files, so finding it at the end shows that it came from the old file.
  write_bytes(dir / "LOGON1.ANS", "old");
  ::chmod((dir / "LOGON1.ANS").c_str(), 0640);
  const directory d = opened(dir.path());
  auto old = d.open_for_update("LOGON1.ANS", links::refuse);
  ASSERT_TRUE(old);
  // The old file goes in as an open handle, from which the new one takes its permission bits; a
  // caller with no file to take after passes nullptr.
  auto made = durable::new_file::create(d, &*old);
  ASSERT_TRUE(made) << made.error().reason;
  // write, flush, rename and remove give back an error or nothing, so ASSERT_FALSE here means that
  // the call worked. Two writes follow each other to show that the second adds to the first.
  ASSERT_FALSE(made->write("new "));
  ASSERT_FALSE(made->write("content"));
  ASSERT_FALSE(made->flush());
  EXPECT_EQ(read_bytes(dir / "LOGON1.ANS"), "old");  // nothing shows before the rename
  ASSERT_FALSE(durable::rename(d, made->name(), "LOGON1.ANS", durable::then_flush::yes));
  // hand_over comes after the rename, when the file belongs to its final name. An object that goes
  // without either takes its file away with it, as the test of an unrenamed file shows.
  made->hand_over();
  EXPECT_EQ(read_bytes(dir / "LOGON1.ANS"), "new content");
  struct stat st {};
  ::stat((dir / "LOGON1.ANS").c_str(), &st);
  // The mask 07777 drops the file type from st_mode but keeps the set-id and sticky bits, so one
  // of those turning up on the new file would fail here too.
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  // One entry is left since the rename moved the temporary name onto the old one; a copy would
  // have left two.
  EXPECT_EQ(entries(dir.path()), 1U);
}

TEST(NewFile, TakesTheOldFilesOwnerOrIsNotMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  temp_dir dir;
  write_bytes(dir / "LOGON1.ANS", "old");
  ASSERT_EQ(::chown((dir / "LOGON1.ANS").c_str(), 65534, 65534), 0);
  const directory d = opened(dir.path());
  auto old = d.open_for_update("LOGON1.ANS", links::refuse);
  ASSERT_TRUE(old);
  auto made = durable::new_file::create(d, &*old);
  ASSERT_TRUE(made) << made.error().reason;
  struct stat st {};
  // The owner is read through the new file's own descriptor before any rename, so it is already
  // right by the time the file could be given the screen's name.
  ASSERT_EQ(::fstat(made->handle().native(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534U);
  EXPECT_EQ(st.st_gid, 65534U);
}

TEST(NewFile, ThatGoesUnrenamedLeavesNothingBehind) {
  temp_dir dir;
  write_bytes(dir / "LOGON1.ANS", "old");
  {
    // No rename and no hand_over follow, so the end of this block has to remove the file. The
    // directory passed in is a temporary that is gone by the next statement, so the new file must
    // manage its writes and its removal without the caller's object.
    auto made = durable::new_file::create(opened(dir.path()), nullptr);
    ASSERT_TRUE(made);
    ASSERT_FALSE(made->write("half"));
    // Two names at this point: the old screen, untouched, and the half-written file beside it.
    EXPECT_EQ(entries(dir.path()), 2U);
  }
  EXPECT_EQ(read_bytes(dir / "LOGON1.ANS"), "old");
  EXPECT_EQ(entries(dir.path()), 1U);
}

// A name of 255 bytes, the longest the host allows, has no room for a
// suffix: the new file is QDXnnnnn.TMP beside it.
TEST(NewFile, HasAShortNameOfItsOwnShape) {
  temp_dir dir;
  // 251 letters and the four characters of ".ANS" make the 255. A temporary name built by adding
  // even one character to this would be refused by the host.
  const std::string name = std::string(251, 'N') + ".ANS";
  write_bytes(dir / name, "old");
  const directory d = opened(dir.path());
  auto made = durable::new_file::create(d, nullptr);
  ASSERT_TRUE(made) << made.error().reason;
  const std::string& temp = made->name();
  // Twelve is three for QDX, five that vary and four for .TMP, which is why the checks below cut
  // the name at 3 and at 8.
  ASSERT_EQ(temp.size(), 12U) << temp;
  EXPECT_EQ(temp.substr(0, 3), "QDX");
  EXPECT_EQ(temp.substr(8), ".TMP");
  for (const char c : temp.substr(3, 5)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << c;
  EXPECT_TRUE(durable::is_new_file_name(temp));
  EXPECT_TRUE(file_exists(dir / temp));
  ASSERT_FALSE(made->write("new"));
  ASSERT_FALSE(durable::rename(d, temp, name, durable::then_flush::yes));
  made->hand_over();
  EXPECT_EQ(read_bytes(dir / name), "new");
  EXPECT_EQ(entries(dir.path()), 1U);
}

// A run holds as many new files at once as a change writes, its journal
// and a first reset's tally; one more could not be removed should the run
// be stopped, so it is not made, and says so.
TEST(NewFile, OneMoreThanARunHoldsIsRefusedAndLeavesNothing) {
  temp_dir dir;
  const directory d = opened(dir.path());
  // The vector keeps each file alive, and so counted as held. As it grows it moves them, and the
  // count of entries after the loop shows that a move removes none.
  std::vector<durable::new_file> held;
  auto tally = durable::create(d, "QUENDRIX.DAT", durable::openers::owner_and_group);
  // durable::create answers in two layers: the outer one fails on an error, the inner one is empty
  // when the name is already taken. Both must hold before there is a file.
  ASSERT_TRUE(tally && *tally) << (tally ? "taken" : tally.error().reason);
  // The count starts at 1 because QUENDRIX.DAT, made above, takes up one of the places: with N
  // places the loop makes N - 1 more and fills them exactly.
  for (std::size_t i = 1; i < tally::most_new_files_at_once; ++i) {
    auto made = durable::new_file::create(d, nullptr);
    ASSERT_TRUE(made) << made.error().reason;
    held.push_back(std::move(*made));
  }
  ASSERT_EQ(entries(dir.path()), tally::most_new_files_at_once);
  auto one_more = durable::new_file::create(d, nullptr);
  ASSERT_FALSE(one_more);
  EXPECT_NE(one_more.error().reason.find("already holds the " + std::to_string(tally::most_new_files_at_once) +
                                         " new files it may hold at once"),
            std::string::npos)
      << one_more.error().reason;
  // Files made under a name of their own share the limit with temporary ones. OTHER.DAT is not
  // taken, so the refusal is in the outer layer, an error, and the count below shows that no empty
  // file was left under that name.
  auto another_name = durable::create(d, "OTHER.DAT", durable::openers::everyone);
  EXPECT_FALSE(another_name);
  EXPECT_EQ(entries(dir.path()), tally::most_new_files_at_once);
  // Once one goes, its room is there again.
  held.pop_back();
  EXPECT_TRUE(durable::new_file::create(d, nullptr));
}

struct new_file_name {
  const char* what;
  const char* name;
  // The answer is_new_file_name has to give for the name.
  bool is_one;
};

class NewFileNames : public ::testing::TestWithParam<new_file_name> {};

TEST_P(NewFileNames, AreToldByTheirShape) { EXPECT_EQ(durable::is_new_file_name(GetParam().name), GetParam().is_one); }

// Apart from the screen, each name to be refused breaks just one part of the shape, so a check
// that skipped that part would let it through: QDX0A9Z.TMP has four characters in the middle
// instead of five, QDX0A9Z_.TMP has five but one is an underscore. Lower case counts as the same
// shape.
INSTANTIATE_TEST_SUITE_P(Names, NewFileNames,
                         ::testing::Values(new_file_name{"one", "QDX0A9ZZ.TMP", true},
                                           new_file_name{"one in lower case", "qdx0a9zz.tmp", true},
                                           new_file_name{"a name too short", "QDX0A9Z.TMP", false},
                                           new_file_name{"another extension", "QDX0A9ZZ.TMQ", false},
                                           new_file_name{"a letter outside its alphabet", "QDX0A9Z_.TMP", false},
                                           new_file_name{"another start", "QDY0A9ZZ.TMP", false},
                                           new_file_name{"a screen", "CALLERS.ANS", false}),
                         testing::case_name());

// The run stays in the directory it opened, whatever its path comes to
// name: a file is found, checked and changed in one directory.
TEST(Directory, StaysTheOneOpenedWhenItsPathIsGivenToAnother) {
  temp_dir dir;
  fs::create_directory(dir / "AFILES");
  write_bytes(dir / "AFILES/LOGON1.ANS", "the board's");
  // The directory is opened before its path changes hands; the order matters, since an open after
  // the renames would simply find the second AFILES.
  const directory d = opened(dir / "AFILES");
  fs::rename(dir / "AFILES", dir / "AFILES.OLD");
  fs::create_directory(dir / "AFILES");
  // The same file name now stands in both directories with different contents, so whichever text
  // is read tells which directory was used.
  write_bytes(dir / "AFILES/LOGON1.ANS", "planted");
  auto f = d.open_for_reading("LOGON1.ANS", links::refuse);
  ASSERT_TRUE(f);
  EXPECT_EQ(*read_at(*f, 0, 100), "the board's");
  // Changes are held to the same rule as reads: the temporary file is made, and the rename done,
  // in the directory that was opened, now called AFILES.OLD.
  auto made = durable::new_file::create(d, nullptr);
  ASSERT_TRUE(made);
  ASSERT_FALSE(made->write("new"));
  ASSERT_FALSE(durable::rename(d, made->name(), "LOGON1.ANS", durable::then_flush::yes));
  made->hand_over();
  EXPECT_EQ(read_bytes(dir / "AFILES.OLD/LOGON1.ANS"), "new");
  EXPECT_EQ(read_bytes(dir / "AFILES/LOGON1.ANS"), "planted");
  // is_at tells whether a path still leads to the opened directory, so it turns false for the path
  // used to open it and true for the name the directory was moved to.
  EXPECT_FALSE(d.is_at(dir / "AFILES"));
  EXPECT_TRUE(d.is_at(dir / "AFILES.OLD"));
}

TEST(Directory, FindsANameAsDosDoesWhateverItsCase) {
  temp_dir dir;
  write_bytes(dir / "logon1.ans", "");
  // Names differing only in case are separate files here, so one DOS name can match two entries
  // and find needs a fixed choice between them.
  write_bytes(dir / "Logon1.Ans", "");
  write_bytes(dir / "LASTON.DAT", "");
  write_bytes(dir / "sysop.LOG", "");
  write_bytes(dir / "Sysop.log", "");
  const directory d = opened(dir.path());
  // The star takes off the outer result, which fails on an error; what is left is an optional
  // holding the name as the disk spells it, or nothing when no entry matches.
  EXPECT_EQ(*d.find("LASTON.DAT"), std::optional<std::string>("LASTON.DAT"));
  EXPECT_EQ(*d.find("laston.dat"), std::optional<std::string>("LASTON.DAT"));
  // Small letters before any other case, found without reading the
  // directory; then the first in byte order, whatever the disk's order.
  EXPECT_EQ(*d.find("LOGON1.ANS"), std::optional<std::string>("logon1.ans"));
  // Byte order alone would choose Logon1.Ans, as 'L' (0x4C) comes before 'l' (0x6C). The
  // all-lower-case name wins because it is tried first, whatever case was asked for.
  EXPECT_EQ(*d.find("Logon1.ans"), std::optional<std::string>("logon1.ans"));
  // No sysop.log in small letters exists, so byte order decides: 'S' is 0x53 and 's' is 0x73,
  // which puts Sysop.log before sysop.LOG.
  EXPECT_EQ(*d.find("SYSOP.LOG"), std::optional<std::string>("Sysop.log"));
  EXPECT_EQ(*d.find("MISSING.DAT"), std::nullopt);
}

TEST(Directory, TakesOnlyBareNames) {
  temp_dir dir;
  fs::create_directory(dir / "sub");
  write_bytes(dir / "sub/x", "x");
  const directory d = opened(dir / "sub");
  // The directory opened is sub itself, so ".", ".." and "../sub/x" all lead to something that
  // exists: they are refused for their form and not because nothing is found. The open uses
  // links::follow, the more lenient of the two modes, and must refuse all the same.
  for (const char* name : {"", ".", "..", "../sub/x", "sub/x"}) {
    EXPECT_FALSE(d.find(name)) << name;
    EXPECT_FALSE(d.kind_of(name)) << name;
    EXPECT_FALSE(d.open_for_reading(name, links::follow)) << name;
  }
}

TEST(Directory, FollowsALinkOnlyWhereItMay) {
  temp_dir dir;
  write_bytes(dir / "elsewhere", "secret");
  // The link belongs to the user running the test, and that is what allows it to be followed
  // below; the next test changes nothing but the owner.
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "LINK").c_str()), 0);
  const directory d = opened(dir.path());
  EXPECT_EQ(*d.kind_of("LINK"), entry_kind::link);
  EXPECT_EQ(*d.link_target("LINK"), dir / "elsewhere");
  auto followed = d.open_for_reading("LINK", links::follow);
  ASSERT_TRUE(followed);
  EXPECT_EQ(*read_at(*followed, 0, 10), "secret");
  // With links::refuse the link itself is the obstacle, though it leads to a regular file that the
  // same user can open.
  auto refused = d.open_for_update("LINK", links::refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, "Is a symbolic link, not a regular file");
}

// A link another user made is never followed: a user who may write a
// board's directory would lead a run (root's, or another user's) to what
// they may not read or write themselves.
TEST(Directory, FollowsNoLinkAnotherUserMade) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link another owner needs root";
  temp_dir dir;
  fs::create_directory(dir / "private");
  // The target belongs to root, who is also running the test, so nothing about the target stands
  // in the way. Only the owner of the link can be the cause of the refusals.
  write_bytes(dir / "private/secret", "root's");
  ASSERT_EQ(::symlink((dir / "private/secret").c_str(), (dir / "LASTON.DAT").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "GFILES").c_str()), 0);
  // lchown changes the owner of the link; chown would follow it and give away the target instead,
  // leaving the link root's.
  for (const char* link : {"LASTON.DAT", "GFILES"}) ASSERT_EQ(::lchown((dir / link).c_str(), 65534, 65534), 0);
  const directory d = opened(dir.path());
  const std::string refused =
      "Is a symbolic link made by another user (uid 65534), and Quendrix follows only links of root's or of the "
      "user it runs as";
  // Three ways lead through a link: a file opened by name, a directory opened below an open one,
  // and a directory opened by its path. Each must refuse with the same words, so a check on one of
  // them alone is not enough.
  auto file = d.open_for_reading("LASTON.DAT", links::follow);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().reason, refused);
  auto below = d.open_below("GFILES");
  ASSERT_FALSE(below);
  EXPECT_EQ(below.error().reason, refused);
  auto through = directory::open(dir / "GFILES");
  ASSERT_FALSE(through);
  EXPECT_EQ(through.error().reason, refused);
  // Made by root, the same links lead where they say.
  for (const char* link : {"LASTON.DAT", "GFILES"}) ASSERT_EQ(::lchown((dir / link).c_str(), 0, 0), 0);
  // Nothing but the owner has changed since the refusals, and links::follow is the same as before.
  EXPECT_TRUE(d.open_for_reading("LASTON.DAT", links::follow));
  EXPECT_TRUE(d.open_below("GFILES"));
}

// What a hostile user plants under a name the run changes is replaced or
// removed itself; the file a link names is never touched.
TEST(Changes, ReplaceOrRemoveALinkItselfNeverWhatItNames) {
  temp_dir dir;
  write_bytes(dir / "outside", "not the board's");
  const directory d = opened(dir.path());
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "LOGON1.ANS").c_str()), 0);
  // One link stands where a file will be renamed into place, the other where a file will be
  // removed, since the two changes go different ways.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "LOGON1.QJN").c_str()), 0);
  auto made = durable::new_file::create(d, nullptr);
  ASSERT_TRUE(made);
  ASSERT_FALSE(made->write("screen"));
  ASSERT_FALSE(durable::rename(d, made->name(), "LOGON1.ANS", durable::then_flush::yes));
  made->hand_over();
  ASSERT_FALSE(durable::remove(d, "LOGON1.QJN", durable::then_flush::no));
  // Reading "screen" from LOGON1.ANS would also succeed had the bytes gone through the link into
  // the outside file. This check, with the one on outside, rules that out.
  EXPECT_FALSE(is_link(dir / "LOGON1.ANS"));
  EXPECT_EQ(read_bytes(dir / "LOGON1.ANS"), "screen");
  EXPECT_FALSE(file_exists(dir / "LOGON1.QJN"));
  EXPECT_EQ(read_bytes(dir / "outside"), "not the board's");
  EXPECT_FALSE(durable::remove(d, "LOGON1.QJN", durable::then_flush::yes));  // already gone
}

TEST(Changes, CreateNeverFollowsALinkInTheNamesPlace) {
  temp_dir dir;
  const directory d = opened(dir.path());
  // The link dangles on purpose: a create that followed it would make the file nowhere, and its
  // absence is checked below.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "QUENDRIX.DAT").c_str()), 0);
  auto taken = durable::create(d, "QUENDRIX.DAT", durable::openers::owner_and_group);
  // A taken name is an answer and not a failure: the outer result holds and the inner one is
  // empty. A link counts as taken even though it leads to nothing.
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);
  EXPECT_FALSE(file_exists(dir / "nowhere"));
  {
    // Until keep is called the name is provisional: the file is there while the object lives and
    // is removed when it goes, so a run that gives up halfway leaves no file behind.
    auto made = durable::create(d, "NEW.DAT", durable::openers::everyone);
    ASSERT_TRUE(made && *made);
    EXPECT_TRUE(file_exists(dir / "NEW.DAT"));
  }
  EXPECT_FALSE(file_exists(dir / "NEW.DAT"));  // not kept: removed again
  {
    // The name is free again after the block above, so this create succeeds as well; keep is the
    // one difference that lets the file outlast its object.
    auto kept = durable::create(d, "NEW.DAT", durable::openers::everyone);
    ASSERT_TRUE(kept && *kept);
    (*kept)->name.keep();
  }
  EXPECT_TRUE(file_exists(dir / "NEW.DAT"));
}

struct planted {
  const char* what;
  // Puts something at the path it is given, which is that of the temporary name, before the
  // replacement is tried.
  std::function<void(const std::string&)> plant;
  // Whether the replacement should go through; if not, the old answer has to stay as it was.
  bool written;
};

class ReplaceWhole : public ::testing::TestWithParam<planted> {};

TEST_P(ReplaceWhole, GoesPastWhatStandsUnderItsTemporaryName) {
  temp_dir dir;
  write_bytes(dir / "outside", "untouched");
  write_bytes(dir / "NODE1.QRS", "the last answer");
  GetParam().plant(dir / "NODE1.QRT");
  // The names are the final one and then the temporary one, which is fixed here and not made up
  // anew for each call, so a leftover from an earlier run can be in its way.
  const auto why = durable::replace_whole(opened(dir.path()), "NODE1.QRS", "NODE1.QRT", "0\r\n");
  EXPECT_EQ(!why, GetParam().written) << (why ? why->reason : "");
  // There is no state in between: the file holds either all of the new answer or all of the last
  // one, also when the call fails.
  EXPECT_EQ(read_bytes(dir / "NODE1.QRS"), GetParam().written ? "0\r\n" : "the last answer");
  EXPECT_EQ(read_bytes(dir / "outside"), "untouched");
  // Only a successful call has to leave the temporary name free; after a failure the planted
  // directory may still be standing there.
  if (GetParam().written) {
    EXPECT_FALSE(file_exists(dir / "NODE1.QRT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, ReplaceWhole,
    ::testing::Values(planted{"nothing", [](const std::string&) {}, true},
                      planted{"a leftover answer", [](const std::string& p) { write_bytes(p, "half"); }, true},
                      planted{"a link",
                              [](const std::string& p) {
                                // The link is pointed at the outside file the test wrote earlier,
                                // so a write through it would show there. The lambda gets only the
                                // planted path and works out the directory from it.
                                ASSERT_EQ(::symlink((fs::path(p).parent_path() / "outside").c_str(), p.c_str()), 0);
                              },
                              true},
                      planted{"a directory with a file in it",
                              [](const std::string& p) {
                                // A file in the directory keeps it from being removed by unlink or
                                // by rmdir, so the temporary name cannot be cleared and the call
                                // has to report it.
                                fs::create_directory(p);
                                write_bytes(p + "/x", "x");
                              },
                              false}),
    testing::case_name());

TEST(ReadAt, IsAsMuchAsTheFileHoldsUpToTheRecord) {
  temp_dir dir;
  write_bytes(dir / "f", "abcdef");
  // The directory object is a temporary and has gone by the next line; the open file goes on
  // working without it.
  auto f = opened(dir.path()).open_for_reading("f", links::refuse);
  ASSERT_TRUE(f);
  // Six bytes are in the file: 4 asked from 0 gives all 4, 10 asked from 0 gives 6, and 10 asked
  // from 4 gives the last 2. Meeting the end early is a short answer, not an error.
  auto four = read_at(*f, 0, 4);
  auto ten = read_at(*f, 0, 10);
  auto past = read_at(*f, 4, 10);
  ASSERT_TRUE(four && ten && past);
  EXPECT_EQ(*four, "abcd");
  EXPECT_EQ(*ten, "abcdef");
  EXPECT_EQ(*past, "ef");
}

// fcntl locks belong to processes, so the other run is a child process.
TEST(Lock, ASecondRunWaitsAndGivesUpAfterItsPatience) {
  temp_dir dir;
  write_bytes(dir / "QUENDRIX.DAT", std::string(20, '\0'));
  const directory d = opened(dir.path());
  auto mine = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(mine);
  // A patience of zero allows for no waiting, which is enough as nobody holds the lock yet. No
  // error means it was taken.
  ASSERT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *mine, std::chrono::milliseconds(0)));

  // A child inherits the open descriptors but not the fcntl locks, so it starts without the
  // parent's lock and competes for it like any other run.
  const pid_t child = ::fork();
  if (child == 0) {
    auto theirs = d.open_for_update("QUENDRIX.DAT", links::refuse);
    // The parent sits in waitpid, still holding the lock, until the child has ended, so the 200 ms
    // are bound to run out. The child tells its outcome by exit status, since its gtest failures
    // would not reach the parent, and _exit runs none of the destructors of the objects it copied.
    const auto got = lock_exclusively(d, "QUENDRIX.DAT", *theirs, std::chrono::milliseconds(200));
    ::_exit(got && got->reason == lock_held_elsewhere && got->host_path == dir / "QUENDRIX.DAT" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED is asked first because a child ended by a signal has no exit status to read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A look at the lock, through a file open for reading only: held by
// another process it is seen, and it is never taken, so the holder's own
// attempt after the look still gets it.
TEST(Lock, IsSeenHeldElsewhereWithoutTakingIt) {
  temp_dir dir;
  write_bytes(dir / "QUENDRIX.DAT", std::string(20, '\0'));
  const directory d = opened(dir.path());
  auto looking = d.open_for_reading("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(looking);
  // Again two layers: the outer result fails if the look itself could not be made, the inner bool
  // tells whether another process holds the lock.
  auto free_now = locked_elsewhere(*looking);
  ASSERT_TRUE(free_now) << free_now.error().describe();
  EXPECT_FALSE(*free_now);

  // Two pipes keep the processes in step: held carries the child's word that it has the lock, done
  // keeps the child alive until the parent has looked. Locks go with the process that holds them,
  // so a child that ended early would leave nothing to see.
  int held[2];
  int done[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    auto theirs = d.open_for_update("QUENDRIX.DAT", links::refuse);
    // lock_exclusively gives back an error when it fails, so a true value means the lock was not
    // got and is sent as 'n'.
    char c = lock_exclusively(d, "QUENDRIX.DAT", *theirs, std::chrono::milliseconds(0)) ? 'n' : 'y';
    if (::write(held[1], &c, 1) != 1 || ::read(done[0], &c, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char c = 0;
  // The parent blocks here until the child has answered; looking sooner could find the lock still
  // free.
  ASSERT_EQ(::read(held[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  auto now = locked_elsewhere(*looking);
  // The child is released and waited for before the result of the look is asserted. An ASSERT that
  // failed earlier would return from the test with the child still blocked on its read.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {held[0], held[1], done[0], done[1]}) ::close(fd);
  ASSERT_TRUE(now) << now.error().describe();
  EXPECT_TRUE(*now);

  // The child's lock went when it ended, so this attempt meets no rival. looking stays open
  // meanwhile, since under POSIX closing any descriptor of a file drops all the fcntl locks the
  // process holds on it.
  auto mine = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(mine);
  EXPECT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *mine, std::chrono::milliseconds(0)));
  // A process's own lock stands in nobody's way but another's.
  auto mine_now = locked_elsewhere(*looking);
  ASSERT_TRUE(mine_now);
  EXPECT_FALSE(*mine_now);
}

TEST(Lock, FollowsTheFileWhenTheNameWasGivenToANewOne) {
  temp_dir dir;
  write_bytes(dir / "QUENDRIX.DAT", "old");
  const directory d = opened(dir.path());
  // From here f refers to the file that had the name at this moment; the rename below leaves it
  // open on a file no longer in the directory. A lock on that one would keep out nobody who opens
  // the board by name.
  auto f = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(f);
  write_bytes(dir / "new", "new");
  ASSERT_EQ(::rename((dir / "new").c_str(), (dir / "QUENDRIX.DAT").c_str()), 0);
  // The call gets the directory and the name besides the file, so it can tell that the name now
  // belongs to another file, and it puts that one in f.
  ASSERT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *f, std::chrono::milliseconds(0)));
  // The read goes through the same f that was opened on "old", so getting "new" shows that the
  // lock and the handle are now on the file the name stands for.
  auto bytes = read_at(*f, 0, 3);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "new");
}

// Sources whose reads fail, as a disk with a bad sector does: a descriptor
// of a directory (EISDIR) and one opened only for writing (EBADF).
struct failing_source {
  const char* what;
  std::function<file(const temp_dir&)> open;
  // The errno value the read should fail with; the test compares its strerror text with the reason
  // reported.
  int error;
};

class FailingRead : public ::testing::TestWithParam<failing_source> {};

TEST_P(FailingRead, IsReportedAndNeverLooksLikeAShortFile) {
  const failing_source& c = GetParam();
  temp_dir dir;
  write_bytes(dir / "f", "abcdef");
  const file f = c.open(dir);
  // The source has to be open, so that the errors below come from reading and not from a failed
  // open.
  ASSERT_TRUE(f.is_open());

  // With an empty path the comparisons of host_path below would hold between two empty strings and
  // prove nothing.
  ASSERT_FALSE(f.path().empty());

  // Each of the three ways to read is tried on the same source. Any of them could take a failed
  // read for the end of the file and give back empty or short data as if it were whole.
  auto prefix = read_at(f, 0, 4);
  ASSERT_FALSE(prefix);
  EXPECT_EQ(prefix.error().reason, std::strerror(c.error));
  EXPECT_EQ(prefix.error().host_path, f.path());

  auto whole = read_whole(f);
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().reason, std::strerror(c.error));
  EXPECT_EQ(whole.error().host_path, f.path());

  std::uint8_t buffer[8];
  auto some = read_some(f, buffer);
  ASSERT_FALSE(some);
  EXPECT_EQ(some.error().reason, std::strerror(c.error));
  EXPECT_EQ(some.error().host_path, f.path());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sources, FailingRead,
    ::testing::Values(failing_source{"a directory",
                                     [](const temp_dir& d) {
                                       // Opening a directory for reading only succeeds; the error
                                       // comes with the first read.
                                       return file(::open(d.path().c_str(), O_RDONLY), d.path());
                                     },
                                     EISDIR},
                      failing_source{"a file open only for writing",
                                     [](const temp_dir& d) { return file(::open((d / "f").c_str(), O_WRONLY), d / "f"); },
                                     EBADF}),
    testing::case_name());
// clang-format on

// Only regular files are the board's files; opening anything else never
// waits (a FIFO without a writer) and says what it found.
struct odd_file {
  const char* what;
  std::function<void(const std::string&)> make;
  // What an open should say when it gets as far as the thing itself, which for a link means the
  // thing it leads to.
  const char* reason;
};

class NotRegular : public ::testing::TestWithParam<odd_file> {};

TEST_P(NotRegular, IsRefusedByEveryOpen) {
  const odd_file& c = GetParam();
  temp_dir dir;
  c.make(dir / "SYSOP.LOG");
  const directory d = opened(dir.path());
  // Both ways with links are tried on each kind: for a FIFO or a directory they must make no
  // difference, for a link they decide which refusal is given.
  for (const links how : {links::follow, links::refuse}) {
    auto reading = d.open_for_reading("SYSOP.LOG", how);
    auto update = d.open_for_update("SYSOP.LOG", how);
    ASSERT_FALSE(reading);
    ASSERT_FALSE(update);
    const bool a_link = is_link(dir / "SYSOP.LOG");
    // For the link to /dev/zero, links::refuse names the link and the path SYSOP.LOG, while
    // links::follow names a character device and the path /dev/zero. In the other cases the row's
    // own reason holds.
    const bool refused_link = how == links::refuse && a_link;
    EXPECT_EQ(reading.error().reason, refused_link ? "Is a symbolic link, not a regular file" : c.reason);
    EXPECT_EQ(update.error().reason, refused_link ? "Is a symbolic link, not a regular file" : c.reason);
    // A link followed is told by where it led.
    EXPECT_EQ(reading.error().host_path,
              a_link && !refused_link ? fs::read_symlink(dir / "SYSOP.LOG").string() : dir / "SYSOP.LOG");
  }
  // The refused opens have neither made nor removed anything.
  EXPECT_EQ(entries(dir.path()), 1U);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotRegular,
    ::testing::Values(odd_file{"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
                               "Is a named pipe (FIFO), not a regular file"},
                      odd_file{"a link to a device",
                               [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
                               "Is a character device, not a regular file"},
                      odd_file{"a directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0777), 0); },
                               "Is a directory"}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::platform
