#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scoring/ranktable.h"
#include "support/testgame.h"

using namespace scoring;

namespace {

using Table = std::array<RankEntry, RankPositions>;

std::vector<std::uint16_t> Listed(const Table& t) {
  std::vector<std::uint16_t> users;
  for (const RankEntry& e : t)
    if (e.userNumber != 0) users.push_back(e.userNumber);
  return users;
}

struct SortCase {
  std::vector<std::pair<std::uint16_t, std::int32_t>> players;  // position = user number
  std::vector<std::uint16_t> listed;
};

TEST(SortRankEntries, TiesComeOutInTheOrderOfTheExchangeSort) {
  const std::vector<SortCase> cases = {
      {{{1, 7}, {2, 7}}, {2, 1}},
      {{{1, 10}, {2, 10}, {3, 10}}, {2, 1, 3}},
      {{{1, 10}, {2, 20}, {3, 10}}, {2, 1, 3}},
      {{{5, 3}, {6, 3}, {7, 3}, {8, 3}}, {8, 7, 6, 5}},
      {{{1, 5}, {2, 0}, {3, -5}, {4, 0}}, {1, 4, 2, 3}},
  };
  for (const SortCase& c : cases) {
    Table t{};
    for (auto [user, value] : c.players) t[user - 1] = RankEntry{user, value};
    SortRankEntries(t);
    EXPECT_EQ(Listed(t), c.listed);
  }
}

// The exchange sort step by step, as the order of ties is defined.
void ExchangeSort(Table& t) {
  bool exchanged = true;
  for (int pass = 1; exchanged; ++pass) {
    exchanged = false;
    for (int j = 0; j < RankPositions - pass; ++j) {
      if (t[static_cast<std::size_t>(j)].value <= t[static_cast<std::size_t>(j) + 1].value) {
        std::swap(t[static_cast<std::size_t>(j)], t[static_cast<std::size_t>(j) + 1]);
        exchanged = true;
      }
    }
  }
}

TEST(SortRankEntries, SameOrderAsTheExchangeSortWithAndWithoutTies) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    Table t{};
    const int players = round % 3 == 0 ? RankPositions : static_cast<int>(rng() % RankPositions);
    const std::uint32_t spread = round % 2 == 0 ? 0xFFFFFFFFu : 40u;  // distinct values, or many ties
    for (int k = 0; k < players; ++k) {
      const std::size_t p = rng() % RankPositions;
      t[p] = RankEntry{static_cast<std::uint16_t>(p + 1), static_cast<std::int32_t>(rng() % spread) - 20};
    }
    Table expected = t;
    ExchangeSort(expected);
    SortRankEntries(t);
    for (std::size_t p = 0; p < t.size(); ++p) {
      ASSERT_EQ(t[p].userNumber, expected[p].userNumber) << "round " << round << " position " << p;
      ASSERT_EQ(t[p].value, expected[p].value) << "round " << round << " position " << p;
    }
  }
}

TEST(SortRankEntries, WholeTableHighestFirstNegativesAfterEmptyPositions) {
  Table t{};
  for (std::uint16_t n = 1; n <= 300; ++n) t[n - 1] = RankEntry{n, static_cast<std::int32_t>(n % 7) - 2};
  t[299].value = 1000;
  t[149].value = -2000000000;
  SortRankEntries(t);
  EXPECT_EQ(t[0].userNumber, 300);
  for (std::size_t p = 0; p + 1 < t.size(); ++p) EXPECT_GE(t[p].value, t[p + 1].value) << p;
  EXPECT_EQ(t[499].userNumber, 150);
  // Empty positions (value 0) stay ahead of the negative values.
  std::size_t firstNegative = 0;
  while (t[firstNegative].value >= 0) ++firstNegative;
  for (std::size_t p = firstNegative; p < t.size(); ++p) EXPECT_NE(t[p].userNumber, 0) << p;
}

class CollectPlayersTest : public testgame::ScoringGameTest {};

TEST_F(CollectPlayersTest, ActiveUsersTakeThePositionOfTheirNumber) {
  testgame::Game g;
  for (int n = 1; n <= 4; ++n) {
    host::UserRecord u = testgame::ActiveUser();
    u.experience = 100 * n;
    g.users.push_back(u);
  }
  g.users[1].active = 0;
  g.users[2].active = 2;
  Install(g);
  Ranking r;
  ASSERT_FALSE(CollectPlayers(game, nullptr, r));
  EXPECT_EQ(r.table[0].userNumber, 1);
  EXPECT_EQ(r.table[0].value, 100);
  EXPECT_EQ(r.table[1].userNumber, 0);
  EXPECT_EQ(r.table[2].userNumber, 0);
  EXPECT_EQ(r.table[3].userNumber, 4);
  EXPECT_EQ(r.table[3].value, 400);
  SortRanking(r);
  EXPECT_EQ(Listed(r.table), (std::vector<std::uint16_t>{4, 1}));
  EXPECT_NE(testgame::ScreenText().find("    \xAF Sorting Users..."), std::string::npos);
}

TEST_F(CollectPlayersTest, CalculatedValuesAreHandedOnInUserOrder) {
  testgame::Game g;
  for (std::int32_t experience : {999, 1000, 5000}) {
    host::UserRecord u = testgame::ActiveUser();
    u.experience = experience;
    g.users.push_back(u);
  }
  g.users[1].active = 0;
  Install(g);
  weights[0] = "Experience=2";
  std::vector<std::int32_t> handed;
  auto hand = [&](std::int32_t value) { handed.push_back(value); };
  Ranking r;
  ASSERT_FALSE(CollectPlayers(game, &weights, r, hand));
  EXPECT_EQ(r.table[0].value, 1998);
  EXPECT_EQ(r.table[2].value, 10000);
  EXPECT_EQ(handed, (std::vector<std::int32_t>{1998, 10000}));
  // Without the calculation the value is the experience, and nothing is handed on.
  handed.clear();
  ASSERT_FALSE(CollectPlayers(game, nullptr, r, hand));
  EXPECT_EQ(r.table[2].value, 5000);
  EXPECT_TRUE(handed.empty());
}

TEST_F(CollectPlayersTest, UsersAbove500AreLeftOutWithOneLine) {
  testgame::Game g;
  g.users.resize(503);
  g.users[0] = testgame::ActiveUser();
  g.users[500] = testgame::ActiveUser();
  g.users[502] = testgame::ActiveUser();
  g.users[500].experience = 1 << 30;
  Install(g);
  weights[0] = "Experience=1";
  Ranking r;
  ASSERT_FALSE(CollectPlayers(game, &weights, r));
  EXPECT_EQ(Listed(r.table), (std::vector<std::uint16_t>{1}));
  EXPECT_NE(testgame::ScreenText().find("    \xAF Leaving out 2 active users numbered above 500..."),
            std::string::npos);
}

}  // namespace
