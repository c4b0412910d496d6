// The calculated value end to end, read from BYCALC bulletins: every term
// family with things owned by the trader and by the corporation, rounding
// of the reals, 32-bit wrapping, and the whole sample game.
//
// The sample game (sample/sample.game) with the default values file, worked
// by hand. Amount weights (BountyAmount, ContractAmount, BankBalance,
// TreasuryCredits, CreditsOnHand) are 0 by default and add nothing.
// Users 4 (active 0) and 5 (active 2) are not ranked.
//
// Ships (Shields 10, Fighters 10, Holds 10, OreInventory 10, the other
// cargo 2, Kills 10, ...):
//   1 (owner 1)  100+50+50 +10+4+6+8 +25+5+10+25+1+10+15 +40+5+60-70+80+9
//                +100+1+10-40+10                             =    524
//   2 (2)   1000+2000+300 +100+20+20 +25 (scanner)           =   3465
//   3 (3)   1500+3000+200 +10 (colonists) +20 (kills)        =   4730
//   6 (6)   10000+50000+1000 +25+10+3+50+50 +250             =  61388
//   7 (7)   500+500+600 +100                                 =   1700
//   8 (8)   200+100+200                                      =    500
//   9 (9)   800+1200+750 +250+50+50                          =   3100
//  10 (10)  3000+8000+500 +3 (beacons) -10 (detonator)       =  11493
//  11 (11)  20000+90000+800 +500+4+20+10                     = 111334
//  12 (-2)  4000+6000+500 = 10500    13 (-3) 1000+1000+400 =   2400
//  14 (3)   600+700+300   =  1600    15 (-1) 7000+20000+200 = 27200
//  16 (6)   100+100+2000  =  2200    18 (-5) 2500+2500+600 =   5600
//  19 (9)   15000+30000+500 = 45500  20 (11) 50000+200000+700 = 250700
//  22 (12)  50+150+100    =   300
//  17 (owner 0) and 21 (active 0) count for nobody.
// Planets (colonists and stock 1, FightersOnHand 2, CitadelLevel 50,
// ShieldLevel 10, TransporterLevel 5, InterdictorGeneratorOn 25):
//   1 (-3)  1000+2000+500+300+200+100 +3000 +100 +100 +5      =   7305
//   2 (1)   100+100+100+50 +200 +50                          =    600
//   3 (6)   15000+3000 +40000 +250 +1000 +15 +25             =  59290
//   4 (-1)  200 +800 +50                                     =   1050
//   5 (owner 0) and 6 (active 0) count for nobody.
// Deployments (10 each): sector 1 fighters 500 of 1, armid 3 of 2;
// 2: fighters 100 of -3; 5: armid 10, limpet 5 of -1; 9: fighters 250,
// limpet 4 of 6; 12: fighters 75 of -5; 17: fighters 40 of 10, armid 1 of
// -2; 20: fighters 1, limpet 2 of 12.
// Own terms: explored (sectors up to 20) - 5 x bounties - 10 x contracts
// - 5 x blown up + 10 if in a corporation + |alignment| + experience.
//
// user (corp)  own                       deploy  ships             planets  value
//  1 (3)   7+10+56+1234        = 1307   5000+1000   524+2400     7305+600   18136
//  2 (3)   4+10+250+1234       = 1498   30+1000     3465+2400    7305       15698
//  3 (0)   5-5+0+40000         = 40000  0           4730+1600    0          46330
//  6 (1)   8-10-10-10+10+5000+2500000
//                              = 2504988 100+50+2500+40 61388+27200+2200
//                                                                 59290+1050 2658806
//  7 (1)   1+10+1+128          = 140    100+50      1700+27200   1050       30240
//  8 (0)   0+1+0               = 1      0           500          0            501
//  9 (2)   4+10+3000+129       = 3143   10          3100+10500+45500  0     62253
// 10 (2)   1-5+10+300+129      = 435    400+10      11493+10500  0          22838
// 11 (5)   20-30+10+700+5000000 = 5000700 750       111334+5600+250700 0  5369084
// 12 (0)   1+10+65536          = 65547  10+20       300          0          65877
//
// All values differ, so the listing is simply by value: 11, 6, 12, 9, 3, 7,
// 10, 1, 2, 8. Header: gameDay 400 is 02/04/01, the faked 22:05:07 is
// 10:05:07 PM.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/harness.h"
#include "support/files.h"

namespace {

using e2e::Column;
using e2e::RunSlvictor;
using e2e::ValueColumn;
using testsupport::ReadFile;
namespace fs = std::filesystem;

struct Calc : ::testing::Test {
  e2e::Sandbox box;
  e2e::RunResult Run() { return RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCALC"}); }
};

// See tests/e2e/games/calc.game: Ann (no corporation), Bob and Cy (both
// corporation 4), Eve (no corporation, owns only sector 5010).
TEST_F(Calc, TermFamiliesAndOwnership) {
  e2e::BuildGame(box, ReadFile(fs::path(SOURCE_DIR) / "tests/e2e/games/calc.game"));
  struct Case {
    const char* weights;
    const char* ann;
    const char* bob;
    const char* cy;
    const char* eve;
  } cases[] = {
      {"SectorsExplored=1", "5", "1", "0", "0"},
      {"BountyAmount=1", "1,234", "0", "0", "0"},             // 1234.5
      {"ContractAmount=1", "1,236", "0", "0", "0"},           // 1235.5
      {"BankBalance=1", "-2", "0", "0", "0"},                 // -2.5
      {"CreditsOnHand=1", "2", "0", "0", "0"},                // 2.5
      {"ContractAmount=10000", "12,360,000", "0", "0", "0"},  // rounded before weighing
      {"NumberOfBounties=-5\r\nNumberOfContracts=-10\r\nTimesBlownUp=-5", "-60", "0", "-15", "0"},
      {"InCorp=10", "0", "10", "10", "0"},
      {"Alignment=-3", "600", "600", "0", "0"},
      {"Experience=2", "2,000", "100", "0", "0"},
      {"DeployedFighters=10\r\nDeployedArmidMines=100\r\nDeployedLimpetMines=1000", "5,000", "7,300", "7,000", "10"},
      {"Fighters=1\r\nHolds=1000\r\nKills=100", "20,100", "700", "700", "0"},
      {"ColonistsInOre=1\r\nOreOnHand=1\r\nFightersOnHand=2\r\nCitadelLevel=50\r\nTreasuryCredits=1", "200", "2,530",
       "1,244", "0"},
      {"NumberOfBounties=2000000000", "-294,967,296", "0", "2,000,000,000", "0"},
      {"NumberOfBounties=2000000000\r\nNumberOfContracts=2000000000", "1,410,065,408", "0", "-294,967,296", "0"},
  };
  for (const auto& c : cases) {
    testsupport::WriteFile(box / "SLVICTOR.VAL", std::string(c.weights) + "\r\n");
    auto r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string bulletin = ReadFile(box / "SLX1BULL.ASC");
    EXPECT_EQ(ValueColumn(bulletin, "Ann"), Column(c.ann)) << c.weights;
    EXPECT_EQ(ValueColumn(bulletin, "Bob"), Column(c.bob)) << c.weights;
    EXPECT_EQ(ValueColumn(bulletin, "Cy"), Column(c.cy)) << c.weights;
    EXPECT_EQ(ValueColumn(bulletin, "Eve"), Column(c.eve)) << c.weights;
    EXPECT_EQ(bulletin.find("Dee"), std::string::npos) << c.weights;
  }
}

TEST_F(Calc, SampleGameWithTheDefaultValues) {
  e2e::BuildGame(box, ReadFile(fs::path(SOURCE_DIR) / "sample/sample.game"));
  auto r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(box / "SLVICTOR.VAL"), e2e::Expected("values_default.val"));
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), e2e::Expected("sample_bycalc.asc"));
}

}  // namespace
