// Whole runs of the program: day decision, options, help, parameter files,
// the lock file and the transcript written when output is not a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "bulletins/forms.h"
#include "e2e/harness.h"
#include "run/optiontable.h"
#include "run/run.h"
#include "support/files.h"
#include "support/games.h"

namespace {

using e2e::Contains;
using e2e::RunSlvictor;
namespace fs = std::filesystem;

struct RunFixture : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override { e2e::BuildGame(box, testgames::OneTrader, "GAME"); }
};

TEST_F(RunFixture, FridayIsTheDefaultRunDay) {
  auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Checking Day...")) << r.output;
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB End SL-VICTOR Run...")) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));
  EXPECT_TRUE(fs::exists(box / "SLVICTOR.VAL"));
  EXPECT_FALSE(fs::exists(box / "PADLOCK.$$$"));
}

TEST_F(RunFixture, OtherDaysMakeNothing) {
  auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII"}, e2e::Tuesday);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Today is not SL-VICTOR's day to run...")) << r.output;
  EXPECT_FALSE(fs::exists(box / "SLX1BULL.ASC"));
  EXPECT_FALSE(fs::exists(box / "SLVICTOR.VAL"));
  EXPECT_FALSE(fs::exists(box / "PADLOCK.$$$"));
}

TEST_F(RunFixture, DayOptionChoosesTheDays) {
  struct Case {
    const char* option;
    const char* date;
    bool runs;
  } cases[] = {
      {"/DAY:3", e2e::Tuesday, true}, {"/DAY:17", e2e::Tuesday, false}, {"/DAY:A", e2e::Tuesday, true},
      {"/day:a", e2e::Tuesday, true}, {"/DAY", e2e::Friday, false},     {"/DAY:5", e2e::Friday, false},
      {"/DAY:6", e2e::Friday, true},  {"/DAY:xyz", e2e::Friday, false},
  };
  for (const auto& c : cases) {
    fs::remove(box / "SLX1BULL.ASC");
    auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII", c.option}, c.date);
    EXPECT_EQ(r.exitCode, 0) << c.option;
    EXPECT_EQ(fs::exists(box / "SLX1BULL.ASC"), c.runs) << c.option << " on " << c.date << "\n" << r.output;
  }
}

TEST_F(RunFixture, RandomDayRunsOnSomeDaysOnly) {
  int runs = 0;
  const int tries = 24;
  for (int k = 0; k < tries; ++k) {
    std::string time = "2026-12-22 10:00:" + std::string(k < 10 ? "0" : "") + std::to_string(k);
    auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII", "/DAY:R"}, time);
    if (Contains(r.output, "End SL-VICTOR Run")) ++runs;
  }
  EXPECT_GT(runs, 0);
  EXPECT_LT(runs, tries);
}

TEST_F(RunFixture, NoBulletinFormStopsBeforeAnyFile) {
  auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, run::ExitUsage);
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB No bulletin formats specified...")) << r.output;
  EXPECT_FALSE(Contains(r.output, "Checking Day"));
  EXPECT_FALSE(fs::exists(box / "SLVICTOR.VAL"));
}

TEST_F(RunFixture, InvalidOptionsStopWithTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"/PCB", "/WC"}, "\xC2\xBB Choose /WC -or- /PCB.  They cannot be used together."},
      {{"/WC", "/PCB"}, "\xC2\xBB Choose /WC -or- /PCB.  They cannot be used together."},
      {{"/ASCII", "/BLTNAME:MY*FILE"}, "\xC2\xBB Invalid filename specified for /BLTNAME."},
      {{"/ASCII", "/JNLNAME:A;B"}, "\xC2\xBB Invalid filename specified for /JNLNAME."},
      {{"/ASCII", "/ENDBYDATE:02302027"}, "\xC2\xBB INVALID DATE specified for /ENDBYDATE."},
      {{"/ASCII", "/ENDBYSCORE:0"},
       "\xC2\xBB INVALID SCORE VALUE specified for /ENDBYSCORE.\n  Range is 1 - 2,147,483,647."},
      {{"/ASCII", "/ENDBYSCORE:-5"}, "INVALID SCORE VALUE"},
      {{"/ASCII", "/ENDBYSCORE:X"}, "INVALID SCORE VALUE"},
      {{"/ASCII", "/ENDBYSCORE:2147483648"}, "INVALID SCORE VALUE"},
      {{"/ASCII", "/SENDMSG"}, "\xC2\xBB /SENDMSG requires /ENDBYDATE or /ENDBYSCORE."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"/DP:GAME", "/DAY:A"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunSlvictor(box, args, e2e::Friday);
    EXPECT_EQ(r.exitCode, run::ExitUsage) << c.message;
    EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
    EXPECT_FALSE(Contains(r.output, "Checking Day")) << c.message;
  }
  auto ok = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/ENDBYSCORE:2147483647", "/SENDMSG"}, e2e::Friday);
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_TRUE(Contains(ok.output, "End SL-VICTOR Run")) << ok.output;
}

// Every file the names of a run could reach, below the sandbox's parent.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// A name that would leave the bulletin directory, hide its file or open a
// Windows device stops the run before any file is opened.
TEST_F(RunFixture, BulletinNamesAreOneFileNameInTheirDirectory) {
  fs::create_directories(box / "BBS/OUT");
  fs::rename(box / "GAME", box / "BBS/GAME");
  const char* escapes[] = {"../escaped", "../../x", "..\\winesc", "..",  ".hidden", "A.B.C",    "A.",   "",
                           "CON",        "nul",     "AUX.DB",     "PRN", "COM1",    "com9.ASC", "LPT1", "LPT9.X"};
  struct Case {
    std::string option, value;
  };
  std::vector<Case> cases;
  for (const char* option : {"BLTNAME", "JNLNAME", "MOVNAME", "FAMENAME"})
    for (const char* name : escapes) cases.push_back({option, name});
  for (const char* name : {"COM1", "AUX.DB", "hdir/NUL", "OUT\\con.db", "OUT/", "OUT/..", ".hidden", "Lpt9.x"})
    cases.push_back({"HISTORY", name});
  const std::vector<std::string> before = FilesBelow(box.dir);
  for (const Case& c : cases) {
    // The option first: of two /HISTORY the first counts.
    auto r = RunSlvictor(box,
                         {"/" + c.option + ":" + c.value, "/DP:GAME", "/DAY:A", "/ASCII", "/PCB", "/JOURNAL",
                          "/HISTORY", "/JSON", "/BLTDIR:OUT"},
                         e2e::Friday, "BBS");
    EXPECT_EQ(r.exitCode, run::ExitUsage) << c.option << ":" << c.value << "\n" << r.output;
    EXPECT_TRUE(Contains(r.output, "Invalid filename specified for /" + c.option + ".")) << r.output;
    EXPECT_EQ(FilesBelow(box.dir), before) << c.option << ":" << c.value;  // not even the values file
  }
  auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/BLTDIR:OUT", "/BLTNAME:RANK.X", "/HISTORY:OUT/h.b.db"},
                       e2e::Friday, "BBS");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "BBS/OUT/RANK.X.ASC"));
}

// Two names of one file: the later bulletin would replace the earlier and
// the run count both. Refused before the values file or the lock is touched.
TEST_F(RunFixture, NamesOfOneFileStopTheRunNamingBothOptions) {
  fs::create_directory(box / "OUT");
  struct Case {
    std::vector<std::string> args;
    std::string first, second;
  } cases[] = {
      {{"/MOVNAME:SLX1BULL"}, "/BLTNAME", "/MOVNAME"},
      {{"/FAMENAME:SLX1JRNL"}, "/JNLNAME", "/FAMENAME"},
      {{"/JNLNAME:SLX1BULL"}, "/BLTNAME", "/JNLNAME"},
      {{"/MOVNAME:slx1fame"}, "/MOVNAME", "/FAMENAME"},
      {{"/MOVNAME:SLX1BULL.ASC"}, "/BLTNAME", "/MOVNAME"},      // the @-code form has no extension
      {{"/JNLNAME:SLX1BULL.JSON"}, "/BLTNAME", "/JNLNAME"},     // the ranking's JSON file
      {{"/HISTORY:slx1bull.htm"}, "/BLTNAME", "/HISTORY"},      // the history is counted in any case
      {{"/HISTORY:.\\SLX1FAME.ANS"}, "/FAMENAME", "/HISTORY"},  // and in any spelling of its directory
      {{"/BLTNAME:SLHIST.DB-WAL"}, "/BLTNAME", "/HISTORY"},
      {{"/BLTNAME:SLVICTOR.VAL"}, "/BLTNAME", "the values file"},
      {{"/BLTNAME:PADLOCK.$$$"}, "/BLTNAME", "the lock file"},
      {{"/JNLNAME:ENDGAME.$$$"}, "/JNLNAME", "the end marker"},
      {{"/BLTDIR:GAME", "/FAMENAME:SLUSER.DAT"}, "/FAMENAME", "the game's files (/DP)"},
      {{"/BLTDIR:OUT\\..\\GAME", "/BLTNAME:SLCFIG.DAT"}, "/BLTNAME", "the game's files (/DP)"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // By its whole path (when the sandbox's path leaves it short enough).
  if (const std::string whole = box.dir.string() + "/SLX1JRNL"; whole.size() <= 40)
    all.push_back({{"/HISTORY:" + whole}, "/JNLNAME", "/HISTORY"});
  const std::vector<std::string> before = FilesBelow(box.dir);
  for (const Case& c : all) {
    std::vector<std::string> args = c.args;
    for (const char* more : {"/DP:GAME", "/DAY:A", "/ASCII", "/ANSI", "/PCB", "/HTML", "/JOURNAL", "/HISTORY", "/JSON"})
      args.emplace_back(more);
    auto r = RunSlvictor(box, args, e2e::Friday);
    EXPECT_EQ(r.exitCode, run::ExitUsage) << c.args[0] << "\n" << r.output;
    EXPECT_TRUE(Contains(r.output, c.first + " and " + c.second + " name the same file")) << r.output;
    EXPECT_EQ(FilesBelow(box.dir), before) << c.args[0];
  }
  // A name no run of these options makes is no collision.
  auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MOVNAME:SLX1BULL", "/JNLNAME:SLX1BULL"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));
}

// A path longer than an option's value holds would, cut, name another
// place: the first 40 characters of each name one that exists.
TEST_F(RunFixture, APathCutShortStopsTheRunNamingItAsTyped) {
  const std::string forty(40, 'n');
  fs::create_directory(box / forty);
  fs::create_directory(box / ("GAME" + std::string(36, 'g')));
  e2e::BuildGame(box, testgames::OneTrader, "GAME" + std::string(36, 'g'));
  struct Case {
    const char* option;
    std::string path;
  } cases[] = {
      {"BLTDIR", forty + "2"},
      {"DP", "GAME" + std::string(36, 'g') + "2"},
      {"HISTORY", forty + "/"},
  };
  const std::vector<std::string> before = FilesBelow(box.dir);
  for (const Case& c : cases) {
    // The option first: of two the first counts.
    const auto r = RunSlvictor(
        box, {"/" + std::string(c.option) + ":" + c.path, "/DP:GAME", "/DAY:A", "/ASCII", "/HISTORY"}, e2e::Friday);
    EXPECT_EQ(r.exitCode, run::ExitUsage) << c.option << "\n" << r.output;
    EXPECT_TRUE(Contains(r.output, "Path too long for /" + std::string(c.option) + ": " + c.path + "\n")) << r.output;
    EXPECT_FALSE(Contains(r.output, "Option cut")) << r.output;
    EXPECT_EQ(FilesBelow(box.dir), before) << c.option;
  }
}

// A parameter file that a Windows editor saved as UTF-8 begins with a
// byte-order mark, which is no part of its first option.
TEST_F(RunFixture, AByteOrderMarkBeforeTheParameterFileIsIgnored) {
  testsupport::WriteFile(box / "OPTS.TXT", "\xEF\xBB\xBF/DP:GAME\r\n/ASCII\r\n/DAY:A\r\n");
  const auto r = RunSlvictor(box, {"@OPTS.TXT"}, e2e::Tuesday);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "Unknown option")) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));
}

TEST_F(RunFixture, HelpShowsBothPagesWithoutAPromptInABatch) {
  e2e::BuildGame(box, testgames::OneTrader, ".");  // the configuration is read before the options
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/?"}, {"-h"}, {"help"}, {"?"}, {"/ASCII", "/HELP"}}) {
    auto r = RunSlvictor(box, args, e2e::Friday);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Contains(r.output, " /DP:[path]          Specifies where to find the Star Lanes data files."))
        << r.output;
    // No one to press a key: no prompt, the second page right after the first.
    EXPECT_FALSE(Contains(r.output, "[More - Press any key]")) << r.output;
    EXPECT_TRUE(Contains(r.output, "Causes messages to be sent to all players when game ends.\n\n /BLTNAME:[Filename]"))
        << r.output;
    EXPECT_TRUE(Contains(r.output, " /JLINES:[Lines]     Causes journal bulletins to not exceed [Lines] lines."));
    EXPECT_TRUE(Contains(r.output, " /?, /H, /HELP       Displays this help screen."));
    EXPECT_TRUE(Contains(r.output, " /HISTORY[:Filename] Keeps every run in a history database (SLHIST.DB),\n"));
    EXPECT_FALSE(Contains(r.output, "Checking Day"));
    EXPECT_FALSE(fs::exists(box / "SLX1BULL.ASC"));
  }
}

TEST_F(RunFixture, ParameterFileReplacesTheCommandLine) {
  // Blank lines, comments and blanks around an option are the sysop's own.
  testsupport::WriteFile(box / "OPTS.TXT",
                         "# nightly options\r\n\r\n/DP:GAME\r\n/ANSI\r\n; by value\r\n/MODE:bycalc\r\n"
                         "  /ASCII \t\r\n   # an indented note\r\n\t/DAY:A");
  auto r = RunSlvictor(box, {"/PCB", "@OPTS.TXT"}, e2e::Tuesday);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "Unknown option")) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ANS"));
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));
  EXPECT_FALSE(fs::exists(box / "SLX1BULL"));  // the other arguments are ignored
  EXPECT_TRUE(Contains(r.output, "Reading and Calculating User Values")) << r.output;
}

TEST_F(RunFixture, HostileCommandLinesAndParameterFiles) {
  std::vector<std::string> many = {"/DP:GAME", "/ASCII", "/DAY:A"};
  for (int k = 0; k < 1000; ++k) many.push_back(k % 3 == 0 ? "" : "/X" + std::to_string(k));
  auto r = RunSlvictor(box, many);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "End SL-VICTOR Run")) << r.output;

  r = RunSlvictor(box, {"/DP:GAME", "/ASCII", "/DAY:A", std::string(10000, 'Q') + ":" + std::string(10000, 'v'),
                        "/BLTNAME:\xE4\x81\xFF", "/JNLNAME:" + std::string(5000, '\xB0')});
  EXPECT_EQ(r.exitCode, run::ExitUsage) << r.output;
  EXPECT_TRUE(Contains(r.output, "Invalid filename specified for /BLTNAME.")) << r.output;  // bytes above 126

  // Long lines, a NUL byte, a blank line, no final line end; only 20 lines count.
  using namespace std::string_literals;
  std::string file = "/DP:GAME\n/ASCII\r\n/DAY:A\n"s + std::string(100000, 'L') + "\n/JOURNAL:\0x\n\r\n"s;
  for (int k = 0; k < 30; ++k) file += "/Y" + std::to_string(k) + "\n";
  file += "/PCB";
  testsupport::WriteFile(box / "OPTS.TXT", file);
  r = RunSlvictor(box, {"@OPTS.TXT"}, e2e::Tuesday);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1JRNL.ASC"));  // the line with a NUL still names JOURNAL
  EXPECT_FALSE(fs::exists(box / "SLX1BULL"));     // /PCB stands on line 37
}

TEST_F(RunFixture, MissingParameterFileStopsBeforeTheBanner) {
  auto r = RunSlvictor(box, {"/ASCII", "@NOPE.TXT"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, run::ExitUsage);
  EXPECT_EQ(e2e::WithoutStartLine(r.output), "Error opening parameter file: NOPE.TXT.\n");
  fs::create_directory(box / "ADIR");
  r = RunSlvictor(box, {"@ADIR"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, run::ExitUsage);
  EXPECT_EQ(e2e::WithoutStartLine(r.output), "Error opening parameter file: ADIR.\n");
  // An "@" inside a value names a parameter file too: the run says why it looked for one.
  r = RunSlvictor(box, {"/ASCII", "/BLTDIR:bbs@node1"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, run::ExitUsage);
  EXPECT_EQ(e2e::WithoutStartLine(r.output),
            "The argument /BLTDIR:bbs@node1 holds an \"@\", so it names a parameter file.\n"
            "Error opening parameter file: node1.\n");
}

TEST_F(RunFixture, LockTakenByAnotherNode) {
  testsupport::WriteFile(box / "PADLOCK.$$$", "");
  auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Bulletins are LOCKED by another node...")) << r.output;
  EXPECT_TRUE(fs::exists(box / "PADLOCK.$$$"));
  EXPECT_TRUE(fs::exists(box / "SLVICTOR.VAL"));  // read or created before the lock is looked at
  EXPECT_FALSE(fs::exists(box / "SLX1BULL.ASC"));
}

std::string ThisHost() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// The number of a process that has ended.
long EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(RunFixture, LockLeftByARunOfThisHostThatHasEndedIsTakenOver) {
  const std::string host = ThisHost();
  const long ended = EndedProcess();
  struct Case {
    const char* what;
    std::string lock;
    bool takenOver;
  } cases[] = {
      {"ended run of this host", host + " " + std::to_string(ended) + "\r\n", true},
      {"run of this host that lives", host + " " + std::to_string(::getpid()) + "\r\n", false},
      {"run of another host", "elsewhere." + host + " " + std::to_string(ended) + "\r\n", false},
      {"empty lock of an older version", "", false},
      {"no line end", host + " " + std::to_string(ended), false},
      {"another form", "locked by the sysop\r\n", false},
      {"two lines", host + " " + std::to_string(ended) + "\r\nmore\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(box / "SLX1BULL.ASC");
    testsupport::WriteFile(box / "PADLOCK.$$$", c.lock);
    auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII", "/DAY:A"}, e2e::Friday);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string takeOver =
        "\xC2\xBB Taking over the lock left by process " + std::to_string(ended) + ", which has ended...\n";
    EXPECT_EQ(Contains(r.output, takeOver), c.takenOver) << r.output;
    EXPECT_EQ(Contains(r.output, "Bulletins are LOCKED by another node..."), !c.takenOver) << r.output;
    EXPECT_EQ(fs::exists(box / "SLX1BULL.ASC"), c.takenOver);
    // Taken over, it goes at the end of the run; respected, it stays as it was.
    EXPECT_EQ(fs::exists(box / "PADLOCK.$$$"), !c.takenOver);
    if (!c.takenOver) {
      EXPECT_EQ(testsupport::ReadFile(box / "PADLOCK.$$$"), c.lock);
    }
  }
}

TEST_F(RunFixture, TranscriptIsPlainText) {
  auto r = RunSlvictor(box, {"/DP:GAME", "/ASCII", "/ANSI"}, e2e::Friday);
  EXPECT_EQ(r.output.find('\x1B'), std::string::npos);
  EXPECT_EQ(r.output.find('\r'), std::string::npos);
  // When and where it ran, for a log of many runs; then the banner.
  EXPECT_TRUE(r.output.starts_with("slvictor 1.3 run at 2026-12-25 22:05:07 in " + box.dir.string() + "\n"))
      << r.output;
  EXPECT_EQ(e2e::WithoutStartLine(r.output).substr(0, 80),
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n");
  // It ends with what it made.
  EXPECT_TRUE(
      r.output.ends_with("\xC2\xBB Made 2 bulletins (ASCII, ANSI): 1 player ranked BYRANK...\n"
                         "\xC2\xBB End SL-VICTOR Run...\n"))
      << r.output;
  std::string title = std::string(19, ' ') + "SL-VICTOR  v1.3. (Gamma Run 4 Compatible)" + std::string(19, ' ');
  EXPECT_TRUE(Contains(r.output, "\n" + title + "\n")) << r.output;
}

TEST(Startup, MissingConfigEndsWith99BeforeTheBanner) {
  e2e::Sandbox box;
  auto r = RunSlvictor(box, {"/DP:NOGAME", "/ASCII"}, e2e::Friday);
  EXPECT_EQ(r.exitCode, 99);
  EXPECT_EQ(e2e::WithoutStartLine(r.output),
            "**ERROR** [3] - Path not found. (No such file or directory)\nThis error occurred: Opening "
            "NOGAME/SLCFIG.DAT\n");
}

}  // namespace

namespace {

// Runs in a directory that holds nothing, with the streams apart.
struct Streams {
  int exitCode;
  std::string out, err;
};

Streams RunApart(const e2e::Sandbox& box, const std::vector<std::string>& args, const std::string& dir) {
  fs::create_directories(box / dir);
  auto r = e2e::RunShell(
      box, "cd " + e2e::ShellQuote((box / dir).string()) + " && " + e2e::SlvictorCommand(args) + " 2> ../stderr.txt");
  Streams s{r.exitCode, r.output, testsupport::ReadFile(box / "stderr.txt")};
  fs::remove(box / "stderr.txt");
  return s;
}

TEST_F(RunFixture, HelpAndVersionNeedNoGame) {
  auto s = RunApart(box, {"--help"}, "empty");
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_TRUE(s.out.starts_with("Usage: slvictor [option...]\n")) << s.out;
  for (const char* option : {"/DP:", "/DAY", "/ASCII", "/ANSI", "/PCB", "/WC", "/CTRLA", "/HTML", "/JOURNAL",
                             "/MODE:", "/ENDBYDATE:", "/ENDBYSCORE:", "/SENDMSG",
                             "/BLTNAME:", "/JNLNAME:", "/BLTDIR:", "/JLINES:", "Exit status", "man slvictor"})
    EXPECT_TRUE(Contains(s.out, option)) << option;
  EXPECT_EQ(s.err, "");
  s = RunApart(box, {"/ASCII", "--version"}, "empty");
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_TRUE(s.out.starts_with("slvictor 1.3 (SL-VICTOR v1.3.")) << s.out;
  EXPECT_TRUE(Contains(s.out, "MIT License")) << s.out;
  EXPECT_TRUE(fs::is_empty(box / "empty")) << "--help or --version touched a file";
  // The help screen itself needs no game either.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"/?"}, {"-h"}, {"/HELP"}}) {
    s = RunApart(box, args, "empty");
    EXPECT_EQ(s.exitCode, 0) << s.out << s.err;
    EXPECT_TRUE(Contains(s.out, "Displays this help screen.")) << s.out;
    EXPECT_EQ(s.err, "");
  }
  EXPECT_TRUE(fs::is_empty(box / "empty"));
}

// The help screen and the --help summary name the same options, and no
// line of the screen is wider than the screen.
TEST_F(RunFixture, HelpScreenListsEveryOptionOfTheSummary) {
  e2e::BuildGame(box, testgames::OneTrader, ".");
  const std::string summary = RunApart(box, {"--help"}, "empty").out;
  const std::string screen = RunSlvictor(box, {"/?"}, e2e::Friday).output;
  std::istringstream lines(summary);
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  /")) continue;
    // "  /BLTNAME:name ...", "  /?, /H, /HELP ...": each option's name.
    std::istringstream names(line.substr(2, 20));
    for (std::string name; std::getline(names, name, ',');) {
      name = name.substr(name.find('/'));
      name = name.substr(0, name.find_first_of(":[ "));
      ++options;
      EXPECT_TRUE(Contains(screen, " " + name)) << name << " is not on the help screen:\n" << screen;
    }
  }
  EXPECT_GE(options, 22);
  std::istringstream shown(screen);
  for (std::string line; std::getline(shown, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(RunFixture, ErrorsGoToStandardErrorAndTheRestToStandardOutput) {
  // A bulletin that cannot be made, an invalid option, a data-file failure.
  auto s = RunApart(box, {"/DP:../GAME", "/DAY:A", "/ASCII", "/BLTDIR:NOWHERE"}, "run");
  EXPECT_EQ(s.exitCode, run::ExitBulletinsFailed);
  EXPECT_EQ(s.err,
            "ERROR: Unable to create ASCII Ranking bulletin.\n  NOWHERE/SLX1BULL.ASC: No such file or directory\n");
  EXPECT_FALSE(Contains(s.out, "ERROR")) << s.out;
  EXPECT_TRUE(Contains(s.out, "  \xC2\xBB Opening ASCII bulletins...\n    \xC2\xBB Reading Users...\n")) << s.out;
  s = RunApart(box, {"/DP:../GAME", "/ASCII", "/MODE:BYCALC", "/ENDBYSCORE:0"}, "run");
  EXPECT_EQ(s.err, "\xC2\xBB INVALID SCORE VALUE specified for /ENDBYSCORE.\n  Range is 1 - 2,147,483,647.\n");
  s = RunApart(box, {"/DP:NOWHERE", "/ASCII"}, "run");
  EXPECT_EQ(s.exitCode, 99);
  EXPECT_EQ(s.err,
            "**ERROR** [3] - Path not found. (No such file or directory)\nThis error occurred: Opening "
            "NOWHERE/SLCFIG.DAT\n");
  EXPECT_EQ(e2e::WithoutStartLine(s.out), "");
  // Both into one file: in the order they were written.
  auto r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/BLTDIR:NOWHERE"});
  EXPECT_TRUE(Contains(r.output,
                       "  \xC2\xBB Opening ASCII bulletins...\nERROR: Unable to create ASCII Ranking "
                       "bulletin.\n  NOWHERE/SLX1BULL.ASC: No such file or directory\n    \xC2\xBB Reading Users...\n"))
      << r.output;
}

TEST_F(RunFixture, TyposAreNamedAndTheRunGoesOn) {
  auto r = RunSlvictor(box, {"/DP:GAME", "/ACSII"});
  EXPECT_EQ(r.exitCode, run::ExitUsage);
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Unknown option /ACSII ignored...\n")) << r.output;
  EXPECT_TRUE(Contains(r.output, "No bulletin formats specified...")) << r.output;

  r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCLAC"});
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Unknown mode BYCLAC for /MODE ignored: the ranking is BYRANK...\n"))
      << r.output;
  EXPECT_TRUE(Contains(testsupport::ReadFile(box / "SLX1BULL.ASC"), "Rank  Alignment"));

  const std::string longDir = "OUT" + std::string(42, 'X');
  r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/BLTDIR:" + longDir});
  EXPECT_EQ(r.exitCode, run::ExitUsage) << r.output;  // a path cut short would name another directory
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Path too long for /BLTDIR: " + longDir + "\n")) << r.output;

  // A parameter file's name is cut to 79 characters: read, and said.
  const std::string name(79, 'P');
  testsupport::WriteFile(box / name, "/DP:GAME\r\n/ASCII\r\n");
  r = RunSlvictor(box, {"@" + name + "MORE"});
  EXPECT_TRUE(Contains(r.output, "\xC2\xBB Parameter file name cut to 79 characters: " + name + "...\n")) << r.output;

  // Known options, in a parameter file too, give no warning.
  testsupport::WriteFile(box / "opts.txt", "/DP:GAME\r\n-K\r\n/NOIDLE\r\n/ASCII\r\n\r\n/JOURNAL\r\n");
  r = RunSlvictor(box, {"@opts.txt"});
  EXPECT_FALSE(Contains(r.output, "Unknown option")) << r.output;
  EXPECT_FALSE(Contains(r.output, "cut to")) << r.output;
}

}  // namespace

namespace {

// The options an option list names: each "/NAME" (or "-NAME") at the start
// of one of its names, up to its value.
std::set<std::string> OptionsNamedIn(const std::string& names) {
  static const std::regex option(R"((?:^|[\s",])(?:/|\\-)([A-Z?]+))");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(names.begin(), names.end(), option); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1]);
  return found;
}

// The option column of every line of a help text that starts with prefix.
std::set<std::string> OptionColumn(const std::string& text, const std::string& prefix) {
  std::set<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(prefix + "/")) continue;
    const std::set<std::string> named = OptionsNamedIn(line.substr(prefix.size(), 20));
    found.insert(named.begin(), named.end());
  }
  return found;
}

// The tags of the man page's OPTIONS section: the line after each ".TP".
std::set<std::string> ManPageOptions() {
  std::istringstream lines(testsupport::ReadFile(fs::path(SOURCE_DIR) / "docs/slvictor.1"));
  std::set<std::string> found;
  bool inOptions = false, tag = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (tag) {
      const std::set<std::string> named = OptionsNamedIn(line);
      found.insert(named.begin(), named.end());
    }
    tag = line == ".TP";
  }
  return found;
}

}  // namespace

// The option table is the one list of the options: every option in it is
// documented in --help, on the help screen and in the man page, and those
// document no other.
TEST_F(RunFixture, EveryOptionOfTheTableIsDocumentedAndNoOther) {
  std::set<std::string> shown, all;
  for (const run::OptionRow& row : run::OptionTable()) {
    all.insert(row.name);
    if (!row.switchOnly) shown.insert(row.name);
  }
  for (const bulletins::FormRow& row : bulletins::FormTable) {
    all.insert(row.option);
    shown.insert(row.option);
  }
  const auto usage = e2e::RunShell(box, e2e::SlvictorCommand({"--help"}));
  ASSERT_EQ(usage.exitCode, 0) << usage.output;
  EXPECT_EQ(OptionColumn(usage.output, "  "), shown) << usage.output;
  const auto screen = RunSlvictor(box, {"/?"});
  ASSERT_EQ(screen.exitCode, 0) << screen.output;
  EXPECT_EQ(OptionColumn(screen.output, " "), shown) << screen.output;
  EXPECT_EQ(ManPageOptions(), all);
}
