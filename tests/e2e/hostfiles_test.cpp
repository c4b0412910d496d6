// The game's data files end to end: the configuration repair, missing and
// short files with their reports and exit codes, and names in any case.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/harness.h"
#include "support/files.h"

namespace {

using e2e::Contains;
using e2e::RunSlvictor;
namespace fs = std::filesystem;

const char* TwoUsers = R"(config fallbackDay=366 gameDay=400
user 1 name="Ann" active=1 experience=10 shipNumber=1
user 2 name="Bob" active=1 experience=20 shipNumber=2
ship 1 active=1 owner=1 shipType=1
ship 2 active=1 owner=2 shipType=2
)";

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

struct HostFiles : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override { e2e::BuildGame(box, TwoUsers); }
  e2e::RunResult Run() { return RunSlvictor(box, {"/DP:GAME", "/ASCII", "/DAY:A"}); }
};

TEST_F(HostFiles, GameDayZeroIsRepairedChangingNothingElse) {
  std::string config = testsupport::ReadFile(box / "GAME/SLCFIG.DAT");
  ASSERT_EQ(config.size(), 354u);
  for (std::size_t i = 0; i < config.size(); ++i)
    if (i < 124 || i > 135) config[i] = static_cast<char>(i * 7 + 1);  // keep the record counts
  config[148] = config[149] = 0;                                       // gameDay 0
  config += "trailing bytes that the rewrite drops";
  testsupport::WriteFile(box / "GAME/SLCFIG.DAT", config);
  fs::permissions(box / "GAME/SLCFIG.DAT", fs::perms(0640));

  auto r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string after = testsupport::ReadFile(box / "GAME/SLCFIG.DAT");
  ASSERT_EQ(after.size(), 354u);
  std::string expected = config.substr(0, 354);
  expected[148] = config[61];
  expected[149] = config[62];
  EXPECT_EQ(after, expected);
  EXPECT_EQ(fs::status(box / "GAME/SLCFIG.DAT").permissions(), fs::perms(0640));
  for (const auto& entry : fs::directory_iterator(box / "GAME"))  // no temporary file left beside it
    EXPECT_EQ(entry.path().filename().string().rfind("SL", 0), 0u) << entry.path();
}

TEST_F(HostFiles, NonZeroGameDayIsNotWritten) {
  auto before = fs::last_write_time(box / "GAME/SLCFIG.DAT");
  std::string bytes = testsupport::ReadFile(box / "GAME/SLCFIG.DAT");
  ASSERT_EQ(WordAt(bytes, 148), 400);
  auto r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"), bytes);
  EXPECT_EQ(fs::last_write_time(box / "GAME/SLCFIG.DAT"), before);
}

TEST_F(HostFiles, MissingMessageFileIsCreatedEmpty) {
  fs::remove(box / "GAME/SLSMF.DAT");
  auto r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(fs::exists(box / "GAME/SLSMF.DAT"));
  EXPECT_EQ(fs::file_size(box / "GAME/SLSMF.DAT"), 0u);
}

TEST_F(HostFiles, MissingFilesEndWithTheirCodes) {
  struct Case {
    const char* file;
    int code;
  } cases[] = {{"SLUSER.DAT", 9}, {"SLSHIP.DAT", 8}, {"SLPLAN.DAT", 5}, {"SLCORP.DAT", 2}, {"SLSECT.DAT", 7}};
  for (const auto& c : cases) {
    e2e::BuildGame(box, TwoUsers);
    fs::remove(box / "GAME" / c.file);
    auto r = Run();
    EXPECT_EQ(r.exitCode, c.code) << c.file;
    EXPECT_TRUE(Contains(
        r.output, "**ERROR** [2] - File not found. (No such file or directory)\nThis error occurred: OPENING GAME/" +
                      std::string(c.file) + "\n"))
        << r.output;
    EXPECT_TRUE(Contains(r.output, "Opening Star Lanes Data files...")) << c.file;
    // The lock goes with the run, so the next run meets the same fault and
    // says so, instead of a lock.
    EXPECT_FALSE(fs::exists(box / "PADLOCK.$$$")) << c.file;
    auto again = Run();
    EXPECT_EQ(again.exitCode, c.code) << c.file;
    const std::string from = "Opening Star Lanes Data files...";
    EXPECT_EQ(again.output.substr(again.output.find(from)), r.output.substr(r.output.find(from))) << c.file;
  }
}

TEST_F(HostFiles, DirectoryInPlaceOfAFileIsAccessDenied) {
  fs::remove(box / "GAME/SLSHIP.DAT");
  fs::create_directory(box / "GAME/SLSHIP.DAT");
  auto r = Run();
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_TRUE(Contains(
      r.output, "**ERROR** [5] - File access denied. (Is a directory)\nThis error occurred: OPENING GAME/SLSHIP.DAT\n"))
      << r.output;
}

TEST_F(HostFiles, ShortUserFileIsADiskReadError) {
  fs::resize_file(box / "GAME/SLUSER.DAT", 1426 * 2 + 100);  // user 2 cut in the middle
  auto r = Run();
  EXPECT_EQ(r.exitCode, 9) << r.output;
  EXPECT_TRUE(Contains(r.output,
                       "**ERROR** [100] - Disk read error. (the file is shorter than its records: record #2 is not "
                       "whole)\nThis error occurred: READING Record #2, GAME/SLUSER.DAT\n"))
      << r.output;
}

TEST_F(HostFiles, ConfigProblemsEndWith99) {
  fs::resize_file(box / "GAME/SLCFIG.DAT", 353);
  auto r = Run();
  EXPECT_EQ(r.exitCode, 99);
  EXPECT_EQ(e2e::WithoutStartLine(r.output),
            "**ERROR** [100] - Disk read error. (the file is shorter than its 354-byte record)\nThis error occurred: "
            "Reading GAME/SLCFIG.DAT\n");
  fs::remove(box / "GAME/SLCFIG.DAT");
  r = Run();
  EXPECT_EQ(r.exitCode, 99);
  EXPECT_EQ(
      e2e::WithoutStartLine(r.output),
      "**ERROR** [2] - File not found. (No such file or directory)\nThis error occurred: Opening GAME/SLCFIG.DAT\n");
}

TEST_F(HostFiles, GameFilesInLowerCaseAreFound) {
  fs::rename(box / "GAME", box / "game");
  for (const auto& entry : fs::directory_iterator(box / "game")) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(entry.path(), box / "game" / name);
  }
  auto r = RunSlvictor(box, {"/dp:" + (box / "game").string(), "/ASCII", "/DAY:A"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.ASC"));
  EXPECT_FALSE(fs::exists(box / "game/SLSMF.DAT"));  // the existing lower-case file is used
}

TEST(SampleTool, BuildThenDumpGivesTheDescriptionBack) {
  e2e::Sandbox box;
  std::string description = testsupport::ReadFile(fs::path(SOURCE_DIR) / "sample/sample.game");
  e2e::BuildGame(box, description, "G");
  auto r = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) + " dump G");
  EXPECT_EQ(r.exitCode, 0);
  // The sample is kept in the tool's canonical form, comments aside.
  std::string canonical;
  std::size_t pos = 0;
  while (pos < description.size()) {
    std::size_t end = description.find('\n', pos);
    std::string line = description.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
    if (!line.empty() && line[0] != '#' && line != "\n") canonical += line;
    pos = end == std::string::npos ? description.size() : end + 1;
  }
  EXPECT_EQ(r.output, canonical);
}

}  // namespace
