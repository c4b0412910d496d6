// The calendar: compact date texts in the country's order, day numbers,
// weekdays and time texts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/system.h"

namespace util {

struct DateSettings {
  int dayPos = 3, monthPos = 1, yearPos = 5;
  std::string centuryText = "19";
  char dateSeparator = '-';
  char timeSeparator = ':';
  char decimalSeparator = '.';
};
extern DateSettings Dates;

void InitDates(const platform::CountryInfo& country);
bool IsLeapYear(std::int16_t year);
std::string TodayText();
std::string NowText();
bool IsValidDate(const std::string& text);
// A date typed as YYYY-MM-DD, which reads the same in every country, as the
// compact text in the country's order; "" for any other text.
std::string IsoDateAsCompact(const std::string& typed);
// The ways a date may be typed here, for a message: the country's order
// with and without its separator, and YYYY-MM-DD.
std::string DateFormsText();
std::int32_t DayNumber(const std::string& text);
// Day numbers of 0 and below give the days before 1 January of the year 1,
// in the Gregorian calendar run on backwards (years 0, -1, ...).
void DateOfDayNumber(std::int32_t n, std::int16_t& day, std::int16_t& month, std::int16_t& year);
// The compact text of a day, month and year: the three in the order of
// their positions, blanks as "0". A number wider than its field is kept
// whole.
std::string CompactDateOf(int day, int month, int year);
std::string CompactDate(std::int32_t n);
std::string SeparatedDate(const std::string& text);
int DayOfWeek(std::int32_t n);
std::string FormatTime(const std::string& text, int flags);
// A date as ISO 8601 writes it, the year in four digits (a year before 1
// with a minus: -0001-12-31): 0001-02-01.
std::string IsoDateText(int day, int month, int year);
// A local time and its zone's offset from UTC as RFC 3339 writes them, to
// the second: 2027-01-08T04:00:00+01:00.
std::string Rfc3339Text(const platform::CalendarDate& date, const platform::TimeOfDayParts& time, int utcOffsetMinutes);
// The computer's clock now, as the history and the JSON files date a run
// and its transcript gives it: Rfc3339Text of one reading of the clock.
std::string ClockText();

}  // namespace util
