#include "host/titles.h"

#include <algorithm>

#include "host/datafiles.h"
#include "util/dates.h"
#include "util/text.h"

namespace host {

// Row 7 ends at 128 and row 8 starts at 129: the game's own boundary.
const std::array<TitleRow, 23> TitleRows{{
    {0, 1, "Civilian", "Civilian"},
    {2, 3, "Private", "Nuisance 3rd Class"},
    {4, 7, "Private 1st Class", "Nuisance 2nd Class"},
    {8, 15, "Lance Corporal", "Nuisance 1st Class"},
    {16, 31, "Corporal", "Menace 3rd Class"},
    {32, 63, "Sergeant", "Menace 2nd Class"},
    {64, 128, "Staff Sergeant", "Menace 1st Class"},
    {129, 255, "Gunnery Sergeant", "Smuggler 3rd Class"},
    {256, 511, "1st Sergeant", "Smuggler 2nd Class"},
    {512, 1023, "Sergeant Major", "Smuggler 1st Class"},
    {1024, 2047, "Warrant Officer", "Smuggler Savant"},
    {2048, 4095, "Chief Warrant Officer", "Robber"},
    {4096, 8191, "Ensign", "Terrorist"},
    {8192, 16383, "Lieutenant J.G.", "Pirate"},
    {16384, 32767, "Lieutenant", "Infamous Pirate"},
    {32768, 65535, "Lieutenant Commander", "Notorious Pirate"},
    {65536, 131071, "Commander", "Dread Pirate"},
    {131072, 262143, "Captain", "Galactic Scourge"},
    {262144, 524287, "Commodore", "Enemy of the State"},
    {524288, 1048575, "Rear Admiral", "Enemy of the People"},
    {1048576, 2097151, "Vice Admiral", "Enemy of Humankind"},
    {2097152, 4194303, "Admiral", "Heinous Overlord"},
    {4194304, 2147483647, "Fleet Admiral", "Prime Evil"},
}};

const std::array<const char*, 20> ShipTypeNames{
    "*** Escape Pod *** ", "Merchant Cruiser   ", "Scout Marauder     ", "Missile Frigate    ", "BattleShip         ",
    "Corporate FlagShip ", "Colonial Transport ", "CargoTran          ", "Merchant Freighter ", "Imperial StarShip  ",
    "Havoc GunStar      ", "StarMaster         ", "Constellation      ", "T'Khasi Orion      ", "Tholian Sentinel   ",
    "Taurean Mule       ", "Interdictor Cruisor", "Assault Trader     ", "Battle Cruiser     ", "Dreadnought        ",
};

std::string RankTitle(std::int32_t experience, std::int32_t alignment) {
  for (const TitleRow& row : TitleRows)
    if (experience >= row.from && experience <= row.to) return alignment >= 0 ? row.good : row.evil;
  return {};
}

// The separated date has a four-digit year; the stamp keeps its last two
// digits. A year-first country gets yy/mm/dd in its own order. Game days up
// to 365 lie before the game's first year, in the years 0, -1, ...: their
// last two digits (00, 99, ...) are those of the year counted on in whole
// centuries, so the text has the form of every other game date.
std::string GameDateText(std::int16_t gameDay) {
  const auto d = static_cast<std::int16_t>(gameDay - 365);
  std::int16_t day, month, year;
  util::DateOfDayNumber(d, day, month, year);
  const int lastTwoDigits = (year % 100 + 100) % 100;
  std::string t = util::SeparatedDate(util::CompactDateOf(day, month, lastTwoDigits));
  std::string stamp;
  if (util::Dates.yearPos == 1)
    stamp = t.size() > 2 ? t.substr(2) : std::string{};
  else
    stamp = t.substr(0, std::min<std::size_t>(6, t.size())) + (t.size() > 8 ? t.substr(8, 2) : std::string{});
  stamp = stamp.substr(0, 8);
  std::replace(stamp.begin(), stamp.end(), '-', '/');
  return stamp;
}

std::string GameDateIso(std::int16_t gameDay) {
  std::int16_t day, month, year;
  util::DateOfDayNumber(static_cast<std::int16_t>(gameDay - 365), day, month, year);
  return util::IsoDateText(day, month, year);
}

std::string TimeStampTextOf(const std::string& nowText) {
  constexpr int HoursMinutesSecondsTwelveHour = 1 + 2 + 4 + 16 + 32;
  return util::CountryUpperText(util::FormatTime(nowText, HoursMinutesSecondsTwelveHour));
}

std::string TimeStampText() { return TimeStampTextOf(util::NowText()); }

}  // namespace host
