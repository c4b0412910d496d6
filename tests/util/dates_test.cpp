#include "util/dates.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/system.h"

using namespace util;

namespace {

class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Dates;
    Dates = DateSettings{};  // month-day-year, century 19, "-", ":", "."
  }
  void TearDown() override { Dates = saved; }
  void UseOrder(int monthPos, int dayPos, int yearPos) {
    Dates.monthPos = monthPos, Dates.dayPos = dayPos, Dates.yearPos = yearPos;
  }
  DateSettings saved;
};

TEST_F(DatesTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(1995));
  EXPECT_TRUE(IsLeapYear(0));
  EXPECT_TRUE(IsLeapYear(-4));
}

TEST_F(DatesTest, ValidDates) {
  EXPECT_TRUE(IsValidDate("02292000"));
  EXPECT_FALSE(IsValidDate("02291900"));
  EXPECT_FALSE(IsValidDate("02292100"));
  EXPECT_FALSE(IsValidDate("04311995"));
  EXPECT_FALSE(IsValidDate("13011995"));
  EXPECT_FALSE(IsValidDate("00101995"));
  EXPECT_TRUE(IsValidDate("02281995"));
  EXPECT_TRUE(IsValidDate("12310000"));  // the year is not tested
  EXPECT_TRUE(IsValidDate("12311995  "));
}

TEST_F(DatesTest, TwoDigitYearsGetTheCentury) {
  EXPECT_TRUE(IsValidDate("123195"));
  EXPECT_EQ(DayNumber("123195"), DayNumber("12311995"));
  // 1231 becomes 123119: the year 19.
  EXPECT_TRUE(IsValidDate("1231"));
  EXPECT_EQ(DayNumber("1231"), DayNumber("12310019"));
  UseOrder(5, 7, 1);
  EXPECT_EQ(DayNumber("951231"), DayNumber("19951231"));
  UseOrder(3, 1, 5);
  EXPECT_EQ(DayNumber("311295"), DayNumber("31121995"));
}

TEST_F(DatesTest, DayNumbers) {
  EXPECT_EQ(DayNumber("01011995"), 728309);
  EXPECT_EQ(DayNumber("12311999"), 730134);
  EXPECT_EQ(DayNumber("01012000"), 730135);
  EXPECT_EQ(DayNumber("02292000"), 730194);
  EXPECT_EQ(DayNumber("03012000"), 730195);
  EXPECT_EQ(DayNumber("12311900"), 693974);
  EXPECT_EQ(DayNumber("01011901"), 693976);
  EXPECT_EQ(DayNumber("01001995"), DayNumber("01011995"));
  EXPECT_EQ(DayNumber("05 01995"), DayNumber("05001995"));
  UseOrder(3, 1, 5);
  EXPECT_EQ(DayNumber("01011995"), 728309);
  UseOrder(5, 7, 1);
  EXPECT_EQ(DayNumber("20000229"), 730194);
}

TEST_F(DatesTest, DayNumbersAreConsecutiveAndInvert) {
  std::int32_t previous = DayNumber("01011901") - 1;
  // The inverse holds from 19 January 1901 on.
  const std::int32_t invertsFrom = DayNumber("01191901");
  for (int year = 1901; year <= 2099; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        char text[9];
        std::snprintf(text, sizeof text, "%02d%02d%04d", month, day, year);
        if (!IsValidDate(text)) continue;
        const std::int32_t n = DayNumber(text);
        ASSERT_EQ(n, previous + 1) << text;
        previous = n;
        if (n < invertsFrom) continue;
        std::int16_t d, m, y;
        DateOfDayNumber(n, d, m, y);
        ASSERT_EQ(d, day) << text;
        ASSERT_EQ(m, month) << text;
        ASSERT_EQ(y, year) << text;
        ASSERT_EQ(CompactDate(n), text);
      }
    }
  }
}

TEST_F(DatesTest, DateOfDayNumberAndCompactDate) {
  std::int16_t d, m, y;
  DateOfDayNumber(730135, d, m, y);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(CompactDate(730135), "01012000");
  UseOrder(3, 1, 5);
  EXPECT_EQ(CompactDate(730194), "29022000");
  UseOrder(5, 7, 1);
  EXPECT_EQ(CompactDate(730194), "20000229");
  // Small day numbers give the first years, as the game's own date uses.
  UseOrder(1, 3, 5);
  EXPECT_EQ(CompactDate(1), "01010001");
}

// The day after a date in the Gregorian calendar, for any year.
void NextDay(std::int16_t& day, std::int16_t& month, std::int16_t& year) {
  static const int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int length = month == 2 && IsLeapYear(year) ? 29 : Lengths[month - 1];
  if (++day <= length) return;
  day = 1;
  if (++month <= 12) return;
  month = 1;
  ++year;
}

TEST_F(DatesTest, DayNumbersBeforeTheFirstYearRunTheCalendarBackwards) {
  struct Case {
    std::int32_t n;
    std::int16_t day, month, year;
  } cases[] = {
      {1, 1, 1, 1},    {0, 31, 12, 0},     {-60, 1, 11, 0},         {-305, 1, 3, 0},       {-306, 29, 2, 0},
      {-365, 1, 1, 0}, {-366, 31, 12, -1}, {-146097, 31, 12, -400}, {-146462, 1, 1, -400}, {-146463, 31, 12, -401},
  };
  for (const auto& c : cases) {
    std::int16_t d, m, y;
    DateOfDayNumber(c.n, d, m, y);
    EXPECT_EQ(d, c.day) << c.n;
    EXPECT_EQ(m, c.month) << c.n;
    EXPECT_EQ(y, c.year) << c.n;
  }
  // Day by day from long before the first year into the game's years (the
  // day numbers that game days give): every date follows the one before.
  std::int16_t day, month, year;
  DateOfDayNumber(-300000, day, month, year);
  for (std::int32_t n = -299999; n <= 32767; ++n) {
    NextDay(day, month, year);
    std::int16_t d, m, y;
    DateOfDayNumber(n, d, m, y);
    ASSERT_EQ(d, day) << n;
    ASSERT_EQ(m, month) << n;
    ASSERT_EQ(y, year) << n;
  }
}

TEST_F(DatesTest, AnyInputGivesAResult) {
  const char* texts[] = {"",         "x",        "garbage!!!", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
                         "99999999", "-9-9-999", "$F$F$FFF",   "0000000000000000"};
  for (const char* text : texts) {
    IsValidDate(text);
    DayNumber(text);
  }
  EXPECT_FALSE(IsValidDate(""));
  const std::int32_t numbers[] = {0, -1, -730135, INT32_MIN, INT32_MAX, 2000000000};
  for (std::int32_t n : numbers) {
    const std::string text = CompactDate(n);
    EXPECT_FALSE(text.empty()) << n;
    const int weekday = DayOfWeek(n);
    EXPECT_GE(weekday, -5) << n;
    EXPECT_LE(weekday, 7) << n;
  }
}

TEST_F(DatesTest, SeparatedDate) {
  EXPECT_EQ(SeparatedDate("12311995"), "12-31-1995");
  Dates.dateSeparator = '/';
  UseOrder(5, 7, 1);
  EXPECT_EQ(SeparatedDate("19951231"), "1995/12/31");
  EXPECT_EQ(SeparatedDate("1995"), "1995//");
}

TEST_F(DatesTest, Weekdays) {
  EXPECT_EQ(DayOfWeek(DayNumber("01011995")), 1);
  EXPECT_EQ(DayOfWeek(730135), 7);
  EXPECT_EQ(DayOfWeek(DayNumber("12291995")), 6);  // a Friday
  EXPECT_EQ(DayOfWeek(1), 1);
  EXPECT_EQ(DayOfWeek(7), 7);
  EXPECT_EQ(DayOfWeek(8), 1);
}

TEST_F(DatesTest, FormatTime) {
  EXPECT_EQ(FormatTime("13050900", 55), " 1:05:09 pm");
  EXPECT_EQ(FormatTime("12000000", 55), "12:00:00 pm");
  EXPECT_EQ(FormatTime("00000000", 55), " 0:00:00 am");
  EXPECT_EQ(FormatTime("23595999", 55), "11:59:59 pm");
  EXPECT_EQ(FormatTime("13050942", 1 + 2 + 4 + 8), "13:05:09.42");
  EXPECT_EQ(FormatTime("13050942", 2 + 4), "05:09");
  EXPECT_EQ(FormatTime("13050942", 8), "42");
  EXPECT_EQ(FormatTime("09050942", 16), " am");
  Dates.timeSeparator = '.';
  Dates.decimalSeparator = ',';
  EXPECT_EQ(FormatTime("13050942", 15), "13.05.09,42");
  EXPECT_EQ(FormatTime("", 63), " 0.., am");
}

TEST_F(DatesTest, InitDatesFollowsTheCountry) {
  platform::CountryInfo country;
  const std::string centuryText = std::to_string(platform::Today().year).substr(0, 2);

  country.dateFormat = 1;
  country.dateSeparator = '.';
  country.timeSeparator = '.';
  country.decimalSeparator = ',';
  InitDates(country);
  EXPECT_EQ(Dates.dayPos, 1);
  EXPECT_EQ(Dates.monthPos, 3);
  EXPECT_EQ(Dates.yearPos, 5);
  EXPECT_EQ(Dates.centuryText, centuryText);
  EXPECT_EQ(Dates.dateSeparator, '.');
  EXPECT_EQ(Dates.decimalSeparator, ',');
  const platform::CalendarDate today = platform::Today();
  char expected[9];
  std::snprintf(expected, sizeof expected, "%02d%02d%04d", today.day, today.month, today.year);
  EXPECT_EQ(TodayText(), expected);

  country.dateFormat = 2;
  InitDates(country);
  EXPECT_EQ(TodayText().substr(0, 4), std::to_string(platform::Today().year));
  EXPECT_EQ(Dates.centuryText, centuryText);

  country.dateFormat = 7;  // unknown codes read as month, day, year
  InitDates(country);
  EXPECT_EQ(Dates.monthPos, 1);
  EXPECT_EQ(Dates.dayPos, 3);
  EXPECT_EQ(Dates.yearPos, 5);
}

TEST_F(DatesTest, IsoDatesReadTheSameInEveryOrder) {
  struct Order {
    int monthPos, dayPos, yearPos;
    const char* compact;  // of 2026-12-31
    const char* forms;
  } orders[] = {{1, 3, 5, "12312026", "MM-DD-YYYY, MMDDYYYY or YYYY-MM-DD"},
                {3, 1, 5, "31122026", "DD-MM-YYYY, DDMMYYYY or YYYY-MM-DD"},
                {5, 7, 1, "20261231", "YYYY-MM-DD, YYYYMMDD or YYYY-MM-DD"}};
  for (const Order& o : orders) {
    UseOrder(o.monthPos, o.dayPos, o.yearPos);
    EXPECT_EQ(IsoDateAsCompact("2026-12-31"), o.compact) << o.forms;
    EXPECT_EQ(DateFormsText(), o.forms);
    EXPECT_TRUE(IsValidDate(IsoDateAsCompact("2028-02-29"))) << o.forms;
    EXPECT_FALSE(IsValidDate(IsoDateAsCompact("2027-02-29"))) << o.forms;
  }
  // Only the full form with its dashes is ISO: the rest is the country's.
  for (const char* other : {"20261231", "2026/12/31", "26-12-31", "2026-1-31", "2026-12-3x", "12-31-2026"})
    EXPECT_EQ(IsoDateAsCompact(other), "") << other;
}

TEST_F(DatesTest, NowTextIsEightDigits) {
  const std::string now = NowText();
  ASSERT_EQ(now.size(), 8u);
  EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_LE(std::stoi(now.substr(0, 2)), 23);
}

// The offset in hours and minutes, east positive, whole or not.
TEST(Rfc3339Text, TheOffsetInHoursAndMinutes) {
  const platform::CalendarDate date{2027, 1, 8};
  const platform::TimeOfDayParts time{4, 0, 9, 99};
  struct Case {
    int minutes;
    const char* text;
  } cases[] = {{0, "2027-01-08T04:00:09+00:00"},    {60, "2027-01-08T04:00:09+01:00"},
               {-300, "2027-01-08T04:00:09-05:00"}, {330, "2027-01-08T04:00:09+05:30"},
               {-210, "2027-01-08T04:00:09-03:30"}, {765, "2027-01-08T04:00:09+12:45"}};
  for (const Case& c : cases) EXPECT_EQ(Rfc3339Text(date, time, c.minutes), c.text) << c.minutes;
}

}  // namespace
