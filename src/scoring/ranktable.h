// The ranking of the players: collected from the user file into the
// position of their user number, then sorted highest value first.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/datafiles.h"
#include "scoring/values.h"
#include "util/function_ref.h"

namespace scoring {

// The order of the ranking: experience, the game's titles, or the value
// calculated from the Sysop's weights.
enum class RankingMode { byRank, byTitle, byCalc };

struct RankEntry {
  std::uint16_t userNumber = 0;  // 0 marks an empty position
  std::int32_t value = 0;
};
constexpr int RankPositions = 500;
// What the bulletins show of a user CollectPlayers ranked, kept from the
// record it decoded, so that the bulletins are written without reading the
// users again.
struct RankedUser {
  std::string name;
  std::int32_t alignment = 0;
  std::int32_t experience = 0;
  std::uint8_t corpNumber = 0;
  std::uint16_t shipNumber = 0;
};
// The ranked players of one run: position p (1 to 500) is table[p - 1],
// user n (1 to 500) is users[n - 1].
struct Ranking {
  std::array<RankEntry, RankPositions> table{};
  std::array<RankedUser, RankPositions> users{};
};
int RankedCount(const Ranking& ranking);

// Active users 1 to 500 of the open game get the position of their number
// in ranking, with their experience or, given weights, their value
// calculated by them, which is handed to valueCalculated (if given) at
// once, in user-number order; active users numbered above 500 have none
// and are left out with one status line. Stops at the first failure of a
// game file and returns it.
host::GameFileFailure CollectPlayers(const host::Game& game, const WeightLines* weights, Ranking& ranking,
                                     util::FunctionRef<void(std::int32_t value)> valueCalculated = {});
// Highest value first, with a status line.
void SortRanking(Ranking& ranking);
// The exchange sort itself; its order of equal values is part of the output.
void SortRankEntries(std::array<RankEntry, RankPositions>& table);

}  // namespace scoring
