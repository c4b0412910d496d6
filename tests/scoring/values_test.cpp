#include <gtest/gtest.h>

#include "scoring/values.h"
#include "support/files.h"
#include "support/testgame.h"
#include "support/values.h"

using namespace scoring;

namespace {

using testgame::ScoringGameTest;

class ValuesFileTest : public ScoringGameTest {};

TEST_F(ValuesFileTest, DefaultFileIsWrittenByteForByteAndRead) {
  EXPECT_TRUE(WriteDefaultValuesFile(weights));
  const std::string bytes = testsupport::ReadFile(dir / "SLVICTOR.VAL");
  EXPECT_EQ(bytes, testsupport::DefaultValuesText());
  EXPECT_EQ(bytes.substr(0, 11), "[Planets]\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 17), "CreditsOnHand=0\r\n");
  // 58 lines, three of them empty and so not kept.
  EXPECT_EQ(weights[0], "[Planets]");
  EXPECT_EQ(weights[54], "CreditsOnHand=0");
  EXPECT_EQ(weights[55], "");

  struct Case {
    const char* key;
    std::int32_t weight;
  };
  for (Case c : {Case{"Fighters", 10},
                 {"FightersOnHand", 2},
                 {"Colonists", 2},
                 {"ColonistsInOre", 1},
                 {"ArmidMines", 5},
                 {"DeployedArmidMines", 10},
                 {"timesblownup", -5},
                 {"GenesisTorpedos", 1},
                 {"AttachedLimpets", -20},
                 {"InCorp", 10},
                 {"Planets", 0},
                 {"[Planets]", 0},
                 {"Unknown", 0}})
    EXPECT_EQ(LookupWeight(weights, c.key), c.weight) << c.key;
  EXPECT_NE(testgame::ScreenText().find("  \xAF Writing Default Calculation Values..."), std::string::npos);
  EXPECT_NE(testgame::ScreenText().find("  \xAF Reading Calculation Values..."), std::string::npos);
}

TEST_F(ValuesFileTest, FileThatCannotBeCreatedLeavesTheDefaultWeights) {
  std::filesystem::create_directory(dir / "SLVICTOR.VAL");
  EXPECT_FALSE(WriteDefaultValuesFile(weights));
  EXPECT_EQ(LookupWeight(weights, "Kills"), 10);
  EXPECT_EQ(LookupWeight(weights, "AttachedLimpets"), -20);
  EXPECT_NE(testgame::ScreenText().find("ERROR: Unable to create calculation values file."), std::string::npos);
  EXPECT_EQ(testgame::ScreenText().find("Reading Calculation Values"), std::string::npos);
}

TEST_F(ValuesFileTest, FileCutOffByAFullDiskIsReportedAndRemoved) {
  std::filesystem::create_symlink("/dev/full", dir / "SLVICTOR.VAL");
  EXPECT_FALSE(WriteDefaultValuesFile(weights));
  EXPECT_NE(testgame::ScreenText().find("ERROR: Unable to create calculation values file."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "SLVICTOR.VAL")));
  EXPECT_EQ(LookupWeight(weights, "Kills"), 10);
}

TEST_F(ValuesFileTest, MissingFileIsReportedAndLeavesTheLinesEmpty) {
  ReadValuesFile(weights);
  EXPECT_NE(testgame::ScreenText().find("ERROR: Unable to open calculation values file."), std::string::npos);
  for (const std::string& line : weights) EXPECT_EQ(line, "");
}

TEST_F(ValuesFileTest, OnlySixtyNonEmptyLinesAreKeptEachCutTo255) {
  std::string text = "\r\n\r\nLong=" + std::string(300, '7') + "\r\n";
  for (int k = 2; k <= 70; ++k) {
    const std::string n = std::to_string(k);
    text += 'K';
    text += n;
    text += '=';
    text += n;
    text += "\r\n\r\n";
  }
  testsupport::WriteFile(dir / "SLVICTOR.VAL", text);
  ReadValuesFile(weights);
  EXPECT_EQ(weights[0].size(), 255u);
  EXPECT_EQ(LookupWeight(weights, "K60"), 60);
  EXPECT_EQ(LookupWeight(weights, "K61"), 0);
  EXPECT_EQ(LookupWeight(weights, "Long"), 0);  // 250 sevens are out of range
}

TEST(LookupWeight, KeysAndNumbersOfTheLines) {
  WeightLines weights;
  weights[0] = "[Ships]";
  weights[1] = " Kills = 1 0";
  weights[2] = "Kills=99";
  weights[3] = "Holds";
  weights[4] = "Shields=12a";
  weights[5] = "Photons=-7";
  weights[6] = "Beacons=$1F";
  weights[7] = "\tMines\t=\t4\t";  // a tab around the key or the number is a blank
  weights[59] = "Last=3";
  EXPECT_EQ(LookupWeight(weights, "Kills"), 10);
  EXPECT_EQ(LookupWeight(weights, "KILLS"), 10);
  EXPECT_EQ(LookupWeight(weights, "Holds"), 0);
  EXPECT_EQ(LookupWeight(weights, "Shields"), 0);
  EXPECT_EQ(LookupWeight(weights, "Photons"), -7);
  EXPECT_EQ(LookupWeight(weights, "Beacons"), 31);
  EXPECT_EQ(LookupWeight(weights, "Last"), 3);
  EXPECT_EQ(LookupWeight(weights, "Mines"), 4);
  EXPECT_EQ(LookupWeight(weights, "Kill"), 0);
  weights = WeightLines{};
  EXPECT_EQ(LookupWeight(weights, "Kills"), 0);
}

}  // namespace
