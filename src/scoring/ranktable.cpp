#include "scoring/ranktable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "console/report.h"
#include "host/datafiles.h"
#include "scoring/calculate.h"
#include "util/text.h"

namespace scoring {

int RankedCount(const Ranking& ranking) {
  return static_cast<int>(
      std::count_if(ranking.table.begin(), ranking.table.end(), [](const RankEntry& e) { return e.userNumber != 0; }));
}

host::GameFileFailure CollectPlayers(const host::Game& game, const WeightLines* weights, Ranking& ranking,
                                     util::FunctionRef<void(std::int32_t value)> valueCalculated) {
  ranking = Ranking{};
  // Made at the first value calculated: a game without a ranked player
  // reads no sector, ship or planet.
  std::optional<ValueCalculation> calculation;
  int leftOut = 0;
  std::uint32_t n = 1;
  host::UserRecord user;
  host::GameFileFailure failure =
      host::ForEachRecord(game, host::HostFile::Users, 1, game.config.userCount, [&](const std::uint8_t* bytes) {
        const std::uint32_t number = n++;
        // Most users of a large game are not active: only the active byte of
        // their records is looked at.
        if (!host::IsActiveUser(bytes)) return host::GameFileFailure{};
        if (number > RankPositions) {
          ++leftOut;
          return host::GameFileFailure{};
        }
        host::DecodeUser(bytes, user);
        RankEntry& entry = ranking.table[number - 1];
        entry = RankEntry{static_cast<std::uint16_t>(number), user.experience};
        RankedUser& kept = ranking.users[number - 1];
        kept.name = user.name;
        kept.alignment = user.alignment;
        kept.experience = user.experience;
        kept.corpNumber = user.corpNumber;
        kept.shipNumber = user.shipNumber;
        if (weights == nullptr) return host::GameFileFailure{};
        if (!calculation) {
          calculation.emplace();
          if (host::GameFileFailure unread = StartValueCalculation(game, *weights, *calculation)) return unread;
        }
        entry.value = CalculatedValue(*calculation, static_cast<std::uint16_t>(number), user);
        if (valueCalculated) valueCalculated(entry.value);
        return host::GameFileFailure{};
      });
  if (failure) return failure;
  if (leftOut > 0)
    console::ProgressLine(2, "Leaving out " + util::IntToText(leftOut, 0) +
                                 (leftOut == 1 ? " active user" : " active users") + " numbered above 500...");
  return {};
}

namespace {

// True when no two entries of different players have the same value: the
// exchange sort then gives the one order by value there is.
bool ValuesTellAllApart(const std::array<RankEntry, RankPositions>& table) {
  std::array<RankEntry, RankPositions> byValue = table;
  std::sort(byValue.begin(), byValue.end(), [](const RankEntry& a, const RankEntry& b) {
    return a.value != b.value ? a.value > b.value : a.userNumber < b.userNumber;
  });
  for (std::size_t p = 0; p + 1 < byValue.size(); ++p)
    if (byValue[p].value == byValue[p + 1].value && byValue[p].userNumber != byValue[p + 1].userNumber) return false;
  return true;
}

}  // namespace

void SortRankEntries(std::array<RankEntry, RankPositions>& table) {
  // Without ties between players (empty positions are all alike) any sort
  // by value gives the exchange sort's order, in far fewer steps.
  if (ValuesTellAllApart(table)) {
    std::sort(table.begin(), table.end(), [](const RankEntry& a, const RankEntry& b) { return a.value > b.value; });
    return;
  }
  // Equal neighbours are exchanged too: the order of ties depends on it.
  bool exchanged = true;
  for (int pass = 1; exchanged; ++pass) {
    exchanged = false;
    for (std::size_t j = 0; j + static_cast<std::size_t>(pass) < RankPositions; ++j) {
      if (table[j].value <= table[j + 1].value) {
        std::swap(table[j], table[j + 1]);
        exchanged = true;
      }
    }
  }
}

void SortRanking(Ranking& ranking) {
  console::ProgressLine(2, "Sorting Users...");
  SortRankEntries(ranking.table);
}

}  // namespace scoring
