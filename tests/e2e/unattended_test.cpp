// Runs as cron and systemd start them: no terminal, PATH=/usr/bin:/bin, the
// C locale, standard input closed. Every run that cannot do what it was
// asked ends with a code of its own and says why on standard error; one that
// makes no bulletins leaves those of the last run as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "e2e/harness.h"
#include "run/run.h"
#include "support/files.h"
#include "support/games.h"

namespace {

using e2e::Contains;
namespace fs = std::filesystem;

struct Streams {
  int exitCode;
  std::string out, err;
};

struct Unattended : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override { e2e::BuildGame(box, testgames::TwoTraders); }

  // In the sandbox, with the environment cron gives a job.
  Streams Run(const std::vector<std::string>& args, const std::string& date = e2e::Friday) {
    auto r = e2e::RunShell(
        box, "env -i PATH=/usr/bin:/bin NO_FAKE_STAT=1 " + e2e::SlvictorCommand(args, date) + " <&- 2> .stderr.txt");
    Streams s{r.exitCode, r.output, testsupport::ReadFile(box / ".stderr.txt")};
    fs::remove(box / ".stderr.txt");
    return s;
  }
  // Last night's bulletin, which a run that makes none must leave.
  void LastNight() { testsupport::WriteFile(box / "SLX1BULL.ASC", "last night's ranking\r\n"); }
  bool LastNightKept() { return testsupport::ReadFile(box / "SLX1BULL.ASC") == "last night's ranking\r\n"; }
};

// Changed `hours` before the runs' own (standing) clock.
void Age(const fs::path& file, int hours) {
  const std::string command = "faketime -f " + e2e::ShellQuote(e2e::Friday) + " touch -d '" + std::to_string(hours) +
                              " hours ago' " + e2e::ShellQuote(file.string());
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(Unattended, RunsThatMakeNoBulletinsEndWithTheirCodeAndSayWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const fs::path&)> prepare;
    int exit;
    std::vector<std::string> errors;  // on standard error, in this order
  };
  const std::vector<Case> cases = {
      {"a typo for the only form",
       {"/DP:GAME", "/DAY:A", "/ACSII"},
       {},
       run::ExitUsage,
       {"\xC2\xBB Unknown option /ACSII ignored...\n", "\xC2\xBB No bulletin formats specified...\n"}},
      {"a parameter file that is not there",
       {"@nosuch.opt"},
       {},
       run::ExitUsage,
       {"Error opening parameter file: nosuch.opt.\n"}},
      {"an end date in no form the run reads",
       {"/DP:GAME", "/DAY:A", "/ASCII", "/ENDBYDATE:31-12-2026"},
       {},
       run::ExitUsage,
       {"\xC2\xBB INVALID DATE specified for /ENDBYDATE.\n",
        "  Write the date as MM-DD-YYYY, MMDDYYYY or YYYY-MM-DD (31-12-2026 is none of them).\n"}},
      {"an end score with digit groups",
       {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCALC", "/ENDBYSCORE:5,000,000"},
       {},
       run::ExitUsage,
       {"\xC2\xBB INVALID SCORE VALUE specified for /ENDBYSCORE.\n"}},
      {"messages without an end",
       {"/DP:GAME", "/DAY:A", "/ASCII", "/SENDMSG"},
       {},
       run::ExitUsage,
       {"\xC2\xBB /SENDMSG requires /ENDBYDATE or /ENDBYSCORE.\n"}},
      {"weights that cannot be read",
       {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCALC"},
       [](const fs::path& b) { fs::create_symlink("/dev/zero", b / "SLVICTOR.VAL"); },
       run::ExitValuesUnreadable,
       {"ERROR: Unable to open calculation values file.\n",
        "\xC2\xBB No bulletins made: the ranking by value needs the weights of SLVICTOR.VAL...\n"}},
      {"an old lock of another host",
       {"/DP:GAME", "/DAY:A", "/ASCII"},
       [](const fs::path& b) {
         testsupport::WriteFile(b / "PADLOCK.$$$", "node2 4242\r\n");
         Age(b / "PADLOCK.$$$", 50);
       },
       run::ExitOldLock,
       {"\xC2\xBB Bulletins are LOCKED by another node...\n",
        "\xC2\xBB PADLOCK.$$$ was made 2 days 2 hours ago and names process 4242 on host node2: no run here may "
        "take it over...\n",
        "  If no node is making bulletins now, remove it: rm '"}},
      {"an old lock of another node in the form with the boot id",
       {"/DP:GAME", "/DAY:A", "/ASCII"},
       [](const fs::path& b) {
         testsupport::WriteFile(b / "PADLOCK.$$$", "node2 4242 0c9d3a5e-7f21-4b8e-9a6d-2f4e8b1c7d30\r\n");
         Age(b / "PADLOCK.$$$", 3);
       },
       run::ExitOldLock,
       {"\xC2\xBB PADLOCK.$$$ was made 3 hours 0 minutes ago and names process 4242 on host node2: no run here may "
        "take it over...\n",
        "  If no node is making bulletins now, remove it: rm '"}},
      {"an old empty lock",
       {"/DP:GAME", "/DAY:A", "/ASCII"},
       [](const fs::path& b) {
         testsupport::WriteFile(b / "PADLOCK.$$$", "");
         Age(b / "PADLOCK.$$$", 2);
       },
       run::ExitOldLock,
       {"\xC2\xBB PADLOCK.$$$ was made 2 hours 0 minutes ago and is empty, so it names no run: no run here may take "
        "it over...\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"SLVICTOR.VAL", "PADLOCK.$$$"}) fs::remove(box / name);
    LastNight();
    if (c.prepare) c.prepare(box.dir);
    const Streams s = Run(c.args);
    EXPECT_EQ(s.exitCode, c.exit) << s.out << s.err;
    std::size_t at = 0;
    for (const std::string& error : c.errors) {
      at = s.err.find(error, at);
      EXPECT_NE(at, std::string::npos) << "missing: " << error << "\nin:\n" << s.err;
      if (at == std::string::npos) break;
    }
    EXPECT_FALSE(Contains(s.out, "ERROR")) << s.out;
    EXPECT_TRUE(LastNightKept());
    EXPECT_FALSE(Contains(s.err, "SLCFIG.DAT")) << s.err;
  }
}

TEST_F(Unattended, BulletinsThatCannotBeMadeEndWithTheirCodeAfterTheOthers) {
  fs::create_symlink("/dev/full", box / "SLX1BULL.ANS");
  Streams s = Run({"/DP:GAME", "/DAY:A", "/ASCII", "/ANSI"});
  EXPECT_EQ(s.exitCode, run::ExitBulletinsFailed) << s.out << s.err;
  EXPECT_EQ(s.err, "ERROR: Unable to write ANSI Ranking bulletin.\n  SLX1BULL.ANS: No space left on device\n");
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));

  s = Run({"/DP:GAME", "/DAY:A", "/ASCII", "/BLTDIR:nosuchdir"});
  EXPECT_EQ(s.exitCode, run::ExitBulletinsFailed) << s.out << s.err;
  EXPECT_TRUE(Contains(s.err, "ERROR: Unable to create ASCII Ranking bulletin.\n")) << s.err;

  // The end of the game comes first: the batch must see it.
  fs::remove(box / "ENDGAME.$$$");
  s = Run({"/DP:GAME", "/DAY:A", "/ASCII", "/ANSI", "/ENDBYDATE:2026-12-01"});
  EXPECT_EQ(s.exitCode, 1) << s.out << s.err;
  EXPECT_TRUE(Contains(s.err, "Unable to write ANSI Ranking bulletin")) << s.err;
  EXPECT_TRUE(fs::exists(box / "ENDGAME.$$$"));
}

TEST_F(Unattended, ARunThatMayGoOnStillEndsWithZero) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* date;
    bool locked;  // by a young lock of another host
    const char* says;
  };
  const std::vector<Case> cases = {
      {"bulletins made", {"/DP:GAME", "/DAY:A", "/ASCII"}, e2e::Friday, false, "End SL-VICTOR Run..."},
      {"not a run day", {"/DP:GAME", "/ASCII"}, e2e::Tuesday, false, "Today is not SL-VICTOR's day to run..."},
      {"a young lock of another host",
       {"/DP:GAME", "/DAY:A", "/ASCII"},
       e2e::Friday,
       true,
       "Bulletins are LOCKED by another node..."},
      {"an end date written the ISO way",
       {"/DP:GAME", "/DAY:A", "/ASCII", "/ENDBYDATE:2026-12-31"},
       e2e::Friday,
       false,
       "End SL-VICTOR Run..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"SLX1BULL.ASC", "PADLOCK.$$$"}) fs::remove(box / name);
    if (c.locked) {
      testsupport::WriteFile(box / "PADLOCK.$$$", "node2 4242\r\n");
      Age(box / "PADLOCK.$$$", 0);
    }
    const Streams s = Run(c.args, c.date);
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_TRUE(Contains(s.out + s.err, c.says)) << s.out << s.err;
    EXPECT_FALSE(Contains(s.err, "ago and")) << s.err;
  }
  // And the ISO end date is read as the date it names, in the C locale too.
  const Streams s = Run({"/DP:GAME", "/DAY:A", "/ASCII", "/ENDBYDATE:2026-12-25"});
  EXPECT_EQ(s.exitCode, 1) << s.out << s.err;
}

TEST_F(Unattended, WarningsGoToStandardErrorBeforeTheGameIsOpened) {
  // A /DP cut at 40 characters would name another game: the run stops
  // on standard error before any game file is opened.
  const std::string longPath = "GAME/" + std::string(40, 'x');
  Streams s = Run({"/DP:" + longPath, "/ASCII"});
  EXPECT_EQ(s.exitCode, run::ExitUsage);
  EXPECT_TRUE(Contains(s.err, "\xC2\xBB Path too long for /DP: " + longPath + "\n")) << s.err;
  EXPECT_FALSE(Contains(s.err + s.out, "**ERROR**")) << s.err;

  // Options that look like a Linux program's: a warning, never a game error.
  e2e::Sandbox empty;
  for (const char* option : {"-v", "--HELP", "--verbose"}) {
    SCOPED_TRACE(option);
    auto r = e2e::RunShell(empty, "env -i PATH=/usr/bin:/bin " + e2e::SlvictorCommand({option}) + " 2>&1 >/dev/null");
    EXPECT_EQ(r.exitCode, run::ExitUsage);
    EXPECT_TRUE(Contains(r.output, std::string("\xC2\xBB Unknown option ") + option + " ignored...\n")) << r.output;
    EXPECT_FALSE(Contains(r.output, "SLCFIG")) << r.output;
    EXPECT_TRUE(fs::is_empty(empty.dir));
  }

  // What a run ignores in silence otherwise.
  std::string file;
  for (int k = 1; k <= 25; ++k) file += k == 1 ? "/DP:GAME\r\n" : k == 2 ? "/ASCII\r\n" : "/JOURNAL\r\n";
  testsupport::WriteFile(box / "node1", file);
  s = Run({"/BLTDIR:bbs@node1"});
  EXPECT_TRUE(Contains(s.err,
                       "\xC2\xBB The argument /BLTDIR:bbs@node1 holds an \"@\": the options are read from "
                       "the parameter file node1...\n"))
      << s.err;
  EXPECT_TRUE(Contains(s.err, "\xC2\xBB Parameter file line 21 and after ignored: only 20 options are read...\n"))
      << s.err;
  s = Run({"/DP:GAME", "/ASCII", "/JOURNAL", "/DAY:FRI", "/ENDBYSCORE:100", "/JLINES:ALL"});
  EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
  for (const char* warning :
       {"\xC2\xBB /DAY:FRI holds characters that name no day (F, I): days are 1 (Sunday) to 7 (Saturday), R (at "
        "random) and A (every day)...\n",
        "\xC2\xBB /ENDBYSCORE needs /MODE:BYCALC: in this mode no player's value is calculated, so the game cannot "
        "end by score...\n",
        "\xC2\xBB /JLINES:ALL is not a number: the journals hold no lines...\n"})
    EXPECT_TRUE(Contains(s.err, warning)) << warning << s.err;
  s = Run({"/DP:GAME", "/ASCII", "/DAY", "/JLINES:99999"});
  EXPECT_TRUE(Contains(s.err, "\xC2\xBB /DAY names no day: no bulletins are made on any day")) << s.err;
  EXPECT_TRUE(Contains(s.err, "\xC2\xBB /JLINES:99999 is more than 65535: the journals hold at most 65535 lines...\n"))
      << s.err;
}

// A root run (a root crontab) makes its new files the board's, not root's.
TEST_F(Unattended, FilesARootRunCreatesBelongToTheirDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  for (const char* dir : {".", "GAME", "OUT"}) {
    fs::create_directories(box / dir);
    ASSERT_EQ(::chown((box / dir).c_str(), 65534, 65534), 0);
  }
  for (const char* name : {"GAME/SLOPENG.DAT", "GAME/SLSMF.DAT"}) fs::remove(box / name);
  const Streams s =
      Run({"/DP:GAME", "/DAY:A", "/ASCII", "/JOURNAL", "/BLTDIR:OUT", "/ENDBYDATE:2026-12-01", "/SENDMSG"});
  EXPECT_EQ(s.exitCode, 1) << s.out << s.err;
  for (const char* name :
       {"GAME/SLOPENG.DAT", "GAME/SLSMF.DAT", "OUT/SLX1BULL.ASC", "OUT/SLX1JRNL.ASC", "SLVICTOR.VAL", "ENDGAME.$$$"}) {
    struct stat st {};
    ASSERT_EQ(::stat((box / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, 65534u) << name;
    EXPECT_EQ(st.st_gid, 65534u) << name;
  }
}

}  // namespace
