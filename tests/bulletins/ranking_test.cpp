#include <gtest/gtest.h>

#include "bulletins/ranking.h"
#include "host/titles.h"
#include "scoring/testgame.h"

namespace {

using testgame::ActiveUser;

const std::string Green = "\x1B[0;32;40m";
const std::string Red = "\x1B[0;31;40m";
const std::string LightRed = "\x1B[0;1;31;40m";
const std::string LightCyan = "\x1B[0;1;36;40m";
const std::string LightBlue = "\x1B[0;1;34;40m";
const std::string LightGreen = "\x1B[0;1;32;40m";
const std::string Magenta = "\x1B[0;35;40m";
const std::string WhiteOnBlue = "\x1B[0;1;37;44m";
const std::string BlinkLightBlue = "\x1B[0;1;5;34;40m";
const std::string B(int n) { return std::string(n, ' '); }

UserRecord Zed() {
  UserRecord u = ActiveUser("Zed");
  u.experience = 1234;
  u.alignment = -56;
  u.corpNumber = 3;
  return u;
}

ShipRecord Ship(int type, int active = 1) {
  ShipRecord s;
  s.shipType = static_cast<std::uint8_t>(type);
  s.active = static_cast<std::uint8_t>(active);
  return s;
}

class RankingLineTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings = RunSettings{}; }
};

TEST_F(RankingLineTest, ByRankInTheThreeForms) {
  const std::string ascii = "  1" + B(1) + B(5) + "1234" + B(1) + B(7) + "-56" + B(2) + " 3" + B(1) + "Zed" + B(27) +
                            B(1) + "CargoTran";
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byRank, 1, Zed(), Ship(7), 0), ascii);
  std::string buffered = "kept";
  AppendRankingLine(buffered, BulletinForm::Ascii, RankingMode::byRank, 1, Zed(), Ship(7), 0);
  EXPECT_EQ(buffered, "kept" + ascii);
  EXPECT_EQ(RankingLine(BulletinForm::Ansi, RankingMode::byRank, 1, Zed(), Ship(7), 0),
            Green + "  1 " + LightRed + B(5) + "1234" + B(8) + "-56 " + LightCyan + " " + Green + " 3 " + LightCyan +
                "Zed" + B(28) + LightBlue + "CargoTran" + B(10));
  Settings.atCodeDialect = AtCodeDialect::PCBoard;
  EXPECT_EQ(RankingLine(BulletinForm::AtCode, RankingMode::byRank, 1, Zed(), Ship(7), 0),
            "@X02  1 @X0C" + B(5) + "1234" + B(8) + "-56 @X0B @X02 3 @X0BZed" + B(28) + "@X09CargoTran" + B(10));
  // Zero alignment is good; the alignment column takes the sign.
  UserRecord good = Zed();
  good.alignment = 0;
  good.corpNumber = 0;
  const std::string ansiFront = Green + " 12 " + WhiteOnBlue;
  EXPECT_EQ(RankingLine(BulletinForm::Ansi, RankingMode::byRank, 12, good, Ship(7), 0).substr(0, ansiFront.size()),
            ansiFront);
  const std::string asciiFront = " 12" + B(6) + "1234" + B(10) + "0" + B(2) + "** ";
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byRank, 12, good, Ship(7), 0).substr(0, asciiFront.size()),
            asciiFront);
}

TEST_F(RankingLineTest, ByTitleShiftsForLongTitlesNamesAndCorporations) {
  UserRecord u = ActiveUser(std::string(35, 'N'));
  u.experience = 2048;  // the 21-character "Chief Warrant Officer"
  u.alignment = 0;
  u.corpNumber = 100;
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byTitle, 500, u, Ship(1), 0),
            "500 Chief Warrant Officer " + B(1) + "100" + B(1) + std::string(35, 'N') + B(1) + "Merchant Cruiser");
  u = ActiveUser("Al");
  u.experience = 3;
  u.alignment = -1;
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byTitle, 2, u, Ship(0), 0),
            "  2 Nuisance 3rd Class" + B(4) + "**" + B(1) + "Al" + B(28) + B(1) + "*** Escape Pod ***");
  Settings.atCodeDialect = AtCodeDialect::WildCat;
  EXPECT_EQ(RankingLine(BulletinForm::AtCode, RankingMode::byTitle, 2, u, Ship(0), 0),
            "@02@  2 @0C@Nuisance 3rd Class" + B(3) + "@0B@ @09@** @0B@Al" + B(29) + "@89@*** Escape Pod ***" + B(1));
}

TEST_F(RankingLineTest, ShipField) {
  EXPECT_EQ(ShipField(Ship(3, 0), BulletinForm::Ascii), "# Ship Destroyed #");
  EXPECT_EQ(ShipField(Ship(3, 2), BulletinForm::Ansi), LightBlue + "# " + Red + "Ship Destroyed " + LightBlue + "#");
  Settings.atCodeDialect = AtCodeDialect::PCBoard;
  EXPECT_EQ(ShipField(Ship(3, 0), BulletinForm::AtCode), "@X09# @X04Ship Destroyed @X09#");
  EXPECT_EQ(ShipField(Ship(20), BulletinForm::Ascii), "");
  EXPECT_EQ(ShipField(Ship(255), BulletinForm::Ansi), "");
  EXPECT_EQ(ShipField(Ship(16), BulletinForm::Ascii), "Interdictor Cruisor");
  EXPECT_EQ(ShipField(Ship(0), BulletinForm::Ansi), BlinkLightBlue + "*** Escape Pod ***" + B(1));
  EXPECT_EQ(ShipField(Ship(13), BulletinForm::AtCode), "@X0CT'Khasi Orion" + B(6));
  struct Colour {
    int type;
    const char* pcb;
  };
  for (Colour c : {Colour{1, "@X02"}, {2, "@X05"}, {3, "@X06"}, {4, "@X0E"}, {5, "@X04"}, {6, "@X03"}, {8, "@X0A"},
                   {9, "@X1B"}, {10, "@X0D"}, {11, "@X0B"}, {12, "@X71"}, {14, "@X1E"}, {15, "@X74"}, {16, "@X40"},
                   {17, "@X0C"}, {18, "@X0C"}, {19, "@X0C"}}) {
    const std::string field = ShipField(Ship(c.type), BulletinForm::AtCode);
    EXPECT_EQ(field.substr(0, 4), c.pcb) << c.type;
    EXPECT_EQ(field.size(), 4u + 19) << c.type;
  }
}

TEST_F(RankingLineTest, ByCalcShowsTheGroupedValue) {
  UserRecord u = ActiveUser("Vi");
  u.experience = 0;
  u.corpNumber = 7;
  const std::string front = "  3 Civilian" + B(12) + B(2) + " 7" + B(1) + "Vi" + B(28) + B(1);
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byCalc, 3, u, Ship(1, 0), 1234567),
            front + B(8) + "1,234,567");
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byCalc, 3, u, Ship(1), -5), front + B(15) + "-5");
  EXPECT_EQ(RankingLine(BulletinForm::Ascii, RankingMode::byCalc, 3, u, Ship(1), INT32_MIN),
            front + B(3) + "-2,147,483,648");
  EXPECT_EQ(RankingLine(BulletinForm::Ansi, RankingMode::byCalc, 3, u, Ship(1), 999),
            Green + "  3 " + WhiteOnBlue + "Civilian" + B(13) + LightCyan + " " + Green + " 7 " + LightCyan + "Vi" +
                B(29) + Green + B(14) + "999");
}

TEST_F(RankingLineTest, HeaderBlock) {
  const std::string sep = BulletinSeparator;
  ASSERT_EQ(sep.size(), 79u);
  EXPECT_EQ(sep.substr(0, 4), "=-=-");
  EXPECT_EQ(sep.back(), '=');
  const std::string stamp = "02/01/01 10:05:07 PM";
  const std::string title = "Star Lanes 3000 Trader Rankings : " + stamp;  // 54 characters
  const std::string dashes = "--- --------------------- -- ------------------------------ -------------------";
  EXPECT_EQ(RankingHeaderText(BulletinForm::Ascii, RankingMode::byRank, false, stamp),
            sep + "\r\nThis Bulletin Was Created With SL-VICTOR.\r\n" + sep + "\r\n\r\n" + B(12) + title + B(13) +
                "\r\n\r\n         Rank  Alignment Corp         Trader Name               Ship Type\r\n" + dashes +
                "\r\n");
  const std::string over = RankingHeaderText(BulletinForm::Ansi, RankingMode::byCalc, true, stamp);
  EXPECT_EQ(over, LightBlue + sep + "\r\n" + LightGreen + "This Bulletin Was Created With SL-VICTOR.\r\n" + LightBlue +
                      sep + "\r\n\r\n" + LightGreen + B(9) +
                      "THE WINNERS HAVE BEEN DECLARED - THE GAME IS OFFICIALLY OVER!" + B(9) + "\r\n\r\n" +
                      LightCyan + B(12) + title + B(13) + "\r\n\r\n" + Magenta +
                      "         Rank Title      Corp         Trader Name            Calculated Value\r\n" + LightCyan +
                      dashes + "\r\n");
  Settings.atCodeDialect = AtCodeDialect::WildCat;
  const std::string at = RankingHeaderText(BulletinForm::AtCode, RankingMode::byTitle, false, stamp);
  EXPECT_EQ(at.substr(0, 4), "@09@");
  EXPECT_NE(at.find("@05@         Rank Title      Corp         Trader Name               Ship Type\r\n@0B@---"),
            std::string::npos);
}

// Whole runs of the generator on a small game.
class GenerateTest : public testgame::GameTest {
 protected:
  void MakeGame() {
    testgame::Game g;
    UserRecord a = ActiveUser("Alpha");
    a.experience = 500;
    a.shipNumber = 1;
    UserRecord b = ActiveUser("Beta");
    b.active = 0;
    UserRecord c = ActiveUser("Gamma");
    c.experience = 900;
    c.shipNumber = 2;
    g.users = {a, b, c};
    g.ships = {Ship(4), Ship(5, 0)};
    for (int k = 0; k < 3; ++k) g.log.push_back(LogRecord{"~Bline " + std::to_string(k) + " "});
    Install(g);
    Settings.asciiWanted = Settings.ansiWanted = Settings.atCodeWanted = true;
    Settings.journalWanted = true;
  }
  std::string File(const char* name) { return testgame::ReadFile(dir / name); }
  bool Shown(const std::string& text) { return testgame::ScreenText().find(text) != std::string::npos; }
};

TEST_F(GenerateTest, EveryFormAndJournalIsWritten) {
  MakeGame();
  GenerateBulletins();
  const std::string ascii = File("SLX1BULL.ASC");
  EXPECT_EQ(ascii.substr(0, 81), BulletinSeparator + "\r\n");
  const std::string rule = "--- --------------------- -- ------------------------------ -------------------\r\n";
  const std::size_t lines = ascii.find(rule);
  ASSERT_NE(lines, std::string::npos);
  EXPECT_NE(ascii.find("Star Lanes 3000 Trader Rankings : " + GameDateText() + " "), std::string::npos);
  EXPECT_EQ(ascii.substr(lines + rule.size()),
            "  1       900          0  ** Gamma" + B(26) + "# Ship Destroyed #\r\n" +
                "  2       500          0  ** Alpha" + B(26) + "BattleShip\r\n");
  const std::string ansi = File("SLX1BULL.ANS");
  EXPECT_EQ(ansi.substr(0, 6), "\x1B[2J\r\n");
  const std::string ansiEnd = "BattleShip" + B(9) + "\r\n\x1B[0;37;40m";
  EXPECT_EQ(ansi.substr(ansi.size() - ansiEnd.size()), ansiEnd);
  EXPECT_EQ(File("SLX1BULL").substr(0, 7), "@CLS@\r\n");
  EXPECT_EQ(File("SLX1JRNL.ASC"), "line 0 \r\nline 1 \r\nline 2 \r\n");
  EXPECT_EQ(File("SLX1JRNL.ANS"), "\x1B[2J\r\n" + LightRed + "line 0\x1B[0;37;40m\r\n" + LightRed +
                                      "line 1\x1B[0;37;40m\r\n" + LightRed + "line 2\x1B[0;37;40m\r\n\x1B[0;37;40m");
  EXPECT_EQ(File("SLX1JRNL"), "@CLS@\r\n@0C@line 0\r\n@0C@line 1\r\n@0C@line 2\r\n");
  for (const char* step : {"  \xAF Opening ASCII bulletins...", "  \xAF Opening @Code bulletins...",
                           "    \xAF Reading Users...", "    \xAF Writing bulletins...", "    \xAF Writing Daily Journals...",
                           "  \xAF Closing ANSI bulletins..."})
    EXPECT_TRUE(Shown(step)) << step;
}

TEST_F(GenerateTest, NamesFromTheBulletinDirectoryAndOnlyTheWantedForms) {
  MakeGame();
  std::filesystem::create_directory(dir / "out");
  Settings.bulletinDir = "out\\";
  Settings.bulletinName = "RANK";
  Settings.ansiWanted = Settings.atCodeWanted = false;
  Settings.journalWanted = false;
  GenerateBulletins();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / "out")) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"RANK.ASC"});
  EXPECT_FALSE(std::filesystem::exists(dir / "SLX1JRNL.ASC"));
}

TEST_F(GenerateTest, BulletinThatCannotBeCreatedIsLeftOut) {
  MakeGame();
  std::filesystem::create_directory(dir / "SLX1BULL.ANS");
  GenerateBulletins();
  EXPECT_TRUE(Shown("ERROR: Unable to create ANSI Ranking bulletin."));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "SLX1BULL.ANS"));
  EXPECT_NE(File("SLX1BULL.ASC").find("BattleShip\r\n"), std::string::npos);
  EXPECT_NE(File("SLX1BULL").find("BattleShip" + B(9) + "\r\n"), std::string::npos);
  EXPECT_EQ(File("SLX1JRNL.ANS").substr(0, 6), "\x1B[2J\r\n");
}

TEST_F(GenerateTest, FailedWriteIsReportedAndTheOthersComplete) {
  MakeGame();
  std::filesystem::create_symlink("/dev/full", dir / "SLX1BULL.ASC");
  GenerateBulletins();
  EXPECT_TRUE(Shown("ERROR: Unable to write ASCII Ranking bulletin."));
  EXPECT_FALSE(Shown("ERROR: Unable to write ANSI"));
  const std::string ansi = File("SLX1BULL.ANS");
  EXPECT_EQ(ansi.substr(ansi.size() - 10), "\x1B[0;37;40m");
  EXPECT_EQ(File("SLX1JRNL.ASC"), "line 0 \r\nline 1 \r\nline 2 \r\n");
}

TEST_F(GenerateTest, GameOverHeadsTheBulletinsAndSendsTheMessages) {
  MakeGame();
  Settings.gameOver = true;
  Settings.sendMessages = true;
  Settings.rankingMode = RankingMode::byTitle;
  GenerateBulletins();
  EXPECT_NE(File("SLX1BULL.ASC").find("\r\n\r\n" + B(9) + "THE WINNERS HAVE BEEN DECLARED"), std::string::npos);
  EXPECT_EQ(File("SLSMF.DAT").size(), 2 * 4 * MessageRecordSize);
}

TEST_F(GenerateTest, NoMessagesWithoutTheOption) {
  MakeGame();
  Settings.gameOver = true;
  GenerateBulletins();
  EXPECT_EQ(File("SLSMF.DAT").size(), 0u);
}

}  // namespace
