// Full disks and write faults: every file the program writes failing on
// write (a name linked to /dev/full, a file-size limit standing in for a
// disk that fills up, a read-only directory), with an honest message and
// nothing reported as written that was lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/guarded.h"
#include "run/run.h"
#include "scoring/values.h"
#include "support/files.h"
#include "support/games.h"
#include "support/values.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;

const std::string Game = std::string(testgames::AnnAndBob) + testgames::EveryFileUsed;

struct Bulletin {
  const char* file;
  const char* label;  // as in "ERROR: Unable to write <label> bulletin."
};
const Bulletin Bulletins[] = {
    {"SLX1BULL.ASC", "ASCII Ranking"}, {"SLX1JRNL.ASC", "ASCII Journal"}, {"SLX1BULL.ANS", "ANSI Ranking"},
    {"SLX1JRNL.ANS", "ANSI Journal"},  {"SLX1BULL", "@Code Ranking"},     {"SLX1JRNL", "@Code Journal"},
};

const std::vector<std::string> Forms = {"/DP:../GAME", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/MODE:BYCALC"};
const std::vector<std::string> GameOver = {"/ENDBYSCORE:1", "/SENDMSG"};

// Every write beyond `blocks` KiB of a file fails as on a full disk (the
// signal a process gets for it is ignored, so the write reports EFBIG).
std::string FileSizeLimit(int blocks) { return "ulimit -f " + std::to_string(blocks) + " && trap '' XFSZ &&"; }

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Names in dir that the program left behind besides the expected ones.
std::vector<std::string> Strays(const fs::path& dir) {
  std::vector<std::string> strays;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find("tmp") != std::string::npos || name.starts_with(".")) strays.push_back(name);
  }
  return strays;
}

struct Faults : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override {
    e2e::BuildGame(box, Game);
    for (const char* dir : {"ref", "refOver", "run"}) fs::create_directory(box / dir);
    ASSERT_EQ(e2e::RunSlvictorGuarded(box, Forms, e2e::Friday, "ref").exitCode, 0);
    e2e::BuildGame(box, Game, "GAME2");
    ASSERT_EQ(e2e::RunSlvictorGuarded(
                  box, With({"/DP:../GAME2", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/MODE:BYCALC"}, GameOver),
                  e2e::Friday, "refOver")
                  .exitCode,
              1);
    fs::remove_all(box / "GAME2");
  }
  std::string Reference(const std::string& dir, const std::string& file) {
    return testsupport::ReadFile(box / dir / file);
  }
  e2e::RunResult Run(const std::vector<std::string>& args, const std::string& limits = "") {
    auto r = e2e::RunSlvictorGuarded(box, args, e2e::Friday, "run", 20, limits);
    EXPECT_FALSE(e2e::Crashed(r)) << r.output;
    return r;
  }
};

TEST_F(Faults, BulletinOnAFullDiskIsReportedAndTheOthersAreWhole) {
  for (const Bulletin& failing : Bulletins) {
    SCOPED_TRACE(failing.file);
    for (const auto& entry : fs::directory_iterator(box / "run")) fs::remove_all(entry.path());
    fs::create_symlink("/dev/full", box / "run" / failing.file);
    auto r = Run(Forms);
    EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed);
    EXPECT_TRUE(Contains(r.output, "\nERROR: Unable to write " + std::string(failing.label) + " bulletin.\n  " +
                                       failing.file + ": No space left on device\n"))
        << r.output;
    EXPECT_EQ(CountOf(r.output, "ERROR"), 1u) << r.output;
    EXPECT_TRUE(r.output.ends_with("\xC2\xBB End SL-VICTOR Run...\n")) << r.output;
    EXPECT_TRUE(fs::is_symlink(box / "run" / failing.file));
    for (const Bulletin& other : Bulletins) {
      if (&other == &failing) continue;
      EXPECT_TRUE(testsupport::ReadFile(box / "run" / other.file) == Reference("ref", other.file)) << other.file;
    }
    EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
  }
}

// A disk that fills up part of the way: every bulletin either is whole or
// is reported, never cut off in silence.
TEST_F(Faults, DiskFillingUpMidwayLosesNoBulletinSilently) {
  auto g = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) +
                                  " generate BIG --users 40 --sectors 50 --ships 40 "
                                  "--planets 20 --log 4");
  ASSERT_EQ(g.exitCode, 0) << g.output;
  std::vector<std::string> args = Forms;
  args[0] = "/DP:../BIG";
  fs::create_directory(box / "refBig");
  ASSERT_EQ(e2e::RunSlvictorGuarded(box, args, e2e::Friday, "refBig").exitCode, 0);
  for (const Bulletin& b : Bulletins)
    testsupport::WriteFile(box / "run" / b.file, std::string("last week's ") + b.file);
  auto r = Run(args, FileSizeLimit(2));
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  int reported = 0, whole = 0;
  for (const Bulletin& b : Bulletins) {
    const std::string full = Reference("refBig", b.file);
    const bool error = Contains(r.output, "ERROR: Unable to write " + std::string(b.label) + " bulletin.\n");
    if (full.size() <= 2048) {
      EXPECT_FALSE(error) << b.file;
      EXPECT_TRUE(testsupport::ReadFile(box / "run" / b.file) == full) << b.file;
      ++whole;
    } else {
      EXPECT_TRUE(error) << b.file << "\n" << r.output;
      // With its path and the system's reason, which the close of the
      // group must not lose.
      EXPECT_TRUE(Contains(r.output, "bulletin.\n  " + std::string(b.file) + ": File too large\n")) << r.output;
      // The bulletin that could not be written whole keeps what it held.
      EXPECT_EQ(testsupport::ReadFile(box / "run" / b.file), std::string("last week's ") + b.file);
      ++reported;
    }
  }
  EXPECT_GT(reported, 0);  // the limit did cut something, and left something whole
  EXPECT_GT(whole, 0);
  EXPECT_EQ(Strays(box / "run"), std::vector<std::string>{});
  EXPECT_EQ(testsupport::ReadFile(box / "run/SLVICTOR.VAL"), testsupport::DefaultValuesText());
}

TEST_F(Faults, ValuesFileThatCannotBeWrittenIsNotLeftBehind) {
  auto r = Run(Forms, FileSizeLimit(0));
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "\nERROR: Unable to create calculation values file.\n  " +
                                     fs::canonical(box / "run").string() + "/SLVICTOR.VAL: File too large\n"))
      << r.output;
  EXPECT_FALSE(Contains(r.output, "Reading Calculation Values")) << r.output;
  EXPECT_FALSE(fs::exists(fs::symlink_status(box / "run/SLVICTOR.VAL")));
  EXPECT_EQ(Strays(box / "run"), std::vector<std::string>{});
  // Every bulletin went to the same full disk, and each says so.
  for (const Bulletin& b : Bulletins)
    EXPECT_TRUE(Contains(r.output, "ERROR: Unable to write " + std::string(b.label) + " bulletin.\n")) << b.file;

  r = Run(Forms);  // with room again, the defaults are written
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "Writing Default Calculation Values...")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "run/SLVICTOR.VAL"), testsupport::DefaultValuesText());
}

TEST_F(Faults, ValuesFileThatNeverEndsIsNotRead) {
  fs::create_symlink("/dev/zero", box / "run/SLVICTOR.VAL");
  auto r = Run(Forms);
  // Weights that cannot be read make no ranking by value at all.
  EXPECT_EQ(r.exitCode, run::ExitValuesUnreadable) << r.output;
  EXPECT_TRUE(Contains(r.output, "\nERROR: Unable to open calculation values file.\n")) << r.output;
  EXPECT_TRUE(fs::is_symlink(box / "run/SLVICTOR.VAL"));
  EXPECT_FALSE(fs::exists(box / "run/SLX1BULL.ASC"));
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
}

// The game is over all the same (exit code 1), but the batch that looks
// for the marker will not find it: that is said, once.
TEST_F(Faults, EndMarkerOnAFullDiskIsReportedAndTheGameStillEnds) {
  fs::create_symlink("/dev/full", box / "run/ENDGAME.$$$");
  auto r = Run(With(Forms, GameOver));
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to write end marker file.\n  " + fs::canonical(box / "run").string() +
                                     "/ENDGAME.$$$: No space left on device\n"))
      << r.output;
  EXPECT_EQ(CountOf(r.output, "ERROR"), 1u) << r.output;
  EXPECT_TRUE(fs::is_symlink(box / "run/ENDGAME.$$$"));
  for (const Bulletin& b : Bulletins)
    EXPECT_TRUE(testsupport::ReadFile(box / "run" / b.file) == Reference("refOver", b.file)) << b.file;
}

TEST_F(Faults, MessageFileOnAFullDiskEndsWithItsReport) {
  const std::string report =
      "**ERROR** [101] - Disk write error. (No space left on device)\nThis error occurred: WRITING ../GAME/SLSMF.DAT\n";
  fs::rename(box / "GAME/SLSMF.DAT", box / "SLSMF.SAVED");
  fs::create_symlink("/dev/full", box / "GAME/SLSMF.DAT");
  auto r = Run(With(Forms, GameOver));
  EXPECT_EQ(r.exitCode, 4) << r.output;
  EXPECT_TRUE(r.output.ends_with(report)) << r.output;
  EXPECT_FALSE(Contains(r.output, "End SL-VICTOR Run")) << r.output;
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));  // released at this end too
  // The bulletins were closed before the messages were sent.
  for (const Bulletin& b : Bulletins)
    EXPECT_TRUE(testsupport::ReadFile(box / "run" / b.file) == Reference("refOver", b.file)) << b.file;

  // A disk that fills after some records: those stay, whole; no torn record.
  fs::remove(box / "GAME/SLSMF.DAT");
  fs::rename(box / "SLSMF.SAVED", box / "GAME/SLSMF.DAT");
  const std::string before = testsupport::ReadFile(box / "GAME/SLSMF.DAT");
  ASSERT_EQ(before.size(), 2u * 186);
  r = Run(With(Forms, GameOver), FileSizeLimit(1));
  EXPECT_EQ(r.exitCode, 4) << r.output;
  // A record stored in part has no system error of its own.
  EXPECT_TRUE(
      r.output.ends_with("**ERROR** [101] - Disk write error.\nThis error occurred: WRITING ../GAME/SLSMF.DAT\n"))
      << r.output;
  const std::string after = testsupport::ReadFile(box / "GAME/SLSMF.DAT");
  EXPECT_EQ(after.size(), 5u * 186);  // 1024 bytes hold five whole records
  EXPECT_EQ(after.substr(0, before.size()), before);
  for (std::size_t at = before.size(); at + 186 <= after.size(); at += 186)
    EXPECT_EQ(after.substr(at, 3), "\x4F~c") << "record " << at / 186;
}

std::string WithGameDayZero(std::string config) {
  config[148] = config[149] = 0;
  return config;
}

TEST_F(Faults, ConfigRepairThatCannotBeWrittenLeavesTheOldFile) {
  const std::string config = WithGameDayZero(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"));
  testsupport::WriteFile(box / "GAME/SLCFIG.DAT", config);
  auto r = Run(Forms, FileSizeLimit(0));
  EXPECT_TRUE(
      e2e::WithoutStartLine(r.output).starts_with("**ERROR** [101] - Disk write error. (File too large)\n"
                                                  "This error occurred: Writing ../GAME/SLCFIG.DAT\n"))
      << r.output;
  // The run goes on with the record in memory; the bulletins meet the same limit.
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "End SL-VICTOR Run...")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"), config);
  EXPECT_EQ(Strays(box / "GAME"), std::vector<std::string>{});
}

TEST_F(Faults, ConfigRepairWritesThroughALinkAndNotOverADevice) {
  // A link to the game's real file: the file is repaired, the link stays.
  fs::create_directory(box / "REAL");
  const std::string config = WithGameDayZero(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"));
  testsupport::WriteFile(box / "REAL/SLCFIG.DAT", config);
  fs::remove(box / "GAME/SLCFIG.DAT");
  fs::create_symlink("../REAL/SLCFIG.DAT", box / "GAME/SLCFIG.DAT");
  auto r = Run(Forms);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "ERROR")) << r.output;
  EXPECT_TRUE(fs::is_symlink(box / "GAME/SLCFIG.DAT"));
  std::string repaired = config;
  repaired[148] = config[61];
  repaired[149] = config[62];
  EXPECT_EQ(testsupport::ReadFile(box / "REAL/SLCFIG.DAT"), repaired);
  EXPECT_EQ(Strays(box / "GAME"), std::vector<std::string>{});
  EXPECT_EQ(Strays(box / "REAL"), std::vector<std::string>{});

  // A link to a device that reads as zeros (gameDay 0): the repair is
  // refused, the device and the link stay, the run goes on.
  fs::remove(box / "GAME/SLCFIG.DAT");
  fs::create_symlink("/dev/zero", box / "GAME/SLCFIG.DAT");
  r = Run(Forms);
  EXPECT_TRUE(
      e2e::WithoutStartLine(r.output).starts_with("**ERROR** [5] - File access denied.\n"
                                                  "This error occurred: Creating ../GAME/SLCFIG.DAT\n"))
      << r.output;
  EXPECT_FALSE(Contains(r.output, "needs write access")) << r.output;  // a device is no want of rights
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_symlink(box / "GAME/SLCFIG.DAT"));
  EXPECT_TRUE(fs::is_character_file("/dev/zero"));
}

// Read-only directories need a user the permissions hold for: as root the
// runs drop to "nobody".
struct ReadOnly : Faults {
  std::string prefix;
  std::string program = SLVICTOR_BIN;
  void SetUp() override {
    Faults::SetUp();
    if (::geteuid() == 0) {
      if (e2e::RunShell(box, "command -v setpriv").exitCode != 0) GTEST_SKIP() << "root without setpriv";
      prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      for (const auto& entry : fs::recursive_directory_iterator(box.dir))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
      fs::permissions(box.dir, fs::perms::all);
      // The build tree may lie where nobody cannot enter (under /root, or a
      // clone in a mode 0700 directory): nobody runs a copy in the sandbox.
      fs::create_directory(box / "bin");
      fs::copy_file(SLVICTOR_BIN, box / "bin/slvictor");
      fs::permissions(box / "bin", fs::perms(0755));
      fs::permissions(box / "bin/slvictor", fs::perms(0755));
      program = (box / "bin/slvictor").string();
    }
  }
  e2e::RunResult RunLimited(const std::vector<std::string>& args) {
    std::string cmd = "cd run && " + prefix + "timeout -k 5 20 env " + e2e::ProgramCommand(program, args);
    auto r = e2e::RunShell(box, cmd);
    EXPECT_FALSE(e2e::Crashed(r)) << r.output;
    return r;
  }
};

TEST_F(ReadOnly, BulletinDirectoryGivesCreateErrors) {
  fs::create_directory(box / "run/OUT");
  fs::permissions(box / "run/OUT", fs::perms(0555));
  auto r = RunLimited(With(Forms, {"/BLTDIR:OUT"}));
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  for (const Bulletin& b : Bulletins)
    EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create " + std::string(b.label) + " bulletin.\n")) << r.output;
  EXPECT_TRUE(fs::is_empty(box / "run/OUT"));
}

TEST_F(ReadOnly, ABulletinThatMayNotBeWrittenIsNotReplaced) {
  // The directory may be written, the bulletin not: it stays as it is,
  // as a run that opened it in place would leave it.
  testsupport::WriteFile(box / "run/SLX1BULL.ASC", "kept");
  fs::permissions(box / "run/SLX1BULL.ASC", fs::perms(0444));
  auto r = RunLimited(Forms);
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create ASCII Ranking bulletin.\n")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "run/SLX1BULL.ASC"), "kept");
  EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ANS") == Reference("ref", "SLX1BULL.ANS"));
  EXPECT_EQ(Strays(box / "run"), std::vector<std::string>{});
}

TEST_F(ReadOnly, ConfigDirectoryKeepsTheOldConfig) {
  const std::string config = WithGameDayZero(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"));
  testsupport::WriteFile(box / "GAME/SLCFIG.DAT", config);
  fs::permissions(box / "GAME", fs::perms(0555));
  auto r = RunLimited(Forms);
  fs::permissions(box / "GAME", fs::perms::all);
  EXPECT_TRUE(e2e::WithoutStartLine(r.output).starts_with(
      "**ERROR** [5] - File access denied. (Permission denied)\n"
      "This error occurred: Creating ../GAME/SLCFIG.DAT\n"
      "\xC2\xBB Game day 0 was not repaired: that needs write access to ../GAME/SLCFIG.DAT and "
      "its directory...\n"))
      << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"), config);
  EXPECT_EQ(Strays(box / "GAME"), std::vector<std::string>{});
}

TEST_F(ReadOnly, AValuesFileThatMayNotBeReadMakesNoRankingOfZeros) {
  ASSERT_EQ(RunLimited(Forms).exitCode, 0);
  const std::string yesterday = testsupport::ReadFile(box / "run/SLX1BULL.ASC");
  fs::permissions(box / "run/SLVICTOR.VAL", fs::perms::none);
  auto r = RunLimited(Forms);
  fs::permissions(box / "run/SLVICTOR.VAL", fs::perms(0644));
  EXPECT_EQ(r.exitCode, run::ExitValuesUnreadable) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to open calculation values file.\n")) << r.output;
  EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ASC") == yesterday);
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
}

// A mirror or a read-only mount: every game file may only be read.
TEST_F(ReadOnly, AGameThatMayOnlyBeReadIsRanked) {
  for (const auto& entry : fs::directory_iterator(box / "GAME")) fs::permissions(entry.path(), fs::perms(0444));
  fs::permissions(box / "GAME", fs::perms(0555));
  auto r = RunLimited(Forms);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "ERROR")) << r.output;
  for (const Bulletin& b : Bulletins)
    EXPECT_TRUE(testsupport::ReadFile(box / "run" / b.file) == Reference("ref", b.file)) << b.file;
  // Sending the messages needs the right to write, and says so.
  r = RunLimited(With(Forms, GameOver));
  fs::permissions(box / "GAME", fs::perms::all);
  EXPECT_EQ(r.exitCode, 4) << r.output;
  EXPECT_TRUE(Contains(r.output,
                       "**ERROR** [5] - File access denied. (Permission denied)\n"
                       "This error occurred: OPENING ../GAME/SLSMF.DAT\n"
                       "\xC2\xBB /SENDMSG needs write access to ../GAME/SLSMF.DAT: the game-over messages "
                       "are appended to it...\n"))
      << r.output;
}

TEST_F(ReadOnly, CurrentDirectoryStopsAtTheLock) {
  fs::permissions(box / "run", fs::perms(0555));
  auto r = RunLimited(Forms);
  fs::permissions(box / "run", fs::perms::all);
  EXPECT_TRUE(Contains(r.output, "\nERROR: Unable to create calculation values file.\n")) << r.output;
  EXPECT_TRUE(r.output.ends_with("Runtime error 5: File access denied. PADLOCK.$$$ (Permission denied)\n")) << r.output;
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_TRUE(fs::is_empty(box / "run"));
}

}  // namespace
