// The table of ranked players: collected from the user file into the
// position of their user number, then sorted highest value first.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The order of the ranking: experience, the game's titles, or the value
// calculated from the Sysop's weights.
enum class RankingMode { byRank, byTitle, byCalc };

struct RankEntry {
  std::uint16_t userNumber = 0;  // 0 marks an empty position
  std::int32_t value = 0;
};
constexpr int RankPositions = 500;
// Position p (1 to 500) is RankTable[p - 1].
extern std::array<RankEntry, RankPositions> RankTable;
// What the bulletins show of a user CollectPlayers ranked, kept from the
// record it decoded: user n (1 to 500) is RankedUsers[n - 1]. The bulletins
// are written from them without reading the users again.
struct RankedUser {
  std::string name;
  std::int32_t alignment = 0;
  std::int32_t experience = 0;
  std::uint8_t corpNumber = 0;
  std::uint16_t shipNumber = 0;
};
extern std::array<RankedUser, RankPositions> RankedUsers;

void ResetRankTable();
// Active users 1 to 500 get the position of their number, with their
// experience or, when calculate, their calculated value, which is handed
// to valueCalculated (if given) at once, in user-number order; active users
// numbered above 500 have none and are left out with one status line.
void CollectPlayers(bool calculate, void (*valueCalculated)(std::int32_t value) = nullptr);
void SortRankTable();
// The exchange sort itself; its order of equal values is part of the output.
void SortRankEntries(std::array<RankEntry, RankPositions>& table);
