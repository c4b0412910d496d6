// The values file end to end: the default file written once and read
// afterwards, and how the lines of a custom file weigh in the BYCALC value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "e2e/harness.h"
#include "run/run.h"
#include "support/files.h"

namespace {

using e2e::Column;
using e2e::Contains;
using e2e::RunSlvictor;
using e2e::ValueColumn;
using testsupport::ReadFile;
namespace fs = std::filesystem;

// Ann: experience 7, 3 times blown up, one ship with 2 kills and 100 fighters.
const char* OneTrader = R"(config fallbackDay=366 gameDay=400
user 1 name="Ann" active=1 experience=7 timesBlownUp=3 shipNumber=1
ship 1 active=1 owner=1 shipType=1 kills=2 fighters=100
)";

const std::string Writing = "  \xC2\xBB Writing Default Calculation Values...\n";
const std::string Reading = "  \xC2\xBB Reading Calculation Values...\n";

struct Values : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override { e2e::BuildGame(box, OneTrader); }
  e2e::RunResult Run() { return RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCALC"}); }
};

// Ranked with the weights the file would have held, but not ended as a run
// that went well: the sysop learns why the file is missing.
TEST_F(Values, AFileThatCannotBeCreatedStillRanksWithTheDefaults) {
  fs::create_directory(box / "SLVICTOR.VAL");  // no file can be made under the name
  auto r = Run();
  ASSERT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create calculation values file.\n  " +
                                     fs::canonical(box.dir).string() + "/SLVICTOR.VAL: Is a directory\n"))
      << r.output;
  EXPECT_EQ(ValueColumn(ReadFile(box / "SLX1BULL.ASC"), "Ann"), Column("1,012"));  // not 0

  // Another node holds the lock and makes the bulletins; this run's failure
  // was still reported, so it does not end as one that went well.
  testsupport::WriteFile(box / "PADLOCK.$$$", "");
  r = Run();
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "Bulletins are LOCKED by another node...")) << r.output;
}

TEST_F(Values, AFileThatCannotBeReadMakesNoRankingByValue) {
  ASSERT_EQ(Run().exitCode, 0);
  const std::string yesterday = ReadFile(box / "SLX1BULL.ASC");
  fs::remove(box / "SLVICTOR.VAL");
  fs::create_symlink("/dev/zero", box / "SLVICTOR.VAL");  // there, but no file to read
  auto r = Run();
  EXPECT_EQ(r.exitCode, run::ExitValuesUnreadable) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to open calculation values file.\n")) << r.output;
  EXPECT_TRUE(Contains(r.output, "No bulletins made: the ranking by value needs the weights of SLVICTOR.VAL...\n"))
      << r.output;
  EXPECT_EQ(ReadFile(box / "SLX1BULL.ASC"), yesterday);  // no ranking of zeros replaces it
  EXPECT_FALSE(fs::exists(box / "PADLOCK.$$$"));
  // A ranking that weighs nothing is made as ever; the error is still said.
  r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to open calculation values file.\n")) << r.output;
  EXPECT_NE(ReadFile(box / "SLX1BULL.ASC"), yesterday);
}

TEST_F(Values, UnknownKeysAndIgnoredLinesAreNamed) {
  std::string text =
      "[Users]\r\nExperiance=100\r\n\r\n Kils = 3\r\nNotes without an equals sign\r\n[Ships]\r\nShields\t=3\r\n";
  for (int k = 0; k < 60; ++k) text += "Kills=1\r\n";
  testsupport::WriteFile(box / "SLVICTOR.VAL", text);
  auto r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* warning :
       {"\xC2\xBB Unknown key Experiance in SLVICTOR.VAL line 2 ignored (did you mean Experience?)...\n",
        "\xC2\xBB Unknown key Kils in SLVICTOR.VAL line 4 ignored (did you mean Kills?)...\n",
        "\xC2\xBB SLVICTOR.VAL line 62 and after ignored: only the 60 first lines that are not empty count...\n"})
    EXPECT_TRUE(Contains(r.output, warning)) << warning << r.output;
  EXPECT_FALSE(Contains(r.output, "Unknown key Shields")) << "a tab beside a key is a blank\n" << r.output;
  EXPECT_FALSE(Contains(r.output, "Notes without")) << r.output;
}

TEST_F(Values, DefaultFileIsWrittenOnceAndThenOnlyRead) {
  auto r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::size_t w = r.output.find(Writing);
  ASSERT_NE(w, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(Reading), w + Writing.size()) << r.output;
  EXPECT_EQ(ReadFile(box / "SLVICTOR.VAL"), e2e::Expected("values_default.val"));
  // Kills 10 x 2, Fighters 10 x 100, TimesBlownUp -5 x 3, Experience 1 x 7.
  EXPECT_EQ(ValueColumn(ReadFile(box / "SLX1BULL.ASC"), "Ann"), Column("1,012"));

  // An old stamp: any rewrite would move it to now.
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(box / "SLVICTOR.VAL", old);
  r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "Writing Default Calculation Values")) << r.output;
  EXPECT_TRUE(Contains(r.output, Reading)) << r.output;
  EXPECT_EQ(ReadFile(box / "SLVICTOR.VAL"), e2e::Expected("values_default.val"));
  EXPECT_EQ(fs::last_write_time(box / "SLVICTOR.VAL"), old);
}

TEST_F(Values, LinesOfACustomFile) {
  std::string sixty = "Experience=1\r\n";
  for (int i = 2; i <= 60; ++i) sixty += "[Filler]\r\n";
  std::string sixtyWithEmptyLines = "Experience=1\r\n\r\n";
  for (int i = 2; i <= 59; ++i) sixtyWithEmptyLines += "[Filler]\r\n\r\n";
  struct Case {
    std::string file;
    const char* value;  // Ann's value, grouped
  } cases[] = {
      {"kills=10\r\n", "20"},
      {" Kills = 1 0\r\n", "20"},
      {"Kills=-3\r\n", "-6"},
      {"timesblownup=-5\r\n", "-15"},
      {"KILLS=5\r\nKills=7\r\nkills=9\r\n", "10"},  // the first line of a key wins
      {"[Ships]\r\nKills=4\r\n[Users]\r\n", "8"},   // sections group, keys are global
      {"[Kills]\r\nKills\r\n", "0"},                // no "=": no key
      {"FightersOnHand=1\r\nFighter=5\r\nDeployedFighters=3\r\n", "0"},
      {"Fighters=1\r\nFightersOnHand=5\r\n", "100"},
      {"Kills=1x\r\nExperience=1\r\n", "7"},        // not a number: 0
      {sixty + "Kills=9\r\n", "7"},                 // line 61 is not read
      {sixtyWithEmptyLines + "Kills=9\r\n", "25"},  // empty lines are not counted
      {"", "0"},
      {"Fighters=2000000000\r\n", "-1,863,462,912"},  // 2e11 wraps
      {"Kills=$A\r\n", "20"},                         // hexadecimal
      {"Kills=-$a\r\n", "-20"},
      {"Kills=+5\nExperience=2\n", "24"},            // LF line ends
      {"Kills=$FFFFFFFF\r\nExperience=1\r\n", "7"},  // out of range: 0, not -1
      {"Kills=1.5\r\n", "0"},
      {"Kills\t=5\r\nKills=1\r\n", "10"},                       // a tab around a key is a blank
      {"; Kills weigh most this season\r\nKills=5\r\n", "10"},  // a note without "="
  };
  for (const auto& c : cases) {
    testsupport::WriteFile(box / "SLVICTOR.VAL", c.file);
    auto r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(Contains(r.output, "Writing Default")) << c.file;
    EXPECT_EQ(ValueColumn(ReadFile(box / "SLX1BULL.ASC"), "Ann"), Column(c.value)) << c.file;
    EXPECT_EQ(ReadFile(box / "SLVICTOR.VAL"), c.file);
  }
}

// The worked example of the manual: Zed Starfall of the sample game, his
// value with the default file and with each of its four sections alone,
// and the same figures in the manual's sum.
TEST(ValuesOfTheSampleGame, AreTheManualsWorkedExample) {
  e2e::Sandbox box;
  e2e::BuildGame(box, ReadFile(fs::path(SOURCE_DIR) / "sample/sample.game"));
  const auto ValueOfZed = [&](const std::string& file) {
    testsupport::WriteFile(box / "SLVICTOR.VAL", file);
    auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MODE:BYCALC"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return ValueColumn(ReadFile(box / "SLX1BULL.ASC"), "Zed Starfall");
  };
  const std::string defaults = e2e::Expected("values_default.val");
  EXPECT_EQ(ValueOfZed(defaults), Column("18,136"));

  // The default file's sections, split at its empty lines.
  struct Section {
    const char* heading;
    const char* label;  // in the manual's sum
    const char* value;
  } sections[] = {
      {"[Planets]", "planets", "7,905"},
      {"[Sectors]", "sectors", "6,000"},
      {"[Ships]", "ships", "2,924"},
      {"[Users]", "|alignment", "1,307"},
  };
  std::size_t from = 0;
  for (const auto& s : sections) {
    const std::size_t to = std::min(defaults.find("\r\n\r\n", from), defaults.size());
    const std::string part = defaults.substr(from, to - from) + "\r\n";
    ASSERT_EQ(part.rfind(s.heading, 0), 0u) << part;
    EXPECT_EQ(ValueOfZed(part), Column(s.value)) << s.heading;
    from = to + 4;
  }

  // The manual's lines: each subtotal stands at the end of its line.
  const std::string manual = ReadFile(fs::path(SOURCE_DIR) / "docs/slvictor.1");
  const auto ManualHasLine = [&](const std::string& start, const std::string& end) {
    std::istringstream lines(manual);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos && line.compare(first, start.size(), start) == 0 && line.size() >= end.size() &&
          line.compare(line.size() - end.size(), end.size(), end) == 0)
        return true;
    }
    return false;
  };
  for (const auto& s : sections) EXPECT_TRUE(ManualHasLine(s.label, " " + std::string(s.value))) << s.label;
  EXPECT_TRUE(ManualHasLine("value", " 18,136"));
  EXPECT_TRUE(Contains(manual, "corporation 3, the\nvalue 18,136:"));
}

}  // namespace
