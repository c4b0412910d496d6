// Date normalisation, day numbers and time texts on any input.
// Input: a settings byte (date order in bits 0-1, century in bit 2), the
// FormatTime flags, a day number (4 bytes, little-endian), then the typed
// date, a line feed, and the time text.
#include <cstdint>
#include <string>

#include "support.h"
#include "util/dates.h"

namespace {

// Consecutive numbers run from 19 January 1901 to 31 December 2099; within
// that span day numbers and dates convert both ways.
constexpr std::int32_t FirstExactDay = 693994;
constexpr std::int32_t LastExactDay = 766659;

bool Exact(std::int32_t n) { return n >= FirstExactDay && n <= LastExactDay; }

void CheckDayNumber(std::int32_t n) {
  std::int16_t day, month, year;
  util::DateOfDayNumber(n, day, month, year);
  const std::string compact = util::CompactDate(n);
  util::SeparatedDate(compact);
  if (n >= 1) {
    const int weekday = util::DayOfWeek(n);
    FUZZ_CHECK(weekday >= 1 && weekday <= 7, "weekday range");
    if (n < INT32_MAX) FUZZ_CHECK(util::DayOfWeek(n + 1) == weekday % 7 + 1, "weekdays follow each other");
  }
  if (n <= 0)  // the calendar run on backwards before the first year
    FUZZ_CHECK(day >= 1 && day <= 31 && month >= 1 && month <= 12, "date before the first year", std::to_string(n));
  if (!Exact(n)) return;
  FUZZ_CHECK(compact.size() == 8, "compact date length", compact);
  FUZZ_CHECK(util::IsValidDate(compact), "compact date not valid", compact);
  FUZZ_CHECK(util::DayNumber(compact) == n, "day number round trip", compact + " " + std::to_string(n));
  FUZZ_CHECK(day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1901 && year <= 2099, "date of day number");
  const std::string separated = util::SeparatedDate(compact);
  FUZZ_CHECK(separated.size() == 10 && separated[util::Dates.yearPos == 5 ? 2 : 4] == util::Dates.dateSeparator,
             "separated date", separated);
}

void CheckTyped(const std::string& typed) {
  const bool valid = util::IsValidDate(typed);
  const std::int32_t n = util::DayNumber(typed);
  // A typed date is only cut to 10 characters, so more never matters.
  if (typed.size() > 10) {
    FUZZ_CHECK(valid == util::IsValidDate(typed.substr(0, 10)) && n == util::DayNumber(typed.substr(0, 10)),
               "characters past the tenth count");
  }
  if (valid && Exact(n)) {
    const std::string compact = util::CompactDate(n);
    FUZZ_CHECK(util::DayNumber(compact) == n, "typed date round trip", fuzz::Shown(typed));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  platform::CountryInfo country;
  country.dateFormat = data[0] & 3;  // 3: a code DOS does not define
  util::InitDates(country);
  util::Dates.centuryText = (data[0] & 4) ? "19" : "20";
  const int flags = data[1] & 63;
  const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[2]) | data[3] << 8 | data[4] << 16 |
                                                   static_cast<std::uint32_t>(data[5]) << 24);

  const std::string rest(reinterpret_cast<const char*>(data + 6), size - 6);
  const std::size_t lf = rest.find('\n');
  const std::string typed = rest.substr(0, lf);
  const std::string time = lf == std::string::npos ? "" : rest.substr(lf + 1);

  CheckDayNumber(n);
  CheckDayNumber(FirstExactDay +
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(n) % (LastExactDay - FirstExactDay + 1)));
  CheckTyped(typed);

  const std::string formatted = util::FormatTime(time, flags);
  FUZZ_CHECK(formatted.size() <= 14, "time text longer than 14", fuzz::Shown(formatted));
  const auto year = static_cast<std::int16_t>(n);
  FUZZ_CHECK(util::IsLeapYear(year) == ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0), "leap year");
  return 0;
}
