// Every failure report a sysop can meet names the file as the file system
// spells it and gives the system's reason: one row per kind of file the
// program opens or writes, each with a fault the system-call table injects.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bulletins/files.h"
#include "bulletins/ranking.h"
#include "gameend/gameend.h"
#include "platform/posix/syscalls.h"
#include "platform/screen.h"
#include "run/jsonfiles.h"
#include "run/keephistory.h"
#include "run/lock.h"
#include "run/settings.h"
#include "scoring/values.h"
#include "support/fake_exit.h"
#include "support/testgame.h"

using namespace run;

namespace {

namespace fs = std::filesystem;

// What the run wrote to standard output and error, and the faults: the
// opens of names that hold failingName fail with failingErrno, and while
// writesFail every write to a file (not to the standard streams) finds the
// disk full, or reads fail with readErrno.
std::string transcript;
std::string failingName;
// StopFaults leaves this value as it is, since a fault is armed by failingName alone. A value left
// over from an earlier row is harmless while the name is empty.
int failingErrno = 0;
bool writesFail = false;
int readErrno = 0;

bool IsStream(int fd) { return fd == STDOUT_FILENO || fd == STDERR_FILENO; }

// The name is matched anywhere in the path, so a bare file name is enough to pick out a file in
// the test's directory. On a match the file system isn't touched: errno and -1 come back just as
// open would give them.
int FaultyOpen(const char* path, int flags, mode_t mode) {
  // The empty name has to be ruled out first: a search for an empty string succeeds at position 0
  // of any path, so without this test each open would fail.
  if (!failingName.empty() && std::string_view(path).find(failingName) != std::string_view::npos) {
    errno = failingErrno;
    return -1;
  }
  return ::open(path, flags, mode);
}

// The streams are dealt with before writesFail is looked at. That order lets a report about a full
// disk still reach transcript while the disk counts as full.
ssize_t FaultyWrite(int fd, const void* data, size_t count) {
  if (IsStream(fd)) {
    transcript.append(static_cast<const char*>(data), count);
    return static_cast<ssize_t>(count);
  }
  if (writesFail) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, count);
}

// There is no branch for the streams here, because transcript is filled by FaultyWrite alone. Game
// records written at an offset meet the full disk through this call.
ssize_t FaultyPwrite(int fd, const void* data, size_t count, off_t offset) {
  if (writesFail) {
    errno = ENOSPC;
    return -1;
  }
  return ::pwrite(fd, data, count, offset);
}

ssize_t FaultyPread(int fd, void* data, size_t count, off_t offset) {
  if (readErrno != 0) {
    errno = readErrno;
    return -1;
  }
  return ::pread(fd, data, count, offset);
}

// One name can be armed at a time: a second call replaces the first. The fault holds until
// StopFaults.
void FailOpens(const std::string& name, int error) {
  failingName = name;
  failingErrno = error;
}

void StopFaults() {
  failingName.clear();
  writesFail = false;
  readErrno = 0;
}

// Puts the four faulty calls into platform::sys for the length of a test, with a game of one
// active user named Alpha. The settings, history and ranking are members, so the rows of the table
// share them and what one row sets is still there in the next.
class FailureReports : public testgame::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    transcript.clear();
    // The faults are globals and outlive a test, so they are cleared before anything is opened
    // through the replaced calls.
    StopFaults();
    platform::sys.open = FaultyOpen;
    platform::sys.write = FaultyWrite;
    platform::sys.pwrite = FaultyPwrite;
    platform::sys.pread = FaultyPread;
    // The screen is started after sys.write has been replaced, so its output goes through
    // FaultyWrite into transcript.
    platform::ScreenStartUpWith(platform::ScreenOutput::Transcript);
    host::SetDataPath(game, here + "/");
    testgame::Game g;
    g.users = {testgame::ActiveUser("Alpha")};
    Install(g);
  }
  void TearDown() override {
    // The faults end before the base class closes down, so its own file work meets none of them.
    // The flush comes before ResetSysCalls, so that text still waiting goes to transcript and not
    // to the real standard output.
    StopFaults();
    GameTest::TearDown();
    platform::ScreenFlush();
    platform::ResetSysCalls();
  }

  // Filled in while the fixture is constructed, so dir must exist by then: canonical throws for a
  // path that doesn't. It also resolves symbolic links, which gives the expected lines one fixed
  // spelling of the directory.
  const std::string here = fs::canonical(dir).string();
  bulletins::BulletinFiles files;
  RunSettings settings;
  RunInHistory history;
  scoring::Ranking ranking;
  // Only the first format is on, which is why the bulletin rows expect the word ASCII and a name
  // ending in .ASC.
  const bulletins::FormSet ascii = {true, false, false, false, false, false};
};

TEST_F(FailureReports, NameTheFileAsTheSystemSpellsItAndTheSystemsReason) {
  const std::string denied = "Permission denied", full = "No space left on device";
  settings.bulletinDir = here + "/";
  // Taken after bulletinDir is set, so that the names carry the directory the reports are expected
  // to show.
  const bulletins::BulletinNames names = BulletinNamesOf(settings);
  // One kind of bulletin in one format makes one file, so a single fault must give a failure count
  // of exactly 1.
  const bulletins::BulletinOpening rankingOnly[] = {{bulletins::BulletinKind::Ranking, "title"}};
  struct Row {
    const char* kind;
    std::function<void()> fail;  // injects the fault and makes the call that meets it
    std::vector<std::string> lines;
  };
  // The expected lines are built here, before a row has run, while the lambdas run later in the
  // loop and in this order. They capture by reference and so see what earlier rows left behind.
  const Row rows[] = {
      {"game file opened",
       [&] {
         FailOpens("SLOPENG.DAT", EACCES);
         EXPECT_EQ(host::OpenLogFile(game).exitCode, 11);
       },
       {"**ERROR** [5] - File access denied. (" + denied + ")",
        "This error occurred: OPENING " + here + "/SLOPENG.DAT"}},
      {"game file read",
       [&] {
         readErrno = EIO;
         host::UserRecord user;
         EXPECT_EQ(host::ReadUserRecord(game, 1, user).exitCode, 9);
       },
       {"**ERROR** [100] - Disk read error. (Input/output error)",
        "This error occurred: READING Record #1, " + here + "/SLUSER.DAT"}},
      {"game file written",
       [&] {
         writesFail = true;
         EXPECT_EQ(host::AppendMessage(game, host::MessageRecord{}).exitCode, 4);
       },
       {"**ERROR** [101] - Disk write error. (" + full + ")", "This error occurred: WRITING " + here + "/SLSMF.DAT"}},
      {"values file read",
       [&] {
         // The file is really there, so the injected refusal is the only thing that stops the
         // read.
         testsupport::WriteFile(dir / "SLVICTOR.VAL", "Kills=10\r\n");
         FailOpens("SLVICTOR.VAL", EACCES);
         scoring::WeightLines weights;
         EXPECT_FALSE(scoring::ReadValuesFile(weights));
       },
       {"ERROR: Unable to open calculation values file.", "  " + here + "/SLVICTOR.VAL: " + denied}},
      {"values file created",
       [&] {
         // Removes the file the row before left, so that this one is truly created. The open
         // succeeds and the first failure is a write, yet the report still speaks of creating the
         // file.
         fs::remove(dir / "SLVICTOR.VAL");
         writesFail = true;
         scoring::WeightLines weights;
         EXPECT_FALSE(scoring::WriteDefaultValuesFile(weights));
       },
       {"ERROR: Unable to create calculation values file.", "  " + here + "/SLVICTOR.VAL: " + full}},
      {"bulletin created",
       [&] {
         FailOpens("SLX1BULL.ASC", EACCES);
         bulletins::OpenBulletins(files, ascii, names, rankingOnly);
         EXPECT_EQ(files.failed, 1);
       },
       {"ERROR: Unable to create ASCII Ranking bulletin.", "  " + here + "/SLX1BULL.ASC: " + denied}},
      {"bulletin written",
       [&] {
         // A separate object, because files already counts one failure from the row before. The
         // open and the header go through while the disk still works; the fault is set just before
         // the close, which therefore has to write text that was held back and to count its
         // failure.
         bulletins::BulletinFiles written;
         bulletins::OpenBulletins(written, ascii, names, rankingOnly);
         bulletins::WriteRankingHeader(written, scoring::RankingMode::byRank, false, "stamp");
         writesFail = true;
         bulletins::CloseBulletins(written, ascii);
         EXPECT_EQ(written.failed, 1);
       },
       {"ERROR: Unable to write ASCII Ranking bulletin.", "  " + here + "/SLX1BULL.ASC: " + full}},
      {"JSON file written",
       [&] {
         settings.jsonWanted = true;
         writesFail = true;
         int made = 0, failed = 0;
         EXPECT_FALSE(WriteJsonFiles(history, game, settings, "stamp", made, failed));
         EXPECT_EQ(failed, 1);
       },
       {"ERROR: Unable to write JSON Ranking file.", "  " + here + "/SLX1BULL.JSON: " + full}},
      {"end marker created",
       [&] {
         FailOpens("ENDGAME.$$$", EACCES);
         // Gives back nothing to check, so the report is the only sign of the failure.
         gameend::WriteEndMarker();
       },
       {"ERROR: Unable to create end marker file.", "  " + here + "/ENDGAME.$$$: " + denied}},
#ifndef SLV_NO_HISTORY  // a build without SQLite keeps no history and says so
      {"history opened",
       [&] {
         settings.historyFile = here + "/SLHIST.DB";
         FailOpens("SLHIST.DB", EACCES);
         EXPECT_FALSE(KeepHistory(files, game, ranking, settings, false, history));
         EXPECT_TRUE(history.failed);
       },
       {"ERROR: Unable to keep the history in " + here + "/SLHIST.DB: " + denied}},
#endif
      // Last: the lock's failure ends the program, which shuts the screen down.
      {"lock created",
       [&] {
         FailOpens("PADLOCK.$$$", EACCES);
         long formerOwner = 0;
         try {
           // TakeLock must not return here. The exit arrives as a thrown ExitCalled, whose code 5
           // is the same number as in the runtime error line.
           static_cast<void>(TakeLock(formerOwner));
           ADD_FAILURE() << "the run went on without its lock";
         } catch (const ExitCalled& ended) {
           EXPECT_EQ(ended.code, 5);
         }
       },
       {"Runtime error 5: File access denied. PADLOCK.$$$ (" + denied + ")"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    // Without this a row could pass on a report printed by an earlier one.
    transcript.clear();
    row.fail();
    StopFaults();
    platform::ScreenFlush();
    std::string expected;
    // The lines are joined into one text, so they must stand directly below each other and in this
    // order; other output may come before or after.
    for (const std::string& line : row.lines) expected += line + "\n";
    EXPECT_NE(transcript.find(expected), std::string::npos) << transcript;
  }
}

}  // namespace
