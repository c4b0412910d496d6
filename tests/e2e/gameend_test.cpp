// The end of the game end to end: end by date and by score, the marker,
// the winners' line and the game-over messages in the message file.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/harness.h"
#include "support/files.h"

namespace {

using e2e::Contains;
using e2e::RunSlvictor;
using testsupport::ReadFile;
namespace fs = std::filesystem;

// Run deletes this file before each run, so finding it afterwards tells of that run alone.
const std::string Marker = "ENDGAME.$$$";
// Nine spaces on each side of the 61 characters make a line of 79; the padding is compared too.
const std::string Winners =
    std::string(9, ' ') + "THE WINNERS HAVE BEEN DECLARED - THE GAME IS OFFICIALLY OVER!" + std::string(9, ' ');
// The last field, the date at offset 177, takes a length byte and 8 characters, so 177 + 9 = 186
// closes the record.
constexpr std::size_t MessageSize = 186;

// Splits at CR LF only. An empty line is kept as "", while text after the last CR LF is dropped:
// "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Stores a length byte and then the characters, without touching the rest of the field. The text
// must fit its field: replace() swaps equal lengths, so the record keeps its size only while the
// text ends inside it.
void PutText(std::string& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}
// Two bytes, low byte first, negatives in two's complement: -3 is stored as FD FF.
void PutInteger(std::string& record, std::size_t offset, int value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string MessageRecord(const std::string& text, int toUser, int kind, const std::string& time,
                          const std::string& date) {
  // Starting from zeros fixes the unused bytes as well, so a comparison of whole records also
  // catches leftovers behind a short text.
  std::string record(MessageSize, '\0');
  PutText(record, 0, text);
  PutInteger(record, 161, toUser);
  PutInteger(record, 163, kind);
  PutText(record, 165, time);
  PutText(record, 177, date);
  return record;
}

// One record per line for each player. The trailing blanks belong to the text and count in its
// length byte.
const char* GameOverLines[] = {
    "~cSL-VICTOR, along with your Sysop have set a Time/Score limit on this game in ",
    "~can effort to determine a winner.  That time/score has been reached, and the  ",
    "~cgame is now officially over.  Please view the Star Lanes bulletins to see    ",
    "~cwho the winner was, and inform your Sysop so he/she can restart a new game.  ",
};

// tests/e2e/games/gameend.game: active Ann 999, Bob 1000, Dee 5000 (users
// 1, 2, 4); inactive Cy 9999 (user 3).
struct GameEnd : ::testing::Test {
  e2e::Sandbox box;
  // The message file as built, two records long: the baseline for "nothing was sent" and the start
  // of what is expected when messages are appended.
  std::string messagesBefore;
  void SetUp() override {
    e2e::BuildGame(box, ReadFile(fs::path(SOURCE_DIR) / "tests/e2e/games/gameend.game"));
    // Experience is the only weight given here; the score limits tested below (1000, 5000, 5001)
    // rest on this file.
    testsupport::WriteFile(box / "SLVICTOR.VAL", "Experience=1\r\n");
    messagesBefore = ReadFile(box / "GAME/SLSMF.DAT");
    ASSERT_EQ(messagesBefore.size(), 2 * MessageSize);
  }
  // Removes what an earlier run left, so that a case in a loop cannot pass on the marker or
  // bulletin of the case before. A marker left standing would also change the report to "sent
  // again". The common options go in front of the caller's.
  e2e::RunResult Run(std::vector<std::string> options, const std::string& date = e2e::Friday) {
    fs::remove(box / Marker);
    fs::remove(box / "SLX1BULL.ASC");
    options.insert(options.begin(), {"/DP:GAME", "/ASCII"});
    return RunSlvictor(box, options, date);
  }
  // Exit code, marker, winners' line (the fifth header line, then an empty
  // one) and an untouched message file.
  void ExpectEnded(const e2e::RunResult& r, bool over, const std::string& what) {
    EXPECT_EQ(r.exitCode, over ? 1 : 0) << what << "\n" << r.output;
    // A failed ASSERT leaves only this helper; the loop of the calling test goes on with its next
    // case.
    ASSERT_EQ(fs::exists(box / Marker), over) << what;
    if (over) {
      EXPECT_EQ(ReadFile(box / Marker), "\r\n") << what;
    }
    auto lines = Lines(ReadFile(box / "SLX1BULL.ASC"));
    // Guards the indexing below, which reaches lines[6] when the game is over.
    ASSERT_GE(lines.size(), 7u) << what;
    if (over) {
      EXPECT_EQ(lines[4], Winners) << what;
      EXPECT_EQ(lines[5], "") << what;
      EXPECT_TRUE(Contains(lines[6], "Star Lanes 3000 Trader Rankings : 02/04/01")) << what;
    } else {
      EXPECT_TRUE(Contains(lines[4], "Star Lanes 3000 Trader Rankings : 02/04/01")) << what << lines[4];
    }
    // Holds only for runs without /SENDMSG, so tests that send messages do their own checks.
    EXPECT_EQ(ReadFile(box / "GAME/SLSMF.DAT"), messagesBefore) << what;
  }
};

// The game is over on the end date itself and after it: 12/25 ends it, 12/26 does not. 12-31-2025
// has a later day within its year than the run, but an earlier year, so it catches a comparison
// that puts month and day before the year.
TEST_F(GameEnd, EndByDate) {
  // Friday 25 December 2026.
  struct Case {
    const char* date;
    bool over;
  } cases[] = {
      {"12252026", true},   {"12/25/2026", true}, {"12-25-2026", true}, {"12-25-26", true},    {"12242026", true},
      {"12/24/2026", true}, {"12-31-2025", true}, {"12262026", false},  {"12/26/2026", false}, {"01-01-2027", false},
  };
  for (const auto& c : cases) {
    auto r = Run({"/DAY:A", std::string("/ENDBYDATE:") + c.date});
    ExpectEnded(r, c.over, c.date);
  }
}

// Dates past 2038 do not fit a 32-bit time: a build with one would take
// 2040 for a day in 1904 and never end the game.
TEST_F(GameEnd, EndByDatePast2038) {
  // Also the end date of one case: 01-06-2040 is reached on the day itself, 01-07-2040 is not.
  const char* const Friday2040 = "2040-01-06 09:30:00";
  struct Case {
    const char* date;
    bool over;
  } cases[] = {
      {"01-01-2039", true}, {"12/31/2038", true}, {"01-06-2040", true}, {"01-07-2040", false}, {"01-01-2041", false},
  };
  for (const auto& c : cases) {
    auto r = Run({"/DAY:A", std::string("/ENDBYDATE:") + c.date}, Friday2040);
    ExpectEnded(r, c.over, c.date);
  }
}

TEST_F(GameEnd, EndDateReachedOnADayWithoutBulletins) {
  // With the values file gone, its absence after the run shows that no defaults were written on a
  // day without bulletins.
  fs::remove(box / "SLVICTOR.VAL");
  // No /DAY here, so the default of Fridays applies. The end date has passed, which still gives
  // exit code 1 and the marker, though /SENDMSG sends nothing.
  auto r = Run({"/ENDBYDATE:12/21/2026", "/SENDMSG"}, e2e::Tuesday);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(Contains(r.output,
                       "Today is not SL-VICTOR's day to run...\n\xC2\xBB Bulletins are made on Fridays; /DAY:A "
                       "makes them every day, /DAY:1 to /DAY:7 on other days...\n\xC2\xBB The game is over: no "
                       "game-over messages were sent...\n"))
      << r.output;
  EXPECT_EQ(ReadFile(box / Marker), "\r\n");
  EXPECT_FALSE(fs::exists(box / "SLX1BULL.ASC"));
  EXPECT_FALSE(fs::exists(box / "SLVICTOR.VAL"));
  EXPECT_EQ(ReadFile(box / "GAME/SLSMF.DAT"), messagesBefore);
}

// Reaching the limit is enough: Dee's 5000 ends the game at 5000 but not at 5001. In the other two
// modes even a limit of 1 ends nothing.
TEST_F(GameEnd, EndByScoreCountsInCalculatedRankingOnly) {
  struct Case {
    const char* mode;
    const char* score;
    bool over;
  } cases[] = {
      {"BYCALC", "1000", true},  {"BYCALC", "5000", true},
      {"BYCALC", "5001", false}, {"BYCALC", "9999", false},  // only the inactive trader has it
      {"BYRANK", "1", false},    {"BYTITLE", "1", false},
  };
  for (const auto& c : cases) {
    auto r = Run({"/DAY:A", std::string("/MODE:") + c.mode, std::string("/ENDBYSCORE:") + c.score});
    ExpectEnded(r, c.over, std::string(c.mode) + " " + c.score);
  }
}

// Three active players with four lines each give 12 records, grouped by player in user order. The
// hour is padded with a blank, and a quarter past midnight reads " 0:15:00 AM", not 12:15.
TEST_F(GameEnd, GameOverMessageToEveryActivePlayer) {
  struct Case {
    std::vector<std::string> options;
    const char* clock;
    const char* timeText;
  } cases[] = {
      {{"/MODE:BYCALC", "/ENDBYSCORE:1000"}, e2e::Friday, "10:05:07 PM"},
      {{"/ENDBYDATE:12/22/2026"}, e2e::Tuesday, " 1:00:00 PM"},
      {{"/ENDBYDATE:122526"}, "2026-12-25 00:15:00", " 0:15:00 AM"},
  };
  for (const auto& c : cases) {
    // Each case appends 12 records, so the file is put back first; otherwise the next case would
    // start from 14 records instead of 2.
    testsupport::WriteFile(box / "GAME/SLSMF.DAT", messagesBefore);
    std::vector<std::string> options = {"/DAY:A", "/SENDMSG"};
    options.insert(options.end(), c.options.begin(), c.options.end());
    auto r = Run(options, c.clock);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Contains(r.output,
                         "\xC2\xBB The game is over: 12 messages sent to 3 players...\n\xC2\xBB End "
                         "SL-VICTOR Run...\n"))
        << r.output;
    std::string expected = messagesBefore;
    // Cy, user 3, is inactive and gets nothing. The first line of each player's message has kind
    // -3, the other three have 0.
    for (int user : {1, 2, 4})
      for (int line = 0; line < 4; ++line)
        expected += MessageRecord(GameOverLines[line], user, line == 0 ? -3 : 0, c.timeText, "02/04/01");
    std::string after = ReadFile(box / "GAME/SLSMF.DAT");
    // Must hold before the loop, where substr throws if a record starts beyond the end of the
    // expected text.
    ASSERT_EQ(after.size(), expected.size()) << c.clock;
    for (std::size_t k = 0; k < after.size() / MessageSize; ++k)
      EXPECT_EQ(after.substr(k * MessageSize, MessageSize), expected.substr(k * MessageSize, MessageSize))
          << "record " << k << " at " << c.clock;
  }
}

// Nothing remembers that the messages went out: while the game stays over
// (the end marker is still there), every run sends them again, and says so.
TEST_F(GameEnd, GameOverMessagesAreSentAgainWhileTheGameStaysOver) {
  // The full option list, because the later runs call RunSlvictor directly: Run would remove the
  // marker that makes them repeats.
  const std::vector<std::string> options = {"/DP:GAME", "/ASCII", "/DAY:A", "/SENDMSG", "/ENDBYDATE:2026-12-01"};
  const std::string first = "\xC2\xBB The game is over: 12 messages sent to 3 players...\n";
  const std::string again =
      "\xC2\xBB The game is over: 12 messages sent to 3 players (sent again: the game is "
      "still over)...\n";
  auto r = Run({"/DAY:A", "/SENDMSG", "/ENDBYDATE:2026-12-01"});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(Contains(r.output, first)) << r.output;
  // The run above was night 1. After night 2 the file holds 2 + 24 = 26 records, after night 3 it
  // holds 38.
  for (std::size_t night = 2; night <= 3; ++night) {
    r = RunSlvictor(box, options, e2e::Friday);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Contains(r.output, again)) << night << "\n" << r.output;
    EXPECT_EQ(ReadFile(box / "GAME/SLSMF.DAT").size(), messagesBefore.size() + 12 * night * MessageSize) << night;
  }
  // The batch restarted the game and removed the marker: the next end is a first one.
  fs::remove(box / Marker);
  // The 36 messages already sent are still in the file, yet this counts as a first end: the marker
  // decides, not the message file.
  r = RunSlvictor(box, options, e2e::Friday);
  EXPECT_TRUE(Contains(r.output, first)) << r.output;
}

// The game's first year and the days before it: the same date in the
// bulletin's heading and in every game-over message.
TEST(GameDates, BeforeAndOnTheFirstDayOfTheGamesFirstYear) {
  // A date is 01/01/00 plus gameDay days, with year 00 a leap year: day 300 is 10/27/00, day 365
  // is 12/31/00, and day 366 opens year 01.
  struct Case {
    int gameDay;
    const char* date;
  } cases[] = {{1, "01/02/00"}, {300, "10/27/00"}, {365, "12/31/00"}, {366, "01/01/01"}};
  for (const auto& c : cases) {
    // A new sandbox for each case, so neither a marker nor messages carry over from the previous
    // game day.
    e2e::Sandbox box;
    e2e::BuildGame(box, "config fallbackDay=366 gameDay=" + std::to_string(c.gameDay) +
                            "\nuser 1 name=\"Ann\" active=1 experience=5\n");
    auto r = RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/ENDBYDATE:12/25/2026", "/SENDMSG"});
    ASSERT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Contains(ReadFile(box / "SLX1BULL.ASC"), std::string("Trader Rankings : ") + c.date + " 10:05:07 PM"))
        << c.gameDay;
    const std::string messages = ReadFile(box / "GAME/SLSMF.DAT");
    // The described game has no messages and one active player, so the four game-over lines are
    // the whole file.
    ASSERT_EQ(messages.size(), 4 * MessageSize) << c.gameDay;
    for (int line = 0; line < 4; ++line) {
      EXPECT_EQ(messages.substr(static_cast<std::size_t>(line) * MessageSize, MessageSize),
                MessageRecord(GameOverLines[line], 1, line == 0 ? -3 : 0, "10:05:07 PM", c.date))
          << c.gameDay;
    }
  }
}

}  // namespace
