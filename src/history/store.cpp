#include "history/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "host/titles.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "util/dates.h"

namespace history {

namespace {

// Names and labels are kept once and referred to by number: ten years of
// nightly runs of 500 players stay well under 100 MB. Times and dates are
// kept as programs read them (RFC 3339, ISO 8601), with the game date as
// the bulletins showed it beside them. Each object is made by one
// statement, which a migration of version 1 takes too: a migrated database
// has the very schema of a new one.
constexpr const char* GamesTable = R"(
CREATE TABLE games(
  id INTEGER PRIMARY KEY,
  final_run INTEGER REFERENCES runs(id));)";
constexpr const char* RunsTable = R"(
CREATE TABLE runs(
  id INTEGER PRIMARY KEY,
  game INTEGER NOT NULL REFERENCES games(id),
  run_time TEXT NOT NULL,
  game_date TEXT NOT NULL,
  game_day INTEGER NOT NULL,
  mode TEXT NOT NULL,
  game_over INTEGER NOT NULL,
  game_date_text TEXT NOT NULL);
CREATE INDEX runs_of_game ON runs(game, mode, id);)";
// user_number NULL: a player recorded by version 1, which did not keep the
// record; the first player of that name a later run ranks takes it over.
constexpr const char* PlayersTable = R"(
CREATE TABLE players(
  id INTEGER PRIMARY KEY,
  user_number INTEGER,
  cp437 BLOB NOT NULL,
  name TEXT NOT NULL,
  UNIQUE(user_number, cp437));)";
constexpr const char* LabelsAndStandings = R"(
CREATE TABLE labels(
  id INTEGER PRIMARY KEY,
  text TEXT NOT NULL UNIQUE);
CREATE TABLE standings(
  run INTEGER NOT NULL REFERENCES runs(id),
  rank INTEGER NOT NULL,
  player INTEGER NOT NULL REFERENCES players(id),
  title INTEGER NOT NULL REFERENCES labels(id),
  corp INTEGER NOT NULL,
  ship INTEGER NOT NULL REFERENCES labels(id),
  value INTEGER NOT NULL,
  PRIMARY KEY(run, player, rank)) WITHOUT ROWID;)";
constexpr const char* RankingView = R"(
CREATE VIEW ranking AS
  SELECT r.id AS run, r.game, r.run_time, r.game_date, r.game_day, r.mode, s.rank, s.player, p.user_number, p.name,
         t.text AS title, s.corp, sh.text AS ship, s.value, r.game_date_text
  FROM standings s JOIN runs r ON r.id = s.run JOIN players p ON p.id = s.player
       JOIN labels t ON t.id = s.title JOIN labels sh ON sh.id = s.ship;)";

// A failure of the database: its message and reason, and the extended
// result code, which tells a log that had no room.
struct DatabaseFailure : std::runtime_error {
  int code;
  DatabaseFailure(const std::string& text, int resultCode) : std::runtime_error(text), code(resultCode) {}
};

// The system's error number of a failed file operation under the database.
// SQLite reads the system's number after its own clean-up, which may have
// changed it (a write to the log beyond a file size limit left 0); each of
// its files keeps the number of its own last failure.
int SystemErrorOf(sqlite3* db, int resultCode) {
  if (const int code = sqlite3_system_errno(db); code != 0) return code;
  if ((resultCode & 0xFF) != SQLITE_IOERR) return 0;
  int code = 0;
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log != nullptr &&
      log->pMethods != nullptr) {
    log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &code);
  }
  if (code == 0) sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &code);
  return code;
}

// The database's message, and the system's reason when a file operation
// failed under it ("disk I/O error" alone does not tell a full disk).
[[noreturn]] void Fail(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  const int resultCode = sqlite3_extended_errcode(db);
  if (const int code = SystemErrorOf(db, resultCode); code != 0) text += " (" + platform::SystemErrorTextOf(code) + ")";
  throw DatabaseFailure(text, resultCode);
}

struct Database {
  sqlite3* db = nullptr;
  ~Database() { sqlite3_close(db); }
};

// A prepared statement, finalized when it goes.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(db);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }
  Statement& Bind(int k, std::int64_t v) {
    sqlite3_bind_int64(stmt, k, v);
    return *this;
  }
  Statement& Bind(int k, const std::string& text) {
    sqlite3_bind_text(stmt, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int k, const std::string& bytes) {
    sqlite3_bind_blob(stmt, k, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is there; a failure throws the database's message.
  bool Step() {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail(sqlite3_db_handle(stmt));
    return false;
  }
  void Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  std::int64_t Int(int k) { return sqlite3_column_int64(stmt, k); }
  std::string Text(int k) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, k));
    return p == nullptr ? std::string() : std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, k)));
  }
};

void Execute(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db);
}

std::int64_t SingleInt(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  return s.Step() ? s.Int(0) : 0;
}

std::string Utf8AsCp437(const std::string& text);

// A run time as version 1 kept it, "YYYY-MM-DD HH:MM:SS" of the local clock
// without its zone, in RFC 3339: the offset is the one this computer's zone
// has at that time (version 1 did not say which zone it ran in).
std::string MigratedRunTime(const std::string& local) {
  platform::CalendarDate date;
  platform::TimeOfDayParts time;
  char end = 0;
  if (local.size() != 19 || std::sscanf(local.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &date.year, &date.month, &date.day,
                                        &time.hour, &time.minute, &time.second, &end) != 6)
    throw std::runtime_error("a run of the history has the run time \"" + local + "\", not one of version 1");
  return util::Rfc3339Text(date, time, platform::UtcOffsetAt(date, time));
}

// Version 1 to 2: the runs' times and game dates in the forms for programs
// (the game date as the bulletins showed it kept beside them), the players
// by their user record and name (their records unknown yet), and their
// names under the rule of every text. The old tables are renamed away
// without their references being rewritten, so that the new ones are made
// by the statements of a new database.
void MigrateFromVersion1(sqlite3* db) {
  Execute(db, "PRAGMA legacy_alter_table = ON");
  Execute(db,
          "DROP VIEW ranking; ALTER TABLE runs RENAME TO runs_v1; ALTER TABLE players RENAME TO players_v1; "
          "DROP INDEX IF EXISTS runs_of_game");
  Execute(db, RunsTable);
  Execute(db, PlayersTable);
  Execute(db, RankingView);
  Execute(db, "PRAGMA legacy_alter_table = OFF");
  {
    Statement old(db, "SELECT id, game, run_time, game_day, mode, game_over, game_date FROM runs_v1 ORDER BY id");
    Statement add(db,
                  "INSERT INTO runs(id, game, run_time, game_date, game_day, mode, game_over, game_date_text) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    while (old.Step()) {
      add.Reset();
      add.Bind(1, old.Int(0)).Bind(2, old.Int(1)).Bind(3, MigratedRunTime(old.Text(2)));
      add.Bind(4, host::GameDateIso(static_cast<std::int16_t>(old.Int(3)))).Bind(5, old.Int(3)).Bind(6, old.Text(4));
      add.Bind(7, old.Int(5)).Bind(8, old.Text(6)).Step();
    }
    Statement players(db, "SELECT id, cp437 FROM players_v1 ORDER BY id");
    Statement addPlayer(db, "INSERT INTO players(id, user_number, cp437, name) VALUES (?, NULL, ?, ?)");
    while (players.Step()) {
      addPlayer.Reset();
      addPlayer.Bind(1, players.Int(0)).BindBlob(2, players.Text(1)).Bind(3, Cp437AsUtf8(players.Text(1))).Step();
    }
  }
  Execute(db, "DROP TABLE runs_v1; DROP TABLE players_v1");
}

void EnsureSchema(sqlite3* db) {
  const std::int64_t version = SingleInt(db, "PRAGMA user_version");
  if (version == HistorySchemaVersion) return;
  if (version == 1) {
    MigrateFromVersion1(db);
  } else if (version != 0 || SingleInt(db, "SELECT count(*) FROM sqlite_schema") != 0) {
    throw std::runtime_error("not a history of this program's schema version " + std::to_string(HistorySchemaVersion));
  } else {
    for (const char* sql : {GamesTable, RunsTable, PlayersTable, LabelsAndStandings, RankingView}) Execute(db, sql);
  }
  Execute(db, ("PRAGMA user_version = " + std::to_string(HistorySchemaVersion)).c_str());
}

// The players and the labels (titles and ship types) by number and back,
// read once per run: a run looks up hundreds of them.
struct Catalogue {
  std::unordered_map<std::string, std::int64_t> number;  // code page 437
  std::unordered_map<std::int64_t, std::string> text;
};
// A player is his user record and his name's bytes together.
std::string PlayerKey(std::int64_t user, const std::string& cp437) { return std::to_string(user) + ':' + cp437; }
struct PlayerCatalogue {
  std::unordered_map<std::string, std::int64_t> number;     // by PlayerKey
  std::unordered_map<std::int64_t, std::string> name;       // code page 437
  std::unordered_map<std::int64_t, std::int64_t> user;      // 0: recorded by version 1
  std::unordered_map<std::string, std::int64_t> unclaimed;  // version 1's, by name
};
struct Names {
  PlayerCatalogue players;
  Catalogue labels;
};

Names ReadNames(sqlite3* db) {
  Names names;
  Statement players(db, "SELECT id, user_number, cp437 FROM players");
  while (players.Step()) {
    const std::int64_t id = players.Int(0), user = players.Int(1);
    names.players.number[PlayerKey(user, players.Text(2))] = id;
    names.players.name[id] = players.Text(2);
    names.players.user[id] = user;
    if (user == 0) names.players.unclaimed[players.Text(2)] = id;
  }
  Statement labels(db, "SELECT id, text FROM labels");
  while (labels.Step()) {
    const std::string cp437 = Utf8AsCp437(labels.Text(1));
    names.labels.number[cp437] = labels.Int(0);
    names.labels.text[labels.Int(0)] = cp437;
  }
  return names;
}

// The number of a label, added when new.
std::int64_t LabelNumber(sqlite3* db, Catalogue& c, Statement& add, const std::string& cp437) {
  if (auto it = c.number.find(cp437); it != c.number.end()) return it->second;
  add.Reset();
  add.Bind(1, Cp437AsUtf8(cp437)).Step();
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  c.text[id] = cp437;
  return c.number[cp437] = id;
}

// The number of a player, added when new. A player of that name recorded
// by version 1, before the records were kept, is taken over by the first
// of the name (the best ranked) instead: the movers go on across the
// upgrade.
std::int64_t PlayerNumber(sqlite3* db, PlayerCatalogue& c, Statement& add, Statement& claim, const HistoryStanding& p) {
  const std::string key = PlayerKey(p.user, p.name);
  if (auto it = c.number.find(key); it != c.number.end()) return it->second;
  std::int64_t id = 0;
  if (auto old = c.unclaimed.find(p.name); old != c.unclaimed.end() && p.user != 0) {
    id = old->second;
    c.unclaimed.erase(old);
    claim.Reset();
    claim.Bind(1, p.user).Bind(2, id).Step();
  } else {
    add.Reset();
    add.Bind(1, p.user).BindBlob(2, p.name).Bind(3, Cp437AsUtf8(p.name)).Step();
    id = sqlite3_last_insert_rowid(db);
  }
  c.name[id] = p.name;
  c.user[id] = p.user;
  return c.number[key] = id;
}

struct LastRun {
  std::int64_t game = 0;
  std::int64_t gameDay = 0;
  bool gameFinished = false;
};

LastRun LastRecordedRun(sqlite3* db) {
  Statement s(db,
              "SELECT r.game, r.game_day, g.final_run IS NOT NULL FROM runs r JOIN games g ON g.id = r.game "
              "ORDER BY r.id DESC LIMIT 1");
  LastRun last;
  if (s.Step()) last = {s.Int(0), s.Int(1), s.Int(2) != 0};
  return last;
}

// A game that is not over, at a game day below the last one recorded: the
// sysop has started the game anew.
std::int64_t GameOfRun(sqlite3* db, const HistoryRun& run, bool& newGame) {
  const LastRun last = LastRecordedRun(db);
  newGame = last.game == 0 || (!run.gameOver && run.when.gameDay < last.gameDay);
  if (!newGame) return last.game;
  Execute(db, "INSERT INTO games(final_run) VALUES (NULL)");
  return sqlite3_last_insert_rowid(db);
}

// The run's number, and in players the number of each ranked player's name.
std::int64_t InsertRun(sqlite3* db, Names& names, std::int64_t game, const HistoryRun& run,
                       std::vector<std::int64_t>& players) {
  Statement s(db,
              "INSERT INTO runs(game, run_time, game_date, game_day, mode, game_over, game_date_text) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)");
  s.Bind(1, game).Bind(2, run.when.runTime).Bind(3, run.when.gameDate).Bind(4, run.when.gameDay).Bind(5, run.mode);
  s.Bind(6, run.gameOver ? 1 : 0).Bind(7, Cp437AsUtf8(run.when.gameDateText)).Step();
  const std::int64_t id = sqlite3_last_insert_rowid(db);
  Statement addPlayer(db, "INSERT INTO players(user_number, cp437, name) VALUES (?, ?, ?)");
  Statement claimPlayer(db, "UPDATE players SET user_number = ? WHERE id = ?");
  Statement addLabel(db, "INSERT INTO labels(text) VALUES (?)");
  Statement add(db, "INSERT INTO standings VALUES (?, ?, ?, ?, ?, ?, ?)");
  players.clear();
  for (const HistoryStanding& p : run.standings) {
    players.push_back(PlayerNumber(db, names.players, addPlayer, claimPlayer, p));
    add.Reset();
    add.Bind(1, id).Bind(2, p.rank).Bind(3, players.back());
    add.Bind(4, LabelNumber(db, names.labels, addLabel, p.title)).Bind(5, p.corp);
    add.Bind(6, LabelNumber(db, names.labels, addLabel, p.ship)).Bind(7, p.value).Step();
  }
  // The first run that declares the game over gives its result.
  if (run.gameOver) {
    Statement final(db, "UPDATE games SET final_run = ? WHERE id = ? AND final_run IS NULL");
    final.Bind(1, id).Bind(2, game).Step();
  }
  return id;
}

// A standing as the database keeps it: the names and labels by number.
struct StoredStanding {
  std::int64_t rank = 0, player = 0, title = 0, corp = 0, ship = 0, value = 0;
};

// The standings of a run (its best most, or all for 0), best first.
std::vector<StoredStanding> StoredStandingsOf(sqlite3* db, std::int64_t run, int most) {
  std::string sql = "SELECT rank, player, title, corp, ship, value FROM standings WHERE run = ? ORDER BY rank";
  if (most > 0) sql += " LIMIT " + std::to_string(most);
  Statement s(db, sql.c_str());
  s.Bind(1, run);
  std::vector<StoredStanding> rows;
  while (s.Step()) rows.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)});
  return rows;
}

HistoryStanding Decoded(const Names& names, const StoredStanding& s) {
  auto find = [](const auto& map, std::int64_t id) {
    const auto it = map.find(id);
    return it == map.end() ? typename std::decay_t<decltype(map)>::mapped_type{} : it->second;
  };
  return {static_cast<int>(s.rank),
          find(names.players.name, s.player),
          find(names.labels.text, s.title),
          find(names.labels.text, s.ship),
          static_cast<int>(s.corp),
          s.value,
          static_cast<int>(find(names.players.user, s.player))};
}

// The clock's text of an RFC 3339 run time as the bulletins show it:
// 2027-01-08 04:00:00.
std::string RunTimeText(const std::string& runTime) {
  std::string text = runTime.substr(0, 19);
  if (text.size() > 10) text[10] = ' ';
  return text;
}

// The run time, game day, game date and its text, at four columns from k.
RunWhen WhenOf(Statement& s, int k) {
  return {s.Text(k), static_cast<int>(s.Int(k + 1)), s.Text(k + 2), Utf8AsCp437(s.Text(k + 3))};
}

std::vector<HistoryStanding> StandingsOf(sqlite3* db, const Names& names, std::int64_t run, int most) {
  std::vector<HistoryStanding> rows;
  for (const StoredStanding& s : StoredStandingsOf(db, run, most)) rows.push_back(Decoded(names, s));
  return rows;
}

// Players are matched by the number of their name: the previous run's
// standings are read as numbers, and only those who left are decoded.
HistoryMovers MoversOf(sqlite3* db, const Names& names, std::int64_t game, std::int64_t thisRun, const HistoryRun& run,
                       const std::vector<std::int64_t>& players) {
  HistoryMovers m;
  Statement previous(db,
                     "SELECT id, run_time, game_day, game_date, game_date_text FROM runs "
                     "WHERE game = ? AND mode = ? AND id < ? ORDER BY id DESC LIMIT 1");
  previous.Bind(1, game).Bind(2, run.mode).Bind(3, thisRun);
  std::unordered_map<std::int64_t, int> rankThen;
  std::vector<StoredStanding> then;
  if (previous.Step()) {
    m.hasPrevious = true;
    m.previous = WhenOf(previous, 1);
    m.previousDate = m.previous.gameDateText;
    m.previousTime = RunTimeText(m.previous.runTime);
    then = StoredStandingsOf(db, previous.Int(0), 0);
    for (const StoredStanding& p : then) rankThen.emplace(p.player, static_cast<int>(p.rank));
  }
  const std::unordered_set<std::int64_t> rankedNow(players.begin(), players.end());
  m.ranked.reserve(run.standings.size());
  for (std::size_t k = 0; k < run.standings.size(); ++k) {
    const auto it = rankThen.find(players[k]);
    m.ranked.push_back({run.standings[k], it == rankThen.end() ? 0 : it->second});
  }
  SortMoves(m.ranked);
  for (const StoredStanding& p : then)
    if (!rankedNow.contains(p.player)) m.left.push_back(Decoded(names, p));
  return m;
}

std::vector<FinishedGame> HallOfFame(sqlite3* db, const Names& names) {
  Statement games(db,
                  "SELECT g.id, g.final_run, f.run_time, f.game_day, f.game_date, f.game_date_text, "
                  "s.run_time, s.game_day, s.game_date, s.game_date_text "
                  "FROM games g JOIN runs f ON f.id = g.final_run "
                  "JOIN runs s ON s.id = (SELECT min(id) FROM runs WHERE game = g.id) ORDER BY g.id DESC");
  std::vector<FinishedGame> hall;
  while (games.Step()) {
    FinishedGame g;
    g.number = games.Int(0);
    g.last = WhenOf(games, 2);
    g.first = WhenOf(games, 6);
    g.lastDate = g.last.gameDateText;
    g.lastTime = RunTimeText(g.last.runTime);
    g.firstDate = g.first.gameDateText;
    g.firstTime = RunTimeText(g.first.runTime);
    g.top = StandingsOf(db, names, games.Int(1), 3);
    hall.push_back(std::move(g));
  }
  return hall;
}

// The number a query about the runs of a game in one mode gives (0 for
// none), the game bound as its first parameter and the mode as its second.
std::int64_t RunsQueryNumber(sqlite3* db, const char* sql, std::int64_t game, const std::string& mode) {
  Statement s(db, sql);
  s.Bind(1, game).Bind(2, mode);
  return s.Step() ? s.Int(0) : 0;
}

constexpr std::int64_t MostRunNumber = INT32_MAX;

// The runs of the chart, oldest first: ChartPoints of the game's runs in
// one mode, evenly over them, its first and its latest run included.
std::vector<std::int64_t> ChartRunsOf(sqlite3* db, std::int64_t game, const std::string& mode) {
  const std::int64_t first = RunsQueryNumber(db, "SELECT min(id) FROM runs WHERE game = ? AND mode = ?", game, mode);
  const std::int64_t last = RunsQueryNumber(db, "SELECT max(id) FROM runs WHERE game = ? AND mode = ?", game, mode);
  // A run is numbered one above the last: a number beyond 32 bits (or
  // below 1) was never given by a run, and the spread below would overflow.
  if (last != 0 && (first < 1 || last > MostRunNumber)) {
    throw std::runtime_error("the database is damaged: it holds run number " +
                             std::to_string(first < 1 ? first : last) + ", and runs are numbered 1 to " +
                             std::to_string(MostRunNumber));
  }
  std::vector<std::int64_t> chosen;
  if (first == 0) return chosen;
  const auto spread = [&](std::int64_t count, auto runAt) {
    const std::int64_t points = std::min<std::int64_t>(count, ChartPoints);
    for (std::int64_t k = 0; k < points; ++k) {
      const std::int64_t id = runAt(points < 2 ? count - 1 : k * (count - 1) / (points - 1));
      if (id != 0 && (chosen.empty() || id > chosen.back())) chosen.push_back(id);
    }
  };
  // A board that ranks in one mode only: each run is found from its place
  // in the numbers, a look-up of the index each, without a pass over all.
  // Where a run was taken out the next one stands for it.
  const std::int64_t otherModes = RunsQueryNumber(db,
                                                  "SELECT EXISTS(SELECT 1 FROM runs WHERE game = ?1 AND mode < ?2) OR "
                                                  "EXISTS(SELECT 1 FROM runs WHERE game = ?1 AND mode > ?2)",
                                                  game, mode);
  if (otherModes == 0) {
    Statement next(db, "SELECT id FROM runs WHERE game = ? AND mode = ? AND id >= ? ORDER BY id LIMIT 1");
    spread(last - first + 1, [&](std::int64_t at) {
      next.Reset();
      next.Bind(1, game).Bind(2, mode).Bind(3, first + at);
      return next.Step() ? next.Int(0) : std::int64_t{0};
    });
    return chosen;
  }
  // Runs of two modes taking turns: this mode's, one after another.
  std::vector<std::int64_t> ids;
  Statement runs(db, "SELECT id FROM runs WHERE game = ? AND mode = ? ORDER BY id");
  runs.Bind(1, game).Bind(2, mode);
  while (runs.Step()) ids.push_back(runs.Int(0));
  spread(static_cast<std::int64_t>(ids.size()), [&](std::int64_t at) { return ids[static_cast<std::size_t>(at)]; });
  return chosen;
}

HistoryChart ChartOf(sqlite3* db, std::int64_t game, const HistoryRun& run, const std::vector<std::int64_t>& players) {
  HistoryChart chart;
  Statement date(db, "SELECT game_date_text FROM runs WHERE id = ?");
  std::map<std::int64_t, std::size_t> column;
  for (const std::int64_t id : ChartRunsOf(db, game, run.mode)) {
    date.Reset();
    date.Bind(1, id);
    column[id] = chart.gameDates.size();
    chart.gameDates.push_back(date.Step() ? Utf8AsCp437(date.Text(0)) : std::string());
  }
  if (column.empty()) return chart;
  // A point of the key (run, player) per run: no index beside the table.
  Statement values(db, "SELECT value FROM standings WHERE run = ? AND player = ? LIMIT 1");
  const std::size_t leaders = std::min<std::size_t>(ChartLeaders, run.standings.size());
  for (std::size_t k = 0; k < leaders; ++k) {
    ChartLine line{run.standings[k].name, std::vector<std::int64_t>(chart.gameDates.size()),
                   std::vector<bool>(chart.gameDates.size())};
    const std::int64_t id = players[k];
    for (const auto& [runId, at] : column) {
      values.Reset();
      values.Bind(1, runId).Bind(2, id);
      if (!values.Step()) continue;
      line.values[at] = values.Int(0);
      line.present[at] = true;
    }
    chart.lines.push_back(std::move(line));
  }
  return chart;
}

// The byte of code page 437 for each decoded character, built once.
const std::map<std::string, char>& Cp437Bytes() {
  static const std::map<std::string, char> bytes = [] {
    std::map<std::string, char> m;
    for (int b = 255; b >= 0; --b) m[platform::Cp437ToUtf8(static_cast<std::uint8_t>(b))] = static_cast<char>(b);
    return m;
  }();
  return bytes;
}

// The labels are written as UTF-8 for the sysop's queries; the bulletins
// take them back in code page 437.
std::string Utf8AsCp437(const std::string& text) {
  std::string out;
  const auto& bytes = Cp437Bytes();
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[k]);
    if (lead >= 0x20 && lead < 0x7F) {  // code page 437 and UTF-8 agree
      out += text[k++];
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const auto it = bytes.find(text.substr(k, length));
    out += it == bytes.end() ? '?' : it->second;
    k += length;
  }
  return out;
}

// A run opens the database anew, and the first to open it reads the whole
// log back, not knowing which of its pages were copied into the database
// already: a log left long would be read, and copied again, by every run.
// So once it holds HistoryLogPages pages (a run adds about a dozen), it is
// copied and emptied. Only upkeep: the run is committed, and a reader in
// the way (a sysop's query) only puts it off to a later run, unwaited for.
void CopyLogWhenLong(sqlite3* db, int logPages) {
  if (logPages < HistoryLogPages) return;
  sqlite3_busy_timeout(db, 0);
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

// The files SQLite keeps beside a database.
constexpr std::string_view DatabaseCompanions[] = {"-wal", "-shm", "-journal"};

// The database's name once platform/ has judged it and its companions by
// the rules every file of a run follows (no device, no pipe, no link the
// rule refuses; made by the door when missing); SQLite, told to follow no
// link, then opens only what was judged.
std::string JudgedDatabaseName(const std::string& hostPath) {
  std::string judged, why;
  if (platform::JudgeLibraryFile(hostPath, DatabaseCompanions, judged, why) != 0) throw std::runtime_error(why);
  return judged;
}

// Before the first write (the write-ahead log's mode is written into the
// file): a database of another program, or of a later schema, is left as
// it was.
void RefuseForeignDatabase(sqlite3* db) {
  const std::int64_t version = SingleInt(db, "PRAGMA user_version");
  if (version > 0 && version <= HistorySchemaVersion) return;
  if (version != 0 || SingleInt(db, "SELECT count(*) FROM sqlite_schema") != 0)
    throw std::runtime_error("not a history of this program's schema version " + std::to_string(HistorySchemaVersion));
}

// Records the run and reads what the bulletins show in one transaction,
// rolled back on a failure.
void RecordInOneTransaction(sqlite3* db, const HistoryRun& run, HistoryOutcome& outcome, int& logPages) {
  Execute(db, "BEGIN IMMEDIATE");
  try {
    EnsureSchema(db);
    const std::int64_t game = GameOfRun(db, run, outcome.newGame);
    outcome.gameNumber = game;
    Names names = ReadNames(db);
    std::vector<std::int64_t> players;
    const std::int64_t id = InsertRun(db, names, game, run, players);
    outcome.movers = MoversOf(db, names, game, id, run, players);
    outcome.hall = HallOfFame(db, names);
    outcome.chart = ChartOf(db, game, run, players);
    // A value no run gives would overflow the bulletins' arithmetic.
    if (const std::string damage = OutOfRangeProblem(outcome); !damage.empty()) throw std::runtime_error(damage);
    Execute(db, "COMMIT");
    CopyLogWhenLong(db, logPages);
  } catch (const std::runtime_error&) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// The log could not grow: a full disk, or a limit on the size of files.
bool LogHadNoRoom(int resultCode) { return resultCode == SQLITE_FULL || resultCode == SQLITE_IOERR_WRITE; }

}  // namespace

HistoryOutcome RecordRun(const std::string& hostPath, const HistoryRun& run, int busyMilliseconds) {
  HistoryOutcome outcome;
  Database d;
  try {
    const std::string name = JudgedDatabaseName(hostPath);
    if (sqlite3_open_v2(name.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
      if (d.db == nullptr) throw std::runtime_error("out of memory");
      Fail(d.db);
    }
    sqlite3_busy_timeout(d.db, busyMilliseconds);
    sqlite3_extended_result_codes(d.db, 1);
    // A commit appends to the write-ahead log without waiting for the disk;
    // the log is copied into the database (and synced) only now and then,
    // not at every close. A killed run or a power cut loses at most the
    // runs not yet synced, whole, and never leaves a half run.
    sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    RefuseForeignDatabase(d.db);
    Execute(d.db, "PRAGMA journal_mode = WAL");
    Execute(d.db, "PRAGMA synchronous = NORMAL");
    // The pages in the log after the commit (this hook replaces the
    // automatic copying into the database, which CopyLogWhenLong does).
    int logPages = 0;
    sqlite3_wal_hook(
        d.db,
        [](void* pages, sqlite3*, const char*, int n) {
          *static_cast<int*>(pages) = n;
          return SQLITE_OK;
        },
        &logPages);
    try {
      RecordInOneTransaction(d.db, run, outcome, logPages);
    } catch (const DatabaseFailure& failure) {
      // The log is copied into the database only when long: a log that
      // could not grow would fail every later run as well, though the
      // database may still take the pages. Copied and emptied, the run is
      // tried once more.
      if (!LogHadNoRoom(failure.code) ||
          sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
        throw;
      }
      outcome = HistoryOutcome{};
      RecordInOneTransaction(d.db, run, outcome, logPages);
    }
    outcome.recorded = true;
  } catch (const std::runtime_error& problem) {
    outcome = HistoryOutcome{};
    outcome.problem = problem.what();
  }
  return outcome;
}

}  // namespace history
