#include "host/titles.h"

#include <gtest/gtest.h>

#include "host/datafiles.h"
#include "util/dates.h"
#include "util/text.h"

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
  EXPECT_EQ(TrimRight(ShipTypeNames[0]), "*** Escape Pod ***");
  EXPECT_EQ(TrimRight(ShipTypeNames[13]), "T'Khasi Orion");
  EXPECT_EQ(std::string(ShipTypeNames[16]), "Interdictor Cruisor");
  EXPECT_EQ(TrimRight(ShipTypeNames[19]), "Dreadnought");
}

class GameDate : public ::testing::Test {
 protected:
  void TearDown() override {
    Dates = DateSettings{};
    Config = ConfigRecord{};
  }
  static void Country(int dayPos, int monthPos, int yearPos, char separator) {
    Dates.dayPos = dayPos;
    Dates.monthPos = monthPos;
    Dates.yearPos = yearPos;
    Dates.dateSeparator = separator;
  }
};

TEST_F(GameDate, MonthDayYearWithSlashes) {
  Country(3, 1, 5, '-');
  Config.gameDay = 366;
  EXPECT_EQ(GameDateText(), "01/01/01");
  Config.gameDay = 397;
  EXPECT_EQ(GameDateText(), "02/01/01");
  Config.gameDay = 365 + 366;  // the first day of the second year
  EXPECT_EQ(GameDateText(), "01/01/02");
}

TEST_F(GameDate, DayFirstWithItsOwnSeparator) {
  Country(1, 3, 5, '.');
  Config.gameDay = 397;
  EXPECT_EQ(GameDateText(), "01.02.01");
}

TEST_F(GameDate, YearFirstKeepsTwoYearDigits) {
  Country(7, 5, 1, '-');
  Config.gameDay = 397;
  EXPECT_EQ(GameDateText(), "01/02/01");
}

TEST_F(GameDate, AnyDayGivesAtMostEightCharacters) {
  Country(3, 1, 5, '-');
  for (std::int16_t day : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-32768}, std::int16_t{32767}}) {
    Config.gameDay = day;
    EXPECT_LE(GameDateText().size(), 8u) << day;
  }
}

TEST(TimeStamp, TwelveHourClockInCapitals) {
  Dates = DateSettings{};
  EXPECT_EQ(TimeStampTextOf("22050700"), "10:05:07 PM");
  EXPECT_EQ(TimeStampTextOf("13000000"), " 1:00:00 PM");
  EXPECT_EQ(TimeStampTextOf("12300099"), "12:30:00 PM");
  EXPECT_EQ(TimeStampTextOf("00150000"), " 0:15:00 AM");
  EXPECT_EQ(TimeStampText().size(), 11u);
}

}  // namespace
