// A game file that ends early, deep inside the blocks the calculation and
// the user reading take at once: the run must stop where reading record by
// record would stop, with the same report, record number and exit code,
// and with everything done before that point done.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/harness.h"

namespace {

namespace fs = std::filesystem;

struct CutFile {
  const char* name;
  std::size_t recordSize;
  std::size_t wholeRecords, extraBytes;  // what is left of the file
  int exitCode;
  bool endMarker;  // a player before the failing record reached the end score
};

// 700 users, 350 of them active and all numbered 1 to 500; 3000 sectors,
// ships and planets, far more than one block of each.
void MakeGame(const e2e::Sandbox& box) {
  auto r = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) +
                                  " generate GAME --users 700 --active 350 --sectors 3000 --ships 3000"
                                  " --planets 3000 --log 20 --seed 5");
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

const std::vector<std::string> Args = {"/DP:GAME", "/DAY:A",   "/ASCII",       "/ANSI",
                                       "/PCB",     "/JOURNAL", "/MODE:BYCALC", "/ENDBYSCORE:1"};

TEST(CalculationFailure, ShortFileStopsTheRunWhereRecordByRecordReadingWould) {
  // What a sound run prints before it collects the players.
  std::string before;
  {
    e2e::Sandbox box;
    MakeGame(box);
    auto r = e2e::RunSlvictor(box, Args);
    ASSERT_EQ(r.exitCode, 1) << r.output;  // some player reaches the end score of 1
    const std::string step = "Reading and Calculating User Values...\n";
    ASSERT_NE(r.output.find(step), std::string::npos) << r.output;
    const std::string output = e2e::WithoutStartLine(r.output);
    before = output.substr(0, output.find(step) + step.size());
  }

  const CutFile cases[] = {
      {"SLSECT.DAT", 128, 2500, 64, 7, false},
      {"SLSHIP.DAT", 156, 1800, 0, 8, false},
      {"SLPLAN.DAT", 172, 2999, 171, 5, false},
      {"SLUSER.DAT", 1426, 450, 100, 9, true},
  };
  for (const CutFile& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    MakeGame(box);
    fs::resize_file(box / ("GAME/" + std::string(c.name)), c.wholeRecords * c.recordSize + c.extraBytes);
    auto r = e2e::RunSlvictor(box, Args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(e2e::WithoutStartLine(r.output),
              before + "**ERROR** [100] - Disk read error. (the file is shorter than its records: record #" +
                  std::to_string(c.wholeRecords) + " is not whole)\nThis error occurred: READING Record #" +
                  std::to_string(c.wholeRecords) + ", GAME/" + c.name + "\n");
    // The players before a failing user were collected and tested against
    // the end score; a failing object file stops the first player's value.
    EXPECT_EQ(fs::exists(box / "ENDGAME.$$$"), c.endMarker);
    EXPECT_FALSE(fs::exists(box / "PADLOCK.$$$"));  // released at this end too
    // No bulletin was there before, and the run that failed leaves none,
    // nor a temporary file.
    EXPECT_FALSE(fs::exists(box / "SLX1BULL.ASC"));
    EXPECT_FALSE(fs::exists(box / ".SLX1BULL.ASC.tmp"));
    EXPECT_EQ(fs::file_size(box / "GAME/SLSMF.DAT"), 0u);
  }
}

}  // namespace
