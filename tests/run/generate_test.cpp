#include <gtest/gtest.h>

#include "bulletins/ranking.h"
#include "host/titles.h"
#include "run/generate.h"
#include "run/settings.h"
#include "support/files.h"
#include "support/testgame.h"

using namespace run;

namespace {

using testgame::ActiveUser;

const std::string LightRed = "\x1B[0;1;31;40m";
const std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

host::ShipRecord Ship(int type, int active = 1) {
  host::ShipRecord s;
  s.shipType = static_cast<std::uint8_t>(type);
  s.active = static_cast<std::uint8_t>(active);
  return s;
}

// Whole runs of the generator on a small game.
class GenerateTest : public testgame::ScoringGameTest {
 protected:
  void SetUp() override { ScoringGameTest::SetUp(); }
  GenerationOutcome Generate(bool gameOver = false) { return GenerateBulletins(game, settings, weights, gameOver); }
  RunSettings settings;
  void MakeGame() {
    testgame::Game g;
    host::UserRecord a = ActiveUser("Alpha");
    a.experience = 500;
    a.shipNumber = 1;
    host::UserRecord b = ActiveUser("Beta");
    b.active = 0;
    host::UserRecord c = ActiveUser("Gamma");
    c.experience = 900;
    c.shipNumber = 2;
    g.users = {a, b, c};
    g.ships = {Ship(4), Ship(5, 0)};
    for (int k = 0; k < 3; ++k) g.log.push_back(host::LogRecord{"~Bline " + std::to_string(k) + " "});
    Install(g);
    settings.forms[bulletins::IndexOf(bulletins::Form::Ascii)] =
        settings.forms[bulletins::IndexOf(bulletins::Form::Ansi)] = true;
    settings.forms[bulletins::IndexOf(bulletins::Form::WildCat)] = true;
    settings.journalWanted = true;
  }
  std::string File(const char* name) { return testsupport::ReadFile(dir / name); }
  bool Shown(const std::string& text) { return testgame::ScreenText().find(text) != std::string::npos; }
};

TEST_F(GenerateTest, EveryFormAndJournalIsWritten) {
  MakeGame();
  Generate();
  const std::string ascii = File("SLX1BULL.ASC");
  EXPECT_EQ(ascii.substr(0, 81), bulletins::BulletinSeparator + "\r\n");
  const std::string rule = "--- --------------------- -- ------------------------------ -------------------\r\n";
  const std::size_t lines = ascii.find(rule);
  ASSERT_NE(lines, std::string::npos);
  EXPECT_NE(ascii.find("Star Lanes 3000 Trader Rankings : " + host::GameDateText(game.config.gameDay) + " "),
            std::string::npos);
  EXPECT_EQ(ascii.substr(lines + rule.size()), "  1       900          0  ** Gamma" + B(26) + "# Ship Destroyed #\r\n" +
                                                   "  2       500          0  ** Alpha" + B(26) + "BattleShip\r\n");
  const std::string ansi = File("SLX1BULL.ANS");
  EXPECT_EQ(ansi.substr(0, 9), "\x1B[2J\x1B[H\r\n");
  const std::string ansiEnd = "BattleShip" + B(9) + "\r\n\x1B[0;37;40m";
  EXPECT_EQ(ansi.substr(ansi.size() - ansiEnd.size()), ansiEnd);
  EXPECT_EQ(File("SLX1BULL").substr(0, 7), "@CLS@\r\n");
  EXPECT_EQ(File("SLX1JRNL.ASC"), "line 0 \r\nline 1 \r\nline 2 \r\n");
  EXPECT_EQ(File("SLX1JRNL.ANS"), "\x1B[2J\x1B[H\r\n" + LightRed + "line 0\x1B[0;37;40m\r\n" + LightRed +
                                      "line 1\x1B[0;37;40m\r\n" + LightRed + "line 2\x1B[0;37;40m\r\n\x1B[0;37;40m");
  EXPECT_EQ(File("SLX1JRNL"), "@CLS@\r\n@0C@line 0@07@\r\n@0C@line 1@07@\r\n@0C@line 2@07@\r\n");
  for (const char* step :
       {"  \xAF Opening ASCII bulletins...", "  \xAF Opening @Code bulletins...", "    \xAF Reading Users...",
        "    \xAF Writing bulletins...", "    \xAF Writing Daily Journals...", "  \xAF Closing ANSI bulletins..."})
    EXPECT_TRUE(Shown(step)) << step;
}

TEST_F(GenerateTest, NamesFromTheBulletinDirectoryAndOnlyTheWantedForms) {
  MakeGame();
  std::filesystem::create_directory(dir / "out");
  settings.bulletinDir = "out\\";
  settings.baseNames[bulletins::IndexOf(bulletins::BulletinKind::Ranking)] = "RANK";
  settings.forms = bulletins::FormSet{};
  settings.forms[bulletins::IndexOf(bulletins::Form::Ascii)] = true;
  settings.journalWanted = false;
  Generate();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"RANK.ASC"});
  EXPECT_FALSE(std::filesystem::exists(dir / "SLX1JRNL.ASC"));
}

TEST_F(GenerateTest, BulletinThatCannotBeCreatedIsLeftOut) {
  MakeGame();
  std::filesystem::create_directory(dir / "SLX1BULL.ANS");
  Generate();
  EXPECT_TRUE(Shown("ERROR: Unable to create ANSI Ranking bulletin."));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "SLX1BULL.ANS"));
  EXPECT_NE(File("SLX1BULL.ASC").find("BattleShip\r\n"), std::string::npos);
  EXPECT_NE(File("SLX1BULL").find("BattleShip" + B(9) + "\r\n"), std::string::npos);
  EXPECT_EQ(File("SLX1JRNL.ANS").substr(0, 9), "\x1B[2J\x1B[H\r\n");
}

TEST_F(GenerateTest, FailedWriteIsReportedAndTheOthersComplete) {
  MakeGame();
  std::filesystem::create_symlink("/dev/full", dir / "SLX1BULL.ASC");
  Generate();
  EXPECT_TRUE(Shown("ERROR: Unable to write ASCII Ranking bulletin."));
  EXPECT_FALSE(Shown("ERROR: Unable to write ANSI"));
  const std::string ansi = File("SLX1BULL.ANS");
  EXPECT_EQ(ansi.substr(ansi.size() - 10), "\x1B[0;37;40m");
  EXPECT_EQ(File("SLX1JRNL.ASC"), "line 0 \r\nline 1 \r\nline 2 \r\n");
}

TEST_F(GenerateTest, GameOverHeadsTheBulletinsAndSendsTheMessages) {
  MakeGame();
  settings.sendMessages = true;
  settings.rankingMode = scoring::RankingMode::byTitle;
  Generate(true);
  EXPECT_NE(File("SLX1BULL.ASC").find("\r\n\r\n" + B(9) + "THE WINNERS HAVE BEEN DECLARED"), std::string::npos);
  EXPECT_EQ(File("SLSMF.DAT").size(), 2 * 4 * host::MessageRecordSize);
}

TEST_F(GenerateTest, NoMessagesWithoutTheOption) {
  MakeGame();
  Generate(true);
  EXPECT_EQ(File("SLSMF.DAT").size(), 0u);
}

TEST_F(GenerateTest, EndScoreReachedByCalcEndsTheGameOnce) {
  testgame::Game g;
  for (std::int32_t experience : {999, 1000, 5000}) {
    host::UserRecord u = ActiveUser();
    u.experience = experience;
    g.users.push_back(u);
  }
  Install(g);
  weights[0] = "Experience=2";
  settings.forms[bulletins::IndexOf(bulletins::Form::Ascii)] = true;
  settings.rankingMode = scoring::RankingMode::byCalc;
  settings.endScore = 2000;
  EXPECT_TRUE(Generate().gameOver);
  EXPECT_EQ(testsupport::ReadFile(dir / "ENDGAME.$$$"), "\r\n");
  EXPECT_NE(File("SLX1BULL.ASC").find("THE WINNERS HAVE BEEN DECLARED"), std::string::npos);
}

TEST_F(GenerateTest, EndScoreIsNotTestedOutsideByCalc) {
  testgame::Game g;
  host::UserRecord u = ActiveUser();
  u.experience = 5000;
  g.users.push_back(u);
  Install(g);
  settings.forms[bulletins::IndexOf(bulletins::Form::Ascii)] = true;
  settings.endScore = 1000;
  for (scoring::RankingMode mode : {scoring::RankingMode::byRank, scoring::RankingMode::byTitle}) {
    settings.rankingMode = mode;
    EXPECT_FALSE(Generate().gameOver);
    EXPECT_FALSE(std::filesystem::exists(dir / "ENDGAME.$$$"));
  }
}

}  // namespace
