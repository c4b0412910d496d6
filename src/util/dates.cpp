#include "util/dates.h"

#include <cstdio>
#include <cstdlib>

#include "util/text.h"

namespace util {

DateSettings Dates;

namespace {

// Characters from a 1-based position, as many as there are.
std::string Part(const std::string& text, int position, int count) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(count));
}

std::string ZeroBlanks(std::string text) {
  for (char& ch : text)
    if (ch == ' ') ch = '0';
  return text;
}

struct TypedDate {
  std::int32_t day, month, year;
};

TypedDate NormaliseDate(const std::string& typed) {
  std::string text = typed.substr(0, 10);
  while (text.size() > 6 && text.back() == ' ') text.pop_back();
  if (text.size() <= 6) {
    const std::size_t at = static_cast<std::size_t>(Dates.yearPos - 1);
    text.insert(std::min(at, text.size()), Dates.centuryText);
  }
  text = ZeroBlanks(text);
  return {TextToInt(Part(text, Dates.dayPos, 2)), TextToInt(Part(text, Dates.monthPos, 2)),
          TextToInt(Part(text, Dates.yearPos, 4))};
}

// I(365.25 * year - 395.25) and I(30.57 * month), exact in hundredths.
std::int64_t YearDays(std::int64_t year) { return (36525 * year - 39525) / 100; }
std::int64_t MonthDays(std::int64_t month) { return 3057 * month / 100; }

bool IsLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The day number n <= 0 in the Gregorian calendar run on backwards from 1
// January of the year 1 (day number 1): 0 is 31 December of the year 0, a
// leap year, and the years before it are -1, -2, ... The days are counted
// in whole cycles of 400 years (146097 days), which repeat exactly.
void DateBeforeTheFirstYear(std::int32_t n, std::int16_t& day, std::int16_t& month, std::int16_t& year) {
  constexpr std::int64_t CycleDays = 146097;
  // Days since 1 March of the year 0 (day number -305), then the 400-year
  // cycle that holds the day and the day within it.
  const std::int64_t sinceMarch = static_cast<std::int64_t>(n) + 305;
  const std::int64_t cycle = (sinceMarch >= 0 ? sinceMarch : sinceMarch - CycleDays + 1) / CycleDays;
  const std::int64_t dayOfCycle = sinceMarch - cycle * CycleDays;  // 0 to 146096
  const std::int64_t yearOfCycle =
      (dayOfCycle - dayOfCycle / 1460 + dayOfCycle / 36524 - dayOfCycle / 146096) / 365;  // 0 to 399
  const std::int64_t dayOfYear = dayOfCycle - (365 * yearOfCycle + yearOfCycle / 4 - yearOfCycle / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0 is March, 11 February
  day = static_cast<std::int16_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  month = static_cast<std::int16_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  year = static_cast<std::int16_t>(yearOfCycle + cycle * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string CompactDateOf(int day, int month, int year) {
  std::string text;
  for (int position = 1; position <= 8; ++position) {
    if (position == Dates.dayPos) text += IntToText(day, 2);
    if (position == Dates.monthPos) text += IntToText(month, 2);
    if (position == Dates.yearPos) text += IntToText(year, 4);
  }
  return ZeroBlanks(text);
}

void InitDates(const platform::CountryInfo& country) {
  switch (country.dateFormat) {
    case 1: Dates.monthPos = 3, Dates.dayPos = 1, Dates.yearPos = 5; break;
    case 2: Dates.monthPos = 5, Dates.dayPos = 7, Dates.yearPos = 1; break;
    default:  // month, day, year: also for codes DOS does not define
      Dates.monthPos = 1, Dates.dayPos = 3, Dates.yearPos = 5;
      break;
  }
  Dates.centuryText = Part(TodayText(), Dates.yearPos, 2);
  Dates.dateSeparator = country.dateSeparator;
  Dates.timeSeparator = country.timeSeparator;
  Dates.decimalSeparator = country.decimalSeparator;
}

bool IsLeapYear(std::int16_t year) { return IsLeap(year); }

std::string TodayText() {
  const platform::CalendarDate today = platform::Today();
  return CompactDateOf(today.day, today.month, today.year);
}

std::string NowText() {
  const platform::TimeOfDayParts now = platform::TimeOfDay();
  return ZeroBlanks(IntToText(now.hour, 2) + IntToText(now.minute, 2) + IntToText(now.second, 2) +
                    IntToText(now.hundredths, 2));
}

std::string IsoDateAsCompact(const std::string& typed) {
  if (typed.size() != 10 || typed[4] != '-' || typed[7] != '-') return {};
  for (const std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (typed[k] < '0' || typed[k] > '9') return {};
  return CompactDateOf(TextToInt(typed.substr(8, 2)), TextToInt(typed.substr(5, 2)), TextToInt(typed.substr(0, 4)));
}

std::string DateFormsText() {
  std::string order;
  for (int position = 1; position <= 8; ++position) {
    const char* field = position == Dates.dayPos     ? "DD"
                        : position == Dates.monthPos ? "MM"
                        : position == Dates.yearPos  ? "YYYY"
                                                     : nullptr;
    if (field == nullptr) continue;
    if (!order.empty()) order += '-';
    order += field;
  }
  std::string compact = order;
  std::erase(compact, '-');
  return order + ", " + compact + " or YYYY-MM-DD";
}

bool IsValidDate(const std::string& text) {
  const TypedDate date = NormaliseDate(text);
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return false;
  if ((date.month == 4 || date.month == 6 || date.month == 9 || date.month == 11) && date.day > 30) return false;
  if (date.month == 2) return date.day <= (IsLeap(date.year) ? 29 : 28);
  return true;
}

std::int32_t DayNumber(const std::string& text) {
  TypedDate date = NormaliseDate(text);
  if (date.day == 0) date.day = 1;
  std::int64_t n = date.day + YearDays(date.year) + MonthDays(date.month);
  if (date.month > 2) {
    --n;
    if (!IsLeap(date.year)) --n;
  }
  return static_cast<std::int32_t>(n);
}

void DateOfDayNumber(std::int32_t n, std::int16_t& day, std::int16_t& month, std::int16_t& year) {
  // The steps below start at day number 1 and go wrong before it.
  if (n <= 0) return DateBeforeTheFirstYear(n, day, month, year);
  // The three results are 16-bit: day numbers far outside the calendar
  // wrap them rather than fail.
  year = static_cast<std::int16_t>(100 * static_cast<std::int64_t>(n) / 36526 + 1);
  std::int64_t r = n - YearDays(year);
  const int k = IsLeapYear(year) ? 1 : 2;
  if (r > 91 - k) r += k;
  month = static_cast<std::int16_t>(100 * r / 3057);
  day = static_cast<std::int16_t>(r - MonthDays(month));
  if (month > 12) {
    month = 1;
    year = static_cast<std::int16_t>(year + 1);
  }
}

std::string CompactDate(std::int32_t n) {
  std::int16_t day, month, year;
  DateOfDayNumber(n, day, month, year);
  return CompactDateOf(day, month, year);
}

std::string SeparatedDate(const std::string& text) {
  const std::string sep(1, Dates.dateSeparator);
  if (Dates.yearPos == 5) return Part(text, 1, 2) + sep + Part(text, 3, 2) + sep + Part(text, 5, 4);
  return Part(text, 1, 4) + sep + Part(text, 5, 2) + sep + Part(text, 7, 2);
}

int DayOfWeek(std::int32_t n) {
  const std::int64_t before = static_cast<std::int64_t>(n) - 1;
  return static_cast<int>(before - 7 * (before / 7) + 1);
}

std::string FormatTime(const std::string& text, int flags) {
  std::int32_t hour = TextToInt(Part(text, 1, 2));
  const std::string suffix = hour >= 12 ? " pm" : " am";
  if ((flags & 32) && hour > 12) hour = hour % 13 + 1;
  std::string result;
  if (flags & 1) result = IntToText(hour, 2);
  if (flags & 2) result += Dates.timeSeparator + Part(text, 3, 2);
  if (flags & 4) result += Dates.timeSeparator + Part(text, 5, 2);
  if (flags & 8) result += Dates.decimalSeparator + Part(text, 7, 2);
  if (flags & 16) result += suffix;
  if (!result.empty() && (result[0] == Dates.timeSeparator || result[0] == Dates.decimalSeparator)) result.erase(0, 1);
  return result;
}

std::string IsoDateText(int day, int month, int year) {
  char text[24];
  std::snprintf(text, sizeof text, "%s%04d-%02d-%02d", year < 0 ? "-" : "", std::abs(year), month, day);
  return text;
}

std::string Rfc3339Text(const platform::CalendarDate& date, const platform::TimeOfDayParts& time,
                        int utcOffsetMinutes) {
  const int offset = std::abs(utcOffsetMinutes);
  char text[40];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02d%c%02d:%02d", IsoDateText(date.day, date.month, date.year).c_str(),
                time.hour, time.minute, time.second, utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

std::string ClockText() {
  const platform::LocalClock now = platform::ClockNow();
  return Rfc3339Text(now.date, now.time, now.utcOffsetMinutes);
}

}  // namespace util
