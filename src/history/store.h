// The history of the runs: every run that made bulletins, kept in an SQLite
// database for the movers, the hall of fame, the chart of the leaders and
// the sysop's own queries. A run is written in one transaction, and what
// the history bulletins need is read in the same one, so a run sees (and
// leaves) the history either without it or with all of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace history {

// The schema's version, in PRAGMA user_version: a database of version 1
// is brought to it in the run's transaction; one of another version is not
// touched.
constexpr int HistorySchemaVersion = 2;
// How long a run waits for a database another process writes.
constexpr int HistoryBusyMilliseconds = 5000;
// The pages the write-ahead log may hold before a run copies it into the
// database and empties it.
constexpr int HistoryLogPages = 100;

// One ranked player of a run; name and labels in code page 437 as the
// game has them. A player is his user record and his name together: a
// record renamed, or taken by a new player of a restarted game, is another
// player.
struct HistoryStanding {
  int rank = 0;
  std::string name, title, ship;
  int corp = 0;
  std::int64_t value = 0;
  int user = 0;  // the user record; 0: unknown (recorded by version 1)
};
// When a run was made: the forms for programs, and the bulletins' texts.
struct RunWhen {
  std::string runTime;  // the computer's clock, RFC 3339: 2027-01-08T04:00:00+01:00
  int gameDay = 0;
  std::string gameDate;      // ISO 8601, of the game's calendar: 0001-02-01
  std::string gameDateText;  // as the bulletins show it: 02/01/01
};
struct HistoryRun {
  RunWhen when;
  std::string mode;  // BYRANK, BYTITLE or BYCALC
  bool gameOver = false;
  std::vector<HistoryStanding> standings;  // best first
};

// A player of this run and the rank at the previous run of the same game
// and mode (0: not ranked then).
struct HistoryMove {
  HistoryStanding now;
  int previousRank = 0;
};
struct HistoryMovers {
  bool hasPrevious = false;  // false: the first run of this game and mode
  RunWhen previous;
  // As the bulletins show them: the game date, the clock's YYYY-MM-DD HH:MM:SS.
  std::string previousDate, previousTime;
  std::vector<HistoryMove> ranked;    // biggest climbers first
  std::vector<HistoryStanding> left;  // ranked then, not now; by their old rank
};
// Climbers by the places they won, then the new, the unchanged and the
// fallers by the places they lost; equal ones by their rank now.
void SortMoves(std::vector<HistoryMove>& moves);

struct FinishedGame {
  std::int64_t number = 0;
  RunWhen first, last;               // its first and its final run
  std::string firstDate, lastDate;   // their game dates as the bulletins show them
  std::string firstTime, lastTime;   // and their clock times, YYYY-MM-DD HH:MM:SS
  std::vector<HistoryStanding> top;  // the best three of its final run
};

// The values of the leaders of this run over this game and mode, at up to
// ChartPoints runs spread evenly from its first run to this one, oldest
// first; a run that did not rank a leader has no point of it.
struct ChartLine {
  std::string name;
  std::vector<std::int64_t> values;
  std::vector<bool> present;
};
struct HistoryChart {
  std::vector<std::string> gameDates;  // one per run shown
  std::vector<ChartLine> lines;
};
constexpr int ChartLeaders = 5;
constexpr int ChartPoints = 60;

struct HistoryOutcome {
  bool recorded = false;
  std::string problem;   // why not: the database's own message
  bool newGame = false;  // this run started a game in the history
  std::int64_t gameNumber = 0;
  HistoryMovers movers;
  std::vector<FinishedGame> hall;  // newest first
  HistoryChart chart;
};

// Why what the history gave cannot have come from runs of this program (a
// damaged database): a rank outside 1 to RankPositions (a previous rank
// also 0, for a new trader), or a value beyond 32 bits. "" when all can.
std::string OutOfRangeProblem(const HistoryOutcome& outcome);

// Records the run in the database at hostPath (created when missing) and
// reads what the history bulletins show, all in one transaction.
HistoryOutcome RecordRun(const std::string& hostPath, const HistoryRun& run, int busyMilliseconds);
// The text in UTF-8 for programs (the database's texts, the JSON files):
// code page 437 decoded, and its control characters (0-31 and 127, which
// Unicode's table of the code page maps to U+0000-U+001F and U+007F)
// blanked, as the bulletins blank them.
std::string Cp437AsUtf8(const std::string& text);

}  // namespace history
