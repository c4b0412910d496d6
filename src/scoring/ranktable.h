// The table of ranked players: collected from the user file into the
// position of their user number, then sorted highest value first.
#pragma once
#include <array>
#include <cstdint>

struct RankEntry {
  std::uint16_t userNumber = 0;  // 0 marks an empty position
  std::int32_t value = 0;
};
constexpr int RankPositions = 500;
// Position p (1 to 500) is RankTable[p - 1].
extern std::array<RankEntry, RankPositions> RankTable;

void ResetRankTable();
// Active users 1 to 500 get the position of their number; active users
// numbered above 500 have none and are left out with one status line.
void CollectPlayers();
void SortRankTable();
// The exchange sort itself; its order of equal values is part of the output.
void SortRankEntries(std::array<RankEntry, RankPositions>& table);
