#include "host/titles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/datafiles.h"
#include "util/dates.h"
#include "util/text.h"

using namespace host;

namespace {

TEST(RankTitle, PicksTheRowBySignAndExperience) {
  struct Case {
    std::int32_t experience, alignment;
    const char* title;
  };
  const Case cases[] = {
      {0, 0, "Civilian"},
      {1, -1, "Civilian"},
      {2, -1, "Nuisance 3rd Class"},
      {2, 0, "Private"},
      {127, 5, "Staff Sergeant"},
      {128, 5, "Staff Sergeant"},
      {129, 5, "Gunnery Sergeant"},
      {128, -5, "Menace 1st Class"},
      {129, -5, "Smuggler 3rd Class"},
      {4095, 1, "Chief Warrant Officer"},
      {4096, -2147483647 - 1, "Terrorist"},
      {4194303, 1, "Admiral"},
      {4194304, 1, "Fleet Admiral"},
      {2147483647, 0, "Fleet Admiral"},
      {2147483647, -1, "Prime Evil"},
      {-1, 0, ""},
      {-2147483647 - 1, -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RankTitle(c.experience, c.alignment), c.title) << c.experience;
}

TEST(RankTitle, RowsCoverEveryExperienceWithoutGaps) {
  EXPECT_EQ(TitleRows.front().from, 0);
  EXPECT_EQ(TitleRows.back().to, 2147483647);
  for (std::size_t k = 1; k < TitleRows.size(); ++k) EXPECT_EQ(TitleRows[k].from, TitleRows[k - 1].to + 1) << k;
}

TEST(ShipTypeNames, PaddedTo19Characters) {
  for (const char* name : ShipTypeNames) EXPECT_EQ(std::string(name).size(), 19u) << name;
  EXPECT_EQ(util::TrimRight(ShipTypeNames[0]), "*** Escape Pod ***");
  EXPECT_EQ(util::TrimRight(ShipTypeNames[13]), "T'Khasi Orion");
  EXPECT_EQ(std::string(ShipTypeNames[16]), "Interdictor Cruisor");
  EXPECT_EQ(util::TrimRight(ShipTypeNames[19]), "Dreadnought");
}

class GameDate : public ::testing::Test {
 protected:
  void TearDown() override { util::Dates = util::DateSettings{}; }
  Game game;
  static void Country(int dayPos, int monthPos, int yearPos, char separator) {
    util::Dates.dayPos = dayPos;
    util::Dates.monthPos = monthPos;
    util::Dates.yearPos = yearPos;
    util::Dates.dateSeparator = separator;
  }
};

TEST_F(GameDate, MonthDayYearWithSlashes) {
  Country(3, 1, 5, '-');
  game.config.gameDay = 366;
  EXPECT_EQ(GameDateText(game.config.gameDay), "01/01/01");
  game.config.gameDay = 397;
  EXPECT_EQ(GameDateText(game.config.gameDay), "02/01/01");
  game.config.gameDay = 365 + 366;  // the first day of the second year
  EXPECT_EQ(GameDateText(game.config.gameDay), "01/01/02");
}

TEST_F(GameDate, DayFirstWithItsOwnSeparator) {
  Country(1, 3, 5, '.');
  game.config.gameDay = 397;
  EXPECT_EQ(GameDateText(game.config.gameDay), "01.02.01");
}

TEST_F(GameDate, YearFirstKeepsTwoYearDigits) {
  Country(7, 5, 1, '-');
  game.config.gameDay = 397;
  EXPECT_EQ(GameDateText(game.config.gameDay), "01/02/01");
}

// The game's first year begins on game day 366; the days before it are
// those of the year 0 (a leap year), shown with the two digits 00. The ISO
// form, the same in every country, has the year whole.
TEST_F(GameDate, DaysBeforeTheFirstYear) {
  struct Case {
    std::int16_t gameDay;
    const char *monthDayYear, *dayMonthYear, *yearMonthDay, *iso;
  } cases[] = {
      {1, "01/02/00", "02.01.00", "00/01/02", "0000-01-02"},    {0, "01/01/00", "01.01.00", "00/01/01", "0000-01-01"},
      {300, "10/27/00", "27.10.00", "00/10/27", "0000-10-27"},  {365, "12/31/00", "31.12.00", "00/12/31", "0000-12-31"},
      {366, "01/01/01", "01.01.01", "01/01/01", "0001-01-01"},  {-1, "12/31/99", "31.12.99", "99/12/31", "-0001-12-31"},
      {59, "02/29/00", "29.02.00", "00/02/29", "0000-02-29"},   {397, "02/01/01", "01.02.01", "01/02/01", "0001-02-01"},
      {1827, "01/01/05", "01.01.05", "05/01/01", "0005-01-01"},
  };
  for (const auto& c : cases) {
    game.config.gameDay = c.gameDay;
    Country(3, 1, 5, '-');
    EXPECT_EQ(GameDateText(game.config.gameDay), c.monthDayYear) << c.gameDay;
    Country(1, 3, 5, '.');
    EXPECT_EQ(GameDateText(game.config.gameDay), c.dayMonthYear) << c.gameDay;
    Country(7, 5, 1, '-');
    EXPECT_EQ(GameDateText(game.config.gameDay), c.yearMonthDay) << c.gameDay;
    EXPECT_EQ(GameDateIso(game.config.gameDay), c.iso) << c.gameDay;
  }
}

// Every game day, from the first to the last a 16-bit count holds: two
// digits each of month, day and year, and each date the day after the one
// before (the 16-bit day number wraps once, at game day -32403).
TEST_F(GameDate, EveryGameDayIsTheDayAfterTheOneBefore) {
  Country(3, 1, 5, '-');
  const auto Parts = [](const std::string& text) {
    EXPECT_EQ(text.size(), 8u) << text;
    EXPECT_EQ(text[2], '/') << text;
    EXPECT_EQ(text[5], '/') << text;
    for (std::size_t k : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_TRUE(text[k] >= '0' && text[k] <= '9') << text;
    return std::array<int, 3>{std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2)), std::stoi(text.substr(6, 2))};
  };
  static const int Lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  game.config.gameDay = -32402;
  std::array<int, 3> previous = Parts(GameDateText(game.config.gameDay));
  for (int gameDay = -32401; gameDay <= 32767; ++gameDay) {
    game.config.gameDay = static_cast<std::int16_t>(gameDay);
    const std::string text = GameDateText(game.config.gameDay);
    const std::array<int, 3> date = Parts(text);  // day, month, two-digit year
    ASSERT_TRUE(date[1] >= 1 && date[1] <= 12 && date[0] >= 1 && date[0] <= Lengths[date[1] - 1]) << text;
    const bool sameMonth = date[0] == previous[0] + 1 && date[1] == previous[1] && date[2] == previous[2];
    const bool nextMonth = date[0] == 1 && date[1] == previous[1] % 12 + 1 &&
                           date[2] == (previous[1] == 12 ? (previous[2] + 1) % 100 : previous[2]);
    ASSERT_TRUE(sameMonth || nextMonth) << gameDay << ": " << text;
    previous = date;
  }
}

TEST_F(GameDate, AnyDayGivesAtMostEightCharacters) {
  Country(3, 1, 5, '-');
  for (std::int16_t day : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-32768}, std::int16_t{32767}}) {
    game.config.gameDay = day;
    EXPECT_LE(GameDateText(game.config.gameDay).size(), 8u) << day;
  }
}

TEST(TimeStamp, TwelveHourClockInCapitals) {
  util::Dates = util::DateSettings{};
  EXPECT_EQ(TimeStampTextOf("22050700"), "10:05:07 PM");
  EXPECT_EQ(TimeStampTextOf("13000000"), " 1:00:00 PM");
  EXPECT_EQ(TimeStampTextOf("12300099"), "12:30:00 PM");
  EXPECT_EQ(TimeStampTextOf("00150000"), " 0:15:00 AM");
  EXPECT_EQ(TimeStampText().size(), 11u);
}

}  // namespace
