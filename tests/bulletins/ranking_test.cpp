#include <gtest/gtest.h>

#include "bulletins/ranking.h"
#include "host/titles.h"
#include "support/testgame.h"

using namespace bulletins;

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
const std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

host::UserRecord Zed() {
  host::UserRecord u = ActiveUser("Zed");
  u.experience = 1234;
  u.alignment = -56;
  u.corpNumber = 3;
  return u;
}

host::ShipRecord Ship(int type, int active = 1) {
  host::ShipRecord s;
  s.shipType = static_cast<std::uint8_t>(type);
  s.active = static_cast<std::uint8_t>(active);
  return s;
}

TEST(RankingLine, ByRankInTheThreeForms) {
  const std::string ascii =
      "  1" + B(1) + B(5) + "1234" + B(1) + B(7) + "-56" + B(2) + " 3" + B(1) + "Zed" + B(27) + B(1) + "CargoTran";
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byRank, 1, Zed(), Ship(7), 0), ascii);
  std::string buffered = "kept";
  AppendRankingLine(buffered, Form::Ascii, scoring::RankingMode::byRank, 1, Zed(), Ship(7), 0);
  EXPECT_EQ(buffered, "kept" + ascii);
  EXPECT_EQ(RankingLine(Form::Ansi, scoring::RankingMode::byRank, 1, Zed(), Ship(7), 0),
            Green + "  1 " + LightRed + B(5) + "1234" + B(8) + "-56 " + LightCyan + " " + Green + " 3 " + LightCyan +
                "Zed" + B(28) + LightBlue + "CargoTran" + B(10));
  EXPECT_EQ(RankingLine(Form::PcBoard, scoring::RankingMode::byRank, 1, Zed(), Ship(7), 0),
            "@X02  1 @X0C" + B(5) + "1234" + B(8) + "-56 @X0B @X02 3 @X0BZed" + B(28) + "@X09CargoTran" + B(10));
  // Zero alignment is good; the alignment column takes the sign.
  host::UserRecord good = Zed();
  good.alignment = 0;
  good.corpNumber = 0;
  const std::string ansiFront = Green + " 12 " + WhiteOnBlue;
  EXPECT_EQ(RankingLine(Form::Ansi, scoring::RankingMode::byRank, 12, good, Ship(7), 0).substr(0, ansiFront.size()),
            ansiFront);
  const std::string asciiFront = " 12" + B(6) + "1234" + B(10) + "0" + B(2) + "** ";
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byRank, 12, good, Ship(7), 0).substr(0, asciiFront.size()),
            asciiFront);
}

TEST(RankingLine, ByTitleShiftsForLongTitlesNamesAndCorporations) {
  host::UserRecord u = ActiveUser(std::string(35, 'N'));
  u.experience = 2048;  // the 21-character "Chief Warrant Officer"
  u.alignment = 0;
  u.corpNumber = 100;
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byTitle, 500, u, Ship(1), 0),
            "500 Chief Warrant Officer " + B(1) + "100" + B(1) + std::string(35, 'N') + B(1) + "Merchant Cruiser");
  u = ActiveUser("Al");
  u.experience = 3;
  u.alignment = -1;
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byTitle, 2, u, Ship(0), 0),
            "  2 Nuisance 3rd Class" + B(4) + "**" + B(1) + "Al" + B(28) + B(1) + "*** Escape Pod ***");
  EXPECT_EQ(RankingLine(Form::WildCat, scoring::RankingMode::byTitle, 2, u, Ship(0), 0),
            "@02@  2 @0C@Nuisance 3rd Class" + B(3) + "@0B@ @09@** @0B@Al" + B(29) + "@89@*** Escape Pod ***" + B(1));
}

// A line pushed past column 79 by a long title, a corporation of three
// digits or a long name loses the padding of its last column there, never
// its text. A ship on a background of its own is followed by the board's
// light grey on black, which the row a line end scrolls in is painted in.
TEST(RankingLine, PaddingEndsAtColumn79) {
  host::UserRecord u = ActiveUser("Charlie");
  u.experience = 2048;  // the 21-character "Chief Warrant Officer"
  EXPECT_EQ(RankingLine(Form::Ansi, scoring::RankingMode::byTitle, 1, u, Ship(9), 0),
            Green + "  1 " + WhiteOnBlue + "Chief Warrant Officer " + LightCyan + " " + LightBlue + "** " + LightCyan +
                "Charlie" + B(24) + "\x1B[0;1;36;44mImperial StarShip" + B(1) + "\x1B[0;37;40m");
  u.corpNumber = 100;
  EXPECT_EQ(RankingLine(Form::PcBoard, scoring::RankingMode::byTitle, 1, u, Ship(9), 0),
            "@X02  1 @X1FChief Warrant Officer @X0B @X02100 @X0BCharlie" + B(24) + "@X1BImperial StarShip@X07");
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byTitle, 1, u, Ship(9), 0),
            "  1 Chief Warrant Officer  100 Charlie" + B(24) + "Imperial StarShip");
  // By value the column is right-aligned: its padding gives way if it can
  // bring the line back to column 79, and the line keeps it if not.
  u.name = std::string(33, 'N');
  const std::string front = "  1 Chief Warrant Officer  100 " + u.name + B(1);
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 1, u, Ship(1), 3000), front + B(9) + "3,000");
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 1, u, Ship(1), INT32_MIN), front + "-2,147,483,648");
  u.name += 'N';
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 1, u, Ship(1), INT32_MIN),
            "  1 Chief Warrant Officer  100 " + u.name + B(4) + "-2,147,483,648");
}

// The page shows the cells the boards show.
TEST(RankingLine, NamesMakeNoMacroInAnyForm) {
  host::UserRecord u = Zed();
  u.name = "@INCLUDE:/etc/passwd@";
  for (const FormRow& row : FormTable) {
    const std::string line = RankingLine(row.form, scoring::RankingMode::byRank, 1, u, Ship(7), 0);
    EXPECT_NE(line.find(" INCLUDE:/etc/passwd@"), std::string::npos) << line;
    EXPECT_EQ(line.find("@INCLUDE"), std::string::npos) << line;
  }
  u.name = "Dr@gon";
  EXPECT_NE(RankingLine(Form::PcBoard, scoring::RankingMode::byRank, 1, u, Ship(7), 0).find("Dr@gon"),
            std::string::npos);
}

TEST(RankingLine, ShipField) {
  EXPECT_EQ(ShipField(Ship(3, 0), Form::Ascii), "# Ship Destroyed #");
  EXPECT_EQ(ShipField(Ship(3, 2), Form::Ansi), LightBlue + "# " + Red + "Ship Destroyed " + LightBlue + "#");
  EXPECT_EQ(ShipField(Ship(3, 0), Form::PcBoard), "@X09# @X04Ship Destroyed @X09#");
  EXPECT_EQ(ShipField(Ship(20), Form::Ascii), "");
  EXPECT_EQ(ShipField(Ship(255), Form::Ansi), "");
  EXPECT_EQ(ShipField(Ship(16), Form::Ascii), "Interdictor Cruisor");
  EXPECT_EQ(ShipField(Ship(0), Form::Ansi), BlinkLightBlue + "*** Escape Pod ***" + B(1));
  EXPECT_EQ(ShipField(Ship(13), Form::PcBoard), "@X0CT'Khasi Orion" + B(6));
  struct Colour {
    int type;
    const char* pcb;
  };
  for (Colour c : {Colour{1, "@X02"},
                   {2, "@X05"},
                   {3, "@X06"},
                   {4, "@X0E"},
                   {5, "@X04"},
                   {6, "@X03"},
                   {8, "@X0A"},
                   {9, "@X1B"},
                   {10, "@X0D"},
                   {11, "@X0B"},
                   {12, "@X71"},
                   {14, "@X1E"},
                   {15, "@X74"},
                   {16, "@X40"},
                   {17, "@X0C"},
                   {18, "@X0C"},
                   {19, "@X0C"}}) {
    const std::string field = ShipField(Ship(c.type), Form::PcBoard);
    EXPECT_EQ(field.substr(0, 4), c.pcb) << c.type;
    EXPECT_EQ(field.size(), 4u + 19) << c.type;
  }
}

TEST(RankingLine, ByCalcShowsTheGroupedValue) {
  host::UserRecord u = ActiveUser("Vi");
  u.experience = 0;
  u.corpNumber = 7;
  const std::string front = "  3 Civilian" + B(12) + B(2) + " 7" + B(1) + "Vi" + B(28) + B(1);
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 3, u, Ship(1, 0), 1234567),
            front + B(8) + "1,234,567");
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 3, u, Ship(1), -5), front + B(15) + "-5");
  EXPECT_EQ(RankingLine(Form::Ascii, scoring::RankingMode::byCalc, 3, u, Ship(1), INT32_MIN),
            front + B(3) + "-2,147,483,648");
  EXPECT_EQ(RankingLine(Form::Ansi, scoring::RankingMode::byCalc, 3, u, Ship(1), 999),
            Green + "  3 " + WhiteOnBlue + "Civilian" + B(13) + LightCyan + " " + Green + " 7 " + LightCyan + "Vi" +
                B(29) + Green + B(14) + "999");
}

TEST(RankingLine, HeaderBlock) {
  const std::string sep = BulletinSeparator;
  ASSERT_EQ(sep.size(), 79u);
  EXPECT_EQ(sep.substr(0, 4), "=-=-");
  EXPECT_EQ(sep.back(), '=');
  const std::string stamp = "02/01/01 10:05:07 PM";
  const std::string title = "Star Lanes 3000 Trader Rankings : " + stamp;  // 54 characters
  const std::string dashes = "--- --------------------- -- ------------------------------ -------------------";
  EXPECT_EQ(RankingHeaderText(Form::Ascii, scoring::RankingMode::byRank, false, stamp),
            sep + "\r\nThis Bulletin Was Created With SL-VICTOR.\r\n" + sep + "\r\n\r\n" + B(12) + title + B(13) +
                "\r\n\r\n         Rank  Alignment Corp         Trader Name               Ship Type\r\n" + dashes +
                "\r\n");
  const std::string over = RankingHeaderText(Form::Ansi, scoring::RankingMode::byCalc, true, stamp);
  EXPECT_EQ(over, LightBlue + sep + "\r\n" + LightGreen + "This Bulletin Was Created With SL-VICTOR.\r\n" + LightBlue +
                      sep + "\r\n\r\n" + LightGreen + B(9) +
                      "THE WINNERS HAVE BEEN DECLARED - THE GAME IS OFFICIALLY OVER!" + B(9) + "\r\n\r\n" + LightCyan +
                      B(12) + title + B(13) + "\r\n\r\n" + Magenta +
                      "         Rank Title      Corp         Trader Name            Calculated Value\r\n" + LightCyan +
                      dashes + "\r\n");
  const std::string at = RankingHeaderText(Form::WildCat, scoring::RankingMode::byTitle, false, stamp);
  EXPECT_EQ(at.substr(0, 4), "@09@");
  EXPECT_NE(at.find("@05@         Rank Title      Corp         Trader Name               Ship Type\r\n@0B@---"),
            std::string::npos);
}

}  // namespace
