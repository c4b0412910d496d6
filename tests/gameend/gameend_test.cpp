#include <gtest/gtest.h>

#include "gameend/gameend.h"
#include "host/titles.h"
#include "platform/files.h"
#include "support/files.h"
#include "support/testgame.h"
#include "util/dates.h"

using namespace gameend;

namespace {

class GameEndTest : public testgame::GameTest {};

TEST_F(GameEndTest, MarkerIsOneEmptyLine) {
  WriteEndMarker();
  EXPECT_EQ(testsupport::ReadFile(dir / "ENDGAME.$$$"), "\r\n");
  testsupport::WriteFile(dir / "ENDGAME.$$$", "old contents");
  WriteEndMarker();
  EXPECT_EQ(testsupport::ReadFile(dir / "ENDGAME.$$$"), "\r\n");
}

// The batch that reacts to the end looks for the marker: one that cannot be
// made is said, with where it should be and why it is not.
TEST_F(GameEndTest, MarkerThatCannotBeMadeIsReportedWithItsPathAndReason) {
  const std::string path = (std::filesystem::canonical(dir) / "ENDGAME.$$$").string();
#ifdef _WIN32
  const std::string directoryReason = platform::SystemErrorTextOf(5);  // ERROR_ACCESS_DENIED
#else
  const std::string directoryReason = "Is a directory";
#endif
  std::filesystem::create_directory(dir / "ENDGAME.$$$");
  WriteEndMarker();
  EXPECT_NE(testgame::ScreenLines().find("ERROR: Unable to create end marker file.\n  " + path + ": " +
                                         directoryReason + "\n"),
            std::string::npos)
      << testgame::ScreenLines();
#ifndef _WIN32
  std::filesystem::remove(dir / "ENDGAME.$$$");
  std::filesystem::create_symlink("/dev/full", dir / "ENDGAME.$$$");
  WriteEndMarker();
  EXPECT_NE(testgame::ScreenLines().find("ERROR: Unable to write end marker file.\n  " + path +
                                         ": No space left on device\n"),
            std::string::npos)
      << testgame::ScreenLines();
#endif
}

TEST(EndScoreReached, AnyValueAtOrAboveASetScore) {
  struct Case {
    std::int32_t value, endScore;
    bool reached;
  };
  for (Case c : {Case{999, 1000, false},
                 {-5000, 1000, false},
                 {INT32_MIN, 1000, false},
                 {1000, 1000, true},
                 {INT32_MAX, 1000, true},
                 {INT32_MAX, 0, false},
                 {0, 0, false},
                 {INT32_MAX, -10, false}})
    EXPECT_EQ(EndScoreReached(c.value, c.endScore), c.reached) << c.value << " " << c.endScore;
}

TEST_F(GameEndTest, EndDateFromTodayOn) {
  const std::int32_t today = util::DayNumber(util::TodayText());
  struct Case {
    std::int32_t offset;
    bool over;
  };
  for (Case c : {Case{1, false}, {365, false}, {0, true}, {-1, true}})
    EXPECT_EQ(EndDateReached(util::CompactDate(today + c.offset)), c.over) << c.offset;
}

std::vector<host::MessageRecord> Messages(const std::filesystem::path& file) {
  const std::string bytes = testsupport::ReadFile(file);
  std::vector<host::MessageRecord> messages(bytes.size() / host::MessageRecordSize);
  for (std::size_t k = 0; k < messages.size(); ++k)
    host::DecodeMessage(reinterpret_cast<const std::uint8_t*>(bytes.data()) + k * host::MessageRecordSize, messages[k]);
  return messages;
}

TEST_F(GameEndTest, FourLinesForEveryActivePlayer) {
  testgame::Game g;
  g.users.assign(4, testgame::ActiveUser());
  g.users[1].active = 0;
  g.users[2].active = 2;
  g.users.push_back(testgame::ActiveUser());
  Install(g);
  testsupport::WriteFile(dir / "SLSMF.DAT", std::string(host::MessageRecordSize, 'x'));  // kept before the new ones
  int players = 0;
  ASSERT_FALSE(SendGameOverMessages(game, players));
  EXPECT_EQ(players, 3);
  const auto m = Messages(dir / "SLSMF.DAT");
  ASSERT_EQ(m.size(), 1 + 3 * 4u);
  const std::int16_t users[] = {1, 4, 5};
  for (std::size_t p = 0; p < 3; ++p) {
    for (std::size_t line = 0; line < 4; ++line) {
      const host::MessageRecord& r = m[1 + p * 4 + line];
      EXPECT_EQ(r.toUser, users[p]);
      EXPECT_EQ(r.kind, line == 0 ? -3 : 0);
      EXPECT_EQ(r.text, GameOverLines[line]);
      EXPECT_EQ(r.timeText, m[1 + p * 4].timeText);
      EXPECT_EQ(r.dateText, host::GameDateText(game.config.gameDay));
    }
  }
  EXPECT_EQ(m[1].timeText.size(), 11u);
  EXPECT_EQ(m[1].text, "~cSL-VICTOR, along with your Sysop have set a Time/Score limit on this game in ");
  EXPECT_EQ(m[12].text, "~cwho the winner was, and inform your Sysop so he/she can restart a new game.  ");
  for (const char* line : GameOverLines) EXPECT_EQ(std::string(line).size(), 79u);
}

}  // namespace

namespace {

// A message of this program's cut short by a kill goes before the new ones;
// any other record cut short is not the program's to touch.
TEST_F(GameEndTest, AMessageCutShortByAKilledRunGoesFirst) {
  testgame::Game g;
  g.users.assign(1, testgame::ActiveUser());
  Install(g);
  const std::string whole(host::MessageRecordSize, 'x');
  host::MessageRecord own;
  own.kind = 0;
  own.text = GameOverLines[2];
  std::string ownBytes(host::MessageRecordSize, '\0');
  host::EncodeMessage(own, reinterpret_cast<std::uint8_t*>(ownBytes.data()));
  struct Case {
    const char* what;
    std::string tail;
    bool cut;
  } cases[] = {{"the first byte of one", ownBytes.substr(0, 1), true},
               {"its text cut", ownBytes.substr(0, 100), true},
               {"all but its last byte", ownBytes.substr(0, host::MessageRecordSize - 1), true},
               {"a record of the game's", std::string(100, 'y'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(dir / "SLSMF.DAT", whole + c.tail);
    ASSERT_FALSE(host::CloseHostFiles(game));
    ASSERT_FALSE(host::OpenHostFiles(game));
    int players = 0;
    ASSERT_FALSE(SendGameOverMessages(game, players));
    EXPECT_EQ(players, 1);
    const std::string after = testsupport::ReadFile(dir / "SLSMF.DAT");
    const std::string kept = c.cut ? whole : whole + c.tail;
    ASSERT_EQ(after.size(), kept.size() + 4 * host::MessageRecordSize);
    EXPECT_EQ(after.substr(0, kept.size()), kept);
  }
}

}  // namespace
