#include "scoring/ranktable.h"

#include <string>
#include <utility>

#include "console/report.h"
#include "host/datafiles.h"
#include "scoring/calculate.h"
#include "util/text.h"

std::array<RankEntry, RankPositions> RankTable;

void ResetRankTable() {
  RankTable.fill(RankEntry{});
}

void CollectPlayers(bool calculate, void (*valueCalculated)(std::int32_t value)) {
  ResetCalculation();
  int leftOut = 0;
  UserRecord user;
  auto collect = [&](std::uint32_t n) {
    if (user.active != 1) return;
    if (n > RankPositions) {
      ++leftOut;
      return;
    }
    RankTable[n - 1] = RankEntry{static_cast<std::uint16_t>(n), user.experience};
    if (!calculate) return;
    CalculateValue(static_cast<std::uint16_t>(n), user);
    if (valueCalculated != nullptr) valueCalculated(RankTable[n - 1].value);
  };
  std::uint32_t n = 1;
  ForEachRecord(HostFile::Users, 1, Config.userCount, [&](const std::uint8_t* bytes) {
    DecodeUser(bytes, user);
    collect(n++);
  });
  if (leftOut > 0)
    ProgressLine(2, "Leaving out " + IntToText(leftOut, 0) + (leftOut == 1 ? " active user" : " active users") +
                        " numbered above 500...");
}

void SortRankEntries(std::array<RankEntry, RankPositions>& table) {
  // Equal neighbours are exchanged too: the order of ties depends on it.
  bool exchanged = true;
  for (int pass = 1; exchanged; ++pass) {
    exchanged = false;
    for (int j = 0; j < RankPositions - pass; ++j) {
      if (table[j].value <= table[j + 1].value) {
        std::swap(table[j], table[j + 1]);
        exchanged = true;
      }
    }
  }
}

void SortRankTable() {
  ProgressLine(2, "Sorting Users...");
  SortRankEntries(RankTable);
}
