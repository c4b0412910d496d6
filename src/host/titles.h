// Rank titles, ship type names, and the game date and time stamps.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace host {

struct TitleRow {
  std::int32_t from, to;
  const char* good;
  const char* evil;
};
extern const std::array<TitleRow, 23> TitleRows;         // GoodTitles and EvilTitles side by side
extern const std::array<const char*, 20> ShipTypeNames;  // padded to 19

std::string RankTitle(std::int32_t experience, std::int32_t alignment);
// The game date of a game day, as the stamps of the messages and bulletins
// show it.
std::string GameDateText(std::int16_t gameDay);
// The same date of the game's calendar as ISO 8601 writes it, for programs:
// 0001-02-01 for game day 397.
std::string GameDateIso(std::int16_t gameDay);
std::string TimeStampText();
// The stamp for a time of day given as NowText gives it.
std::string TimeStampTextOf(const std::string& nowText);

}  // namespace host
