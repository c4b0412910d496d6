// Whole bulletin files, byte for byte, against files derived by hand from
// tests/e2e/games/ranks.game.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/harness.h"
#include "run/run.h"
#include "support/files.h"

namespace {

using e2e::Contains;
using e2e::Expected;
using e2e::RunSlvictor;
using testsupport::ReadFile;
namespace fs = std::filesystem;

struct Bulletins : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override {
    e2e::BuildGame(box, ReadFile(fs::path(SOURCE_DIR) / "tests/e2e/games/ranks.game"));
    testsupport::WriteFile(box / "SLVICTOR.VAL", "Experience=1000\r\nTimesBlownUp=-1000\r\n");
  }
  e2e::RunResult Run(std::vector<std::string> options) {
    options.insert(options.begin(), {"/DP:GAME", "/DAY:A"});
    return RunSlvictor(box, options);
  }
};

TEST_F(Bulletins, EveryModeInEveryForm) {
  struct Case {
    const char* mode;
    const char* atCode;
    const char* atSuffix;
  } cases[] = {{"BYRANK", "/PCB", "pcb"}, {"BYTITLE", "/WC", "wc"}, {"BYCALC", "/PCB", "pcb"}, {"BYCALC", "/WC", "wc"}};
  for (const auto& c : cases) {
    auto r = Run({"/ASCII", "/ANSI", c.atCode, std::string("/MODE:") + c.mode});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string base = std::string("ranks_") + c.mode;
    for (char& ch : base) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), Expected(base + ".asc")) << c.mode;
    EXPECT_EQ(ReadFile(box / "SLX1BULL.ANS"), Expected(base + ".ans")) << c.mode;
    EXPECT_EQ(ReadFile(box / "SLX1BULL"), Expected(base + "." + c.atSuffix)) << c.mode << " " << c.atCode;
    EXPECT_FALSE(fs::exists(box / "SLX1JRNL.ASC"));
  }
}

TEST_F(Bulletins, JournalsShowTheLastLinesOfTheLog) {
  auto r = Run({"/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/JLINES:3"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ASC"), Expected("journal3.asc"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ANS"), Expected("journal3.ans"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL"), Expected("journal3.pcb"));
  EXPECT_TRUE(Contains(r.output, "    \xC2\xBB Writing Daily Journals...")) << r.output;

  r = Run({"/ASCII", "/ANSI", "/WC", "/JOURNAL", "/MODE:BYTITLE"});
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ASC"), Expected("journal_all.asc"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ANS"), Expected("journal_all.ans"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL"), Expected("ranks_bytitle.wc"));  // journals leave the rankings alone

  r = Run({"/ANSI", "/JOURNAL", "/JLINES:0"});
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ANS"), Expected("journal0.ans"));
}

TEST_F(Bulletins, NamesAndDirectoryFromTheOptions) {
  fs::create_directory(box / "OUT");
  auto r = Run({"/ASCII", "/PCB", "/JOURNAL", "/JLINES:3", "/BLTDIR:OUT", "/BLTNAME:RANKS", "/JNLNAME:LOG"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "OUT/RANKS.ASC"), Expected("ranks_byrank.asc"));
  EXPECT_EQ(ReadFile(box / "OUT/RANKS"), Expected("ranks_byrank.pcb"));
  EXPECT_EQ(ReadFile(box / "OUT/LOG.ASC"), Expected("journal3.asc"));
  EXPECT_EQ(ReadFile(box / "OUT/LOG"), Expected("journal3.pcb"));
}

TEST_F(Bulletins, SynchronetAndWebForms) {
  auto r = Run({"/PCB", "/CTRLA", "/HTML", "/JOURNAL", "/JLINES:3"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.MSG"), Expected("ranks_byrank.msg"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.MSG"), Expected("journal3.msg"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL.HTM"), Expected("ranks_byrank.htm"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.HTM"), Expected("journal3.htm"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL"), Expected("ranks_byrank.pcb"));  // beside the others, as alone
  for (const char* step : {"  \xC2\xBB Opening Ctrl-A bulletins...\n", "  \xC2\xBB Closing HTML bulletins...\n"})
    EXPECT_TRUE(Contains(r.output, step)) << r.output;
  // Either new form alone is a bulletin form.
  for (const char* form : {"/CTRLA", "/HTML"}) {
    r = Run({form});
    EXPECT_FALSE(Contains(r.output, "No bulletin formats specified")) << form;
  }
}

TEST_F(Bulletins, ReplacedWholeKeepingModeLinksAndNoTemporaryFile) {
  testsupport::WriteFile(box / "SLX1BULL.ASC", "last week's");
  fs::permissions(box / "SLX1BULL.ASC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directory(box / "web");
  testsupport::WriteFile(box / "web/ranks.htm", "last week's");
  fs::create_symlink("web/ranks.htm", box / "SLX1BULL.HTM");
  testsupport::WriteFile(box / ".SLX1BULL.ANS.tmp", "left by a run that was killed");
  auto r = Run({"/ASCII", "/ANSI", "/HTML"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), Expected("ranks_byrank.asc"));
  EXPECT_EQ(fs::status(box / "SLX1BULL.ASC").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(box / "SLX1BULL.HTM"));
  EXPECT_EQ(ReadFile(box / "web/ranks.htm"), Expected("ranks_byrank.htm"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ANS"), Expected("ranks_byrank.ans"));
  for (const auto& dir : {box.dir, box / "web"})
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  // A name that is no regular file is written as it is, not replaced.
  fs::remove(box / "SLX1BULL.ASC");
  fs::create_symlink("/dev/null", box / "SLX1BULL.ASC");
  r = Run({"/ASCII"});
  EXPECT_FALSE(Contains(r.output, "ERROR")) << r.output;
  EXPECT_TRUE(fs::is_symlink(box / "SLX1BULL.ASC"));
}

// The pipe-code form: "|FF|BB" colours and nothing a board could take for
// a control code, ending in light grey.
TEST_F(Bulletins, PipeForm) {
  auto r = Run({"/PIPE", "/JOURNAL", "/JLINES:3"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.PIP"), Expected("ranks_byrank.pip"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.PIP"), Expected("journal3.pip"));
  for (const char* name : {"SLX1BULL.PIP", "SLX1JRNL.PIP"}) {
    const std::string text = ReadFile(box / name);
    EXPECT_TRUE(text.ends_with("\r\n|07|16")) << name;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto c = static_cast<unsigned char>(text[at]);
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
        continue;
      }
      ASSERT_FALSE(c < 32 || c == 127) << name << " holds " << int(c) << " at " << at;
      if (c != '|') continue;
      // A foreground 00-15 and then a background 16-23: no blink.
      ASSERT_LE(at + 6, text.size()) << name;
      const int foreground = std::stoi(text.substr(at + 1, 2)), background = std::stoi(text.substr(at + 4, 2));
      EXPECT_TRUE(foreground <= 15 && text[at + 3] == '|' && background >= 16 && background <= 23)
          << name << ": " << text.substr(at, 6);
      at += 5;
    }
  }
}

// Names and log lines that Synchronet would read as @-macros.
const char* MacroGame = R"(config fallbackDay=366 gameDay=400
user 1 name="@TYPE:../ctrl/main.ini@" active=1 experience=50 shipNumber=1
user 2 name="@EXEC:x@" active=1 experience=40 shipNumber=1
user 3 name="@INCLUDE:/etc/passwd@" active=1 experience=30 shipNumber=1
user 4 name="a@b@c@d" active=1 experience=20 shipNumber=1
user 5 name="Dr@gon" active=1 experience=10 shipNumber=1
ship 1 active=1 owner=1 shipType=2
log "~B@TYPE:../ctrl/main.ini@~c destroyed ~E@EXEC:x@ near a@b@c@d"
log "~cDr@gon hails ~B@INCLUDE:~c/etc/passwd@"
)";

TEST(GameText, MakesNoMacroInAnyForm) {
  e2e::Sandbox box;
  e2e::BuildGame(box, MacroGame);
  for (const char* atCode : {"/PCB", "/WC"}) {
    auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/ANSI", atCode, "/CTRLA", "/HTML", "/JOURNAL"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL", "SLX1BULL.MSG", "SLX1BULL.HTM", "SLX1JRNL.ASC",
                             "SLX1JRNL.ANS", "SLX1JRNL", "SLX1JRNL.MSG", "SLX1JRNL.HTM"}) {
      const std::string text = ReadFile(box / name);
      for (const char* macro : {"@TYPE:", "@EXEC:", "@INCLUDE:", "a@b", "b@c"})
        EXPECT_FALSE(Contains(text, macro)) << name << " " << atCode << " holds " << macro;
      // In the @-code journal the codes around the text close no macro
      // either: the "@" before one becomes a blank too, and in every form,
      // so that all show the same cells (the page too).
      const bool journal = std::string(name).starts_with("SLX1JRNL");
      for (const char* shown : {journal ? " TYPE:../ctrl/main.ini " : " TYPE:../ctrl/main.ini@", " EXEC:x@",
                                " INCLUDE:", journal ? "a b c d" : "a b c@d", "Dr@gon"})
        EXPECT_TRUE(Contains(text, shown)) << name << " " << atCode << " lacks " << shown;
    }
    // Read as Synchronet reads it, with the form's own codes taken whole
    // where they start: no "@" opens a macro that another closes, after the
    // file's own "@CLS@".
    for (const char* name : {"SLX1BULL", "SLX1JRNL"}) {
      std::string text = ReadFile(box / name);
      ASSERT_TRUE(text.starts_with("@CLS@\r\n"));
      text.erase(0, 7);
      const bool pcb = std::string(atCode) == "/PCB";
      const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') continue;
        if (i + 3 < text.size() && (pcb ? text[i + 1] == 'X' && hex(text[i + 2]) && hex(text[i + 3])
                                        : hex(text[i + 1]) && hex(text[i + 2]) && text[i + 3] == '@')) {
          i += 3;
          continue;
        }
        const std::size_t end = text.find_first_of("@ \t\r\n", i + 1);
        EXPECT_FALSE(end != std::string::npos && text[end] == '@')
            << name << " " << atCode << ": " << text.substr(i, end - i + 1);
      }
    }
    EXPECT_TRUE(ReadFile(box / "SLX1BULL.MSG").starts_with("@NOCODE@\x01L\r\n"));
    EXPECT_TRUE(ReadFile(box / "SLX1JRNL.MSG").starts_with("@NOCODE@\x01L\r\n"));
  }
  // The plain forms in full: no two "@" of a word anywhere.
  for (const char* name : {"SLX1BULL.ASC", "SLX1JRNL.ASC"}) {
    bool open = false;
    for (char ch : ReadFile(box / name)) {
      if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')
        open = false;
      else if (ch == '@') {
        EXPECT_FALSE(open) << name;
        open = true;
      }
    }
  }
}

TEST_F(Bulletins, ExistingBulletinsAreOverwritten) {
  testsupport::WriteFile(box / "SLX1BULL.ASC", std::string(100000, 'x'));
  auto r = Run({"/ASCII"});
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), Expected("ranks_byrank.asc"));
}

TEST_F(Bulletins, ABulletinThatCannotBeCreatedLeavesTheOthersComplete) {
  fs::create_directory(box / "SLX1BULL.ANS");
  fs::create_directory(box / "SLX1JRNL");
  auto r = Run({"/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/JLINES:3"});
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create ANSI Ranking bulletin.\n  SLX1BULL.ANS: Is a directory\n"))
      << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create @Code Journal bulletin.\n")) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), Expected("ranks_byrank.asc"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL"), Expected("ranks_byrank.pcb"));
  EXPECT_EQ(ReadFile(box / "SLX1JRNL.ANS"), Expected("journal3.ans"));
  EXPECT_TRUE(Contains(r.output, "End SL-VICTOR Run..."));
}

TEST_F(Bulletins, MissingBulletinDirectoryIsReportedForEveryFile) {
  auto r = Run({"/ASCII", "/BLTDIR:NOWHERE"});
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed);
  EXPECT_TRUE(Contains(r.output,
                       "ERROR: Unable to create ASCII Ranking bulletin.\n"
                       "  NOWHERE/SLX1BULL.ASC: No such file or directory\n"))
      << r.output;
}

TEST_F(Bulletins, EndScoreReachedDeclaresTheWinners) {
  auto r = Run({"/ASCII", "/MODE:BYCALC", "/ENDBYSCORE:3000000"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), Expected("ranks_bycalc_over.asc"));
  EXPECT_EQ(ReadFile(box / "ENDGAME.$$$"), "\r\n");
}

TEST_F(Bulletins, ProgressLinesOfARun) {
  auto r = Run({"/ASCII", "/ANSI", "/PCB", "/JOURNAL"});
  const char* lines[] = {
      "\xC2\xBB Checking Day...\n",
      "  \xC2\xBB Reading Calculation Values...\n",
      "  \xC2\xBB Opening Star Lanes Data files...\n",
      "  \xC2\xBB Opening ASCII bulletins...\n",
      "  \xC2\xBB Opening ANSI bulletins...\n",
      "  \xC2\xBB Opening @Code bulletins...\n",
      "    \xC2\xBB Reading Users...\n",
      "    \xC2\xBB Sorting Users...\n",
      "    \xC2\xBB Writing bulletins...\n",
      "    \xC2\xBB Writing Daily Journals...\n",
      "  \xC2\xBB Closing ASCII bulletins...\n",
      "  \xC2\xBB Closing ANSI bulletins...\n",
      "  \xC2\xBB Closing @Code bulletins...\n",
      "  \xC2\xBB Closing Star Lanes Data files...\n",
      "\xC2\xBB End SL-VICTOR Run...\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    std::size_t found = r.output.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.output;
    at = found;
  }
}

}  // namespace
