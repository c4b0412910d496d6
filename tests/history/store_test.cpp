// The history store on its own: which game a run belongs to, the result of
// a finished game, the movers against the previous run of the same mode,
// their order, and a database of another schema left alone.
#include "history/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/tempdir.h"

using namespace history;

namespace {

// Each name has a user record of its own, the same in every run.
int UserOf(const std::string& name) {
  static std::map<std::string, int> users;
  return users.emplace(name, static_cast<int>(users.size()) + 1).first->second;
}

HistoryRun RunOf(int day, const std::vector<std::string>& names, bool over = false, const char* mode = "BYRANK") {
  HistoryRun run;
  run.when = {"2026-12-25T22:05:07+01:00", day, "0001-01-01", "01/01/01"};
  run.mode = mode;
  run.gameOver = over;
  int rank = 1;
  for (const std::string& name : names) {
    run.standings.push_back({rank, name, "Ensign", "Scout", 1, 1000 - 10 * rank, UserOf(name)});
    ++rank;
  }
  return run;
}

struct Store : ::testing::Test {
  testsupport::TempDir dir;
  std::string path = (dir.dir / "SLHIST.DB").string();
  HistoryOutcome Record(const HistoryRun& run) {
    HistoryOutcome o = RecordRun(path, run, 100);
    EXPECT_TRUE(o.recorded) << o.problem;
    return o;
  }
};

TEST_F(Store, GamesStartWhenTheDayGoesBackAndEndWithTheirFirstOverRun) {
  struct Step {
    int day;
    bool over;
    bool newGame;
    std::int64_t game;
    std::size_t finished;  // games in the hall of fame after it
  } steps[] = {
      {400, false, true, 1, 0},                              // the first run starts the first game
      {401, false, false, 1, 0}, {401, false, false, 1, 0},  // the same day again: the same game
      {405, true, false, 1, 1},                              // declared over: the result
      {406, true, false, 1, 1},                              // over again: still the first result
      {370, false, true, 2, 1},                              // the sysop restarted the game
      {300, true, false, 2, 2},                              // a day below, but over: the same game
  };
  for (const Step& s : steps) {
    const HistoryOutcome o = Record(RunOf(s.day, {"Alpha", "Bravo", "Charlie", "Delta"}, s.over));
    EXPECT_EQ(o.newGame, s.newGame) << s.day;
    EXPECT_EQ(o.gameNumber, s.game) << s.day;
    ASSERT_EQ(o.hall.size(), s.finished) << s.day;
  }
  const HistoryOutcome o = Record(RunOf(301, {"Echo"}));
  ASSERT_EQ(o.hall.size(), 2u);
  EXPECT_EQ(o.hall[0].number, 2) << "newest first";
  ASSERT_EQ(o.hall[1].top.size(), 3u) << "the best three";
  EXPECT_EQ(o.hall[1].top[0].name, "Alpha");
  EXPECT_EQ(o.hall[1].top[2].value, 970);
}

TEST_F(Store, MoversAgainstThePreviousRunOfTheSameMode) {
  HistoryOutcome o = Record(RunOf(400, {"Alpha", "Bravo", "Charlie", "Delta"}));
  EXPECT_FALSE(o.movers.hasPrevious);
  o = Record(RunOf(400, {"Zulu"}, false, "BYCALC"));
  EXPECT_FALSE(o.movers.hasPrevious) << "another mode has runs of its own";
  o = Record(RunOf(401, {"Delta", "Alpha", "Echo", "Bravo"}));
  ASSERT_TRUE(o.movers.hasPrevious);
  std::vector<std::pair<std::string, int>> seen;
  for (const HistoryMove& m : o.movers.ranked) seen.emplace_back(m.now.name, m.previousRank);
  const std::vector<std::pair<std::string, int>> expected = {{"Delta", 4}, {"Echo", 0}, {"Alpha", 1}, {"Bravo", 2}};
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(o.movers.left.size(), 1u);
  EXPECT_EQ(o.movers.left[0].name, "Charlie");
  EXPECT_EQ(o.movers.left[0].rank, 3);
}

// Two players of one name, records 2 and 3, change places: each keeps his
// own previous rank and his own line of the chart.
TEST_F(Store, PlayersNamedAlikeHaveMovesAndChartLinesOfTheirOwn) {
  auto run = [](int day, std::int64_t first, std::int64_t third, int firstUser, int thirdUser) {
    HistoryRun r = RunOf(day, {});
    r.standings = {{1, "Twin", "Ensign", "Scout", 0, first, firstUser},
                   {2, "Alpha", "Ensign", "Scout", 0, 1234, 1},
                   {3, "Twin", "Ensign", "Scout", 0, third, thirdUser}};
    return r;
  };
  Record(run(400, 3000, 500, 2, 3));
  const HistoryOutcome o = Record(run(401, 5000, 200, 3, 2));
  std::vector<std::pair<int, int>> moves;
  for (const HistoryMove& m : o.movers.ranked) moves.emplace_back(m.now.user, m.previousRank);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 3}, {1, 2}, {2, 1}}));
  EXPECT_TRUE(o.movers.left.empty());
  ASSERT_EQ(o.chart.lines.size(), 3u);
  EXPECT_EQ(o.chart.lines[0].values, (std::vector<std::int64_t>{500, 5000}));
  EXPECT_EQ(o.chart.lines[2].values, (std::vector<std::int64_t>{3000, 200}));
}

TEST(SortMoves, ClimbersNewUnchangedFallers) {
  std::vector<HistoryMove> moves;
  const int cases[][2] = {{1, 1}, {2, 5}, {3, 0}, {4, 2}, {5, 9}, {6, 0}, {7, 7}};
  for (const auto& c : cases) moves.push_back({{c[0], "", "", "", 0, 0, c[0]}, c[1]});
  SortMoves(moves);
  std::vector<int> ranks;
  ranks.reserve(moves.size());
  for (const HistoryMove& m : moves) ranks.push_back(m.now.rank);
  EXPECT_EQ(ranks, (std::vector<int>{5, 2, 3, 6, 1, 7, 4}));
}

TEST_F(Store, ADatabaseOfAnotherSchemaIsLeftAlone) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE mine(x); PRAGMA user_version = 7;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const HistoryOutcome o = RecordRun(path, RunOf(400, {"Alpha"}), 100);
  EXPECT_FALSE(o.recorded);
  EXPECT_EQ(o.problem, "not a history of this program's schema version 2");
}

// A version 1 history whose run time a sysop changed by hand to a form of
// his own: the migration cannot tell its moment, so it refuses, and the
// database stays at version 1 as it was.
TEST_F(Store, AVersion1RunTimeOfAnotherFormStopsTheMigration) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE games(id INTEGER PRIMARY KEY, final_run INTEGER REFERENCES runs(id));"
                   "CREATE TABLE runs(id INTEGER PRIMARY KEY, game INTEGER NOT NULL REFERENCES games(id),"
                   " run_time TEXT NOT NULL, game_date TEXT NOT NULL, game_day INTEGER NOT NULL,"
                   " mode TEXT NOT NULL, game_over INTEGER NOT NULL);"
                   "CREATE INDEX runs_of_game ON runs(game, mode, id);"
                   "CREATE TABLE players(id INTEGER PRIMARY KEY, cp437 BLOB NOT NULL UNIQUE, name TEXT NOT NULL);"
                   "CREATE TABLE labels(id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE);"
                   "CREATE TABLE standings(run INTEGER NOT NULL REFERENCES runs(id), rank INTEGER NOT NULL,"
                   " player INTEGER NOT NULL REFERENCES players(id), title INTEGER NOT NULL REFERENCES labels(id),"
                   " corp INTEGER NOT NULL, ship INTEGER NOT NULL REFERENCES labels(id),"
                   " value INTEGER NOT NULL, PRIMARY KEY(run, player, rank)) WITHOUT ROWID;"
                   "CREATE VIEW ranking AS SELECT r.id AS run, s.rank FROM standings s JOIN runs r ON r.id = s.run;"
                   "INSERT INTO games VALUES (1, NULL);"
                   "INSERT INTO runs VALUES (1, 1, '25.12.2026 22:05', '02/01/01', 397, 'BYRANK', 0);"
                   "PRAGMA user_version = 1;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  const HistoryOutcome o = RecordRun(path, RunOf(400, {"Alpha"}), 100);
  EXPECT_FALSE(o.recorded);
  EXPECT_EQ(o.problem, "a run of the history has the run time \"25.12.2026 22:05\", not one of version 1");
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT user_version FROM pragma_user_version), run_time FROM runs", -1,
                               &query, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(query, 0), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(query, 1)), "25.12.2026 22:05");
  sqlite3_finalize(query);
  sqlite3_close(db);
}

// The reason is the system's own, in its own words: on Windows a
// GetLastError code, which the C library's strerror would misread.
TEST_F(Store, AHistoryThatCannotBeOpenedSaysTheSystemsReason) {
#ifdef _WIN32
  constexpr int pathNotFound = 3;  // ERROR_PATH_NOT_FOUND
#else
  constexpr int pathNotFound = ENOENT;
#endif
  const HistoryOutcome o = RecordRun((dir.dir / "NODIR" / "SLHIST.DB").string(), RunOf(400, {"Alpha"}), 100);
  EXPECT_FALSE(o.recorded);
  EXPECT_EQ(o.problem, platform::SystemErrorTextOf(pathNotFound));
}

// The chart's runs, spread over the game from its first run to this one:
// those of its own mode only, whether the game's runs are of one mode (one
// after another) or of two modes in turn.
TEST_F(Store, ChartRunsAreTheModesOwnSpreadOverTheGame) {
  HistoryOutcome o;
  for (int k = 0; k < 100; ++k) {
    HistoryRun run = RunOf(400 + k, {"Alpha", "Bravo"});
    run.when.gameDateText = std::to_string(1000 + k);
    o = Record(run);
  }
  ASSERT_EQ(o.chart.gameDates.size(), static_cast<std::size_t>(ChartPoints));
  EXPECT_EQ(o.chart.gameDates.front(), "1000");
  EXPECT_EQ(o.chart.gameDates[1], "1001");  // 99 steps over 59: the second is the second
  EXPECT_EQ(o.chart.gameDates.back(), "1099");
  ASSERT_EQ(o.chart.lines.size(), 2u);
  EXPECT_EQ(o.chart.lines[0].values.back(), 990);

  for (int k = 0; k < 10; ++k) {
    HistoryRun run = RunOf(500 + k, {"Alpha"}, false, k % 2 == 0 ? "BYCALC" : "BYRANK");
    run.when.gameDateText = std::to_string(2000 + k);
    o = Record(run);
  }
  EXPECT_EQ(o.chart.gameDates.size(), static_cast<std::size_t>(ChartPoints));
  EXPECT_EQ(o.chart.gameDates.back(), "2009");
  // The 103rd of the mode's 105 runs (59 steps over 104), the BYCALC runs
  // between not counted.
  EXPECT_EQ(o.chart.gameDates[ChartPoints - 2], "2005");
  for (const std::string& date : o.chart.gameDates) EXPECT_TRUE(date < "2000" || (date.back() - '0') % 2 == 1) << date;
}

// Runs a sysop took out of the history (with sqlite3) leave no hole in the
// chart: the next run stands for each, the first and the latest stay.
TEST_F(Store, ChartRunsPassOverRunsTakenOut) {
  for (int k = 0; k < 100; ++k) {
    HistoryRun run = RunOf(400 + k, {"Alpha", "Bravo"});
    run.when.gameDateText = std::to_string(1000 + k);
    ASSERT_TRUE(Record(run).recorded);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "DELETE FROM standings WHERE run BETWEEN 10 AND 40; DELETE FROM runs WHERE id BETWEEN 10 AND 40",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  HistoryRun run = RunOf(500, {"Alpha", "Bravo"});
  run.when.gameDateText = "1100";
  const HistoryOutcome o = Record(run);
  ASSERT_GE(o.chart.gameDates.size(), 40u);
  EXPECT_LE(o.chart.gameDates.size(), static_cast<std::size_t>(ChartPoints));
  EXPECT_EQ(o.chart.gameDates.front(), "1000");
  EXPECT_EQ(o.chart.gameDates.back(), "1100");
  for (std::size_t k = 0; k < o.chart.gameDates.size(); ++k) {
    const std::string& date = o.chart.gameDates[k];
    EXPECT_TRUE(date < "1009" || date > "1039") << date;
    if (k > 0) {
      EXPECT_LT(o.chart.gameDates[k - 1], date);
    }
  }
  for (const ChartLine& line : o.chart.lines) {
    for (std::size_t k = 0; k < line.present.size(); ++k) {
      EXPECT_TRUE(line.present[k]) << o.chart.gameDates[k];
    }
  }
}

// Each run opens the database anew and reads its log back, so the log is
// emptied once it is long; a reader in the way only puts that off, and the
// run does not wait for it.
TEST_F(Store, TheLogIsEmptiedOnceLongAndAReaderOnlyPutsThatOff) {
  std::vector<std::string> names(500);
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = "Trader " + std::to_string(k);
  const std::string log = path + "-wal";
  const auto logPages = [&] { return static_cast<long>(std::filesystem::file_size(log) / (4096 + 24)); };
  int emptied = 0;
  for (int k = 0; k < 30; ++k) {
    ASSERT_TRUE(RecordRun(path, RunOf(400 + k, names), 5000).recorded);
    EXPECT_LT(logPages(), HistoryLogPages + 40) << "after run " << k;
    if (logPages() == 0) ++emptied;
  }
  EXPECT_GE(emptied, 2);

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM runs;", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 15; ++k) ASSERT_TRUE(RecordRun(path, RunOf(430 + k, names), 5000).recorded);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "waited for the reader";
  EXPECT_GT(logPages(), HistoryLogPages);
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  ASSERT_TRUE(RecordRun(path, RunOf(445, names), 5000).recorded);
  EXPECT_LT(logPages(), HistoryLogPages) << "the reader gone";
}

TEST(Cp437AsUtf8, DecodesTheUpperHalf) { EXPECT_EQ(Cp437AsUtf8("A\x80\xE1\xDB"), "A\xC3\x87\xC3\x9F\xE2\x96\x88"); }

}  // namespace
