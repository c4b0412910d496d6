// /HISTORY across runs: the database as sqlite3 reads it, the movers and
// the hall of fame in every form against files checked by hand, a game
// restarted by the sysop, and a history that cannot be kept (locked by
// another process, damaged, read-only, on a full disk), which costs the run
// its history bulletins and exit code only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/guarded.h"
#include "e2e/harness.h"
#include "run/run.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;
using e2e::Expected;
using testsupport::ReadFile;

// The fixture game, changed: Foxtrot climbs to the top, Delta leaves, and
// the game is three days on.
std::string MovedGame(const std::string& ranks) {
  std::string game = ranks;
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = game.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
    game.replace(at, from.size(), to);
  };
  replace("experience=64", "experience=5000");
  replace("gameDay=397", "gameDay=400");
  replace("user 4 name=\"Delta\" active=1", "user 4 name=\"Delta\" active=0");
  return game;
}

// The fixture game started anew by the sysop: day 370, before the last one.
std::string RestartedGame(const std::string& ranks) {
  std::string game = ranks;
  game.replace(game.find("gameDay=397"), 11, "gameDay=370");
  return game;
}

struct Scene {
  e2e::Sandbox box;
  std::string ranks = ReadFile(fs::path(SOURCE_DIR) / "tests/e2e/games/ranks.game");
  void Game(const std::string& description) {
    fs::remove_all(box / "GAME");
    e2e::BuildGame(box, description);
  }
  Scene() { Game(ranks); }
  e2e::RunResult Run(std::vector<std::string> options) {
    options.insert(options.begin(), {"/DP:GAME", "/DAY:A", "/HISTORY"});
    return e2e::RunSlvictor(box, options);
  }
  std::string Query(const std::string& sql) {
    auto r = e2e::RunShell(box, "sqlite3 SLHIST.DB " + e2e::ShellQuote(sql));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
  }
};

struct FormFiles {
  const char* option;
  const char* extension;  // of the bulletin
  const char* expected;   // of the expected file
};
const FormFiles AllForms[] = {{"/ASCII", ".ASC", "asc"}, {"/ANSI", ".ANS", "ans"}, {"/PCB", "", "pcb"},
                              {"/CTRLA", ".MSG", "msg"}, {"/HTML", ".HTM", "htm"}, {"/WC", "", "wc"}};

// The first control character of a bulletin that is not its form's own (an
// escape sequence of the ANSI form, a Ctrl-A code, a line end); npos for
// none. Boards and terminals drop or act on any other.
std::size_t ForeignControl(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == '\x1B' && at + 1 < text.size() && text[at + 1] == '[') {
      at = text.find_first_not_of("0123456789;", at + 2);
      if (at == std::string::npos || std::string("mJH").find(text[at]) == std::string::npos) return at;
    } else if (c == '\x01' || c == '\r' || c == '\n') {
      at += c == '\x01' ? 1 : 0;
    } else if (c < 32 || c == 127) {
      return at;
    }
  }
  return std::string::npos;
}

// Runs the whole story once for the forms given (the two @-code forms
// share their names, so they take a story each).
void Story(Scene& h, const std::vector<const FormFiles*>& forms) {
  std::vector<std::string> options;
  options.reserve(forms.size());
  for (const FormFiles* f : forms) options.emplace_back(f->option);
  auto r = h.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "A new game starts in the history: game 1...")) << r.output;

  h.Game(MovedGame(h.ranks));
  r = h.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "A new game starts")) << r.output;
  for (const FormFiles* f : forms) {
    const std::string movers = ReadFile(h.box / (std::string("SLX1MOVE") + f->extension));
    EXPECT_EQ(movers, Expected(std::string("movers.") + f->expected)) << f->option;
    EXPECT_EQ(ForeignControl(movers), std::string::npos) << f->option;
    EXPECT_EQ(ReadFile(h.box / (std::string("SLX1FAME") + f->extension)),
              Expected(std::string("fame_none.") + f->expected))
        << f->option;
  }

  // Another mode has runs of its own: every trader is new in it.
  auto withMode = options;
  withMode.emplace_back("/MODE:BYCALC");
  r = h.Run(withMode);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(ReadFile(h.box / (std::string("SLX1MOVE") + forms[0]->extension)),
                       "The first recorded run of this game in BYCALC"));

  // The end of the game gives its result.
  auto over = options;
  over.emplace_back("/ENDBYDATE:2020-01-01");
  r = h.Run(over);
  ASSERT_EQ(r.exitCode, 1) << r.output;
  for (const FormFiles* f : forms)
    EXPECT_EQ(ReadFile(h.box / (std::string("SLX1FAME") + f->extension)), Expected(std::string("fame.") + f->expected))
        << f->option;

  // The sysop starts the game anew: a day below the last one recorded.
  fs::remove(h.box / "ENDGAME.$$$");
  h.Game(RestartedGame(h.ranks));
  r = h.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "A new game starts in the history: game 2...")) << r.output;
  for (const FormFiles* f : forms) {
    const std::string fame = ReadFile(h.box / (std::string("SLX1FAME") + f->extension));
    EXPECT_TRUE(Contains(fame, "Game 1: 02/01/01 to 02/04/01")) << f->option << ": the finished game stays";
    EXPECT_FALSE(Contains(fame, "Game 2")) << f->option << ": the new game is not finished";
  }
  EXPECT_TRUE(Contains(ReadFile(h.box / (std::string("SLX1MOVE") + forms[0]->extension)),
                       "The first recorded run of this game in BYRANK"));
}

TEST(History, RunsModesAndARestartedGameInEveryForm) {
  Scene s;
  Story(s, {&AllForms[0], &AllForms[1], &AllForms[2], &AllForms[3], &AllForms[4]});
  // What the manual's queries give.
  EXPECT_EQ(s.Query("PRAGMA user_version"), "2\n");
  EXPECT_EQ(s.Query("PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(s.Query("SELECT game, mode, count(*) FROM runs GROUP BY game, mode ORDER BY game, mode"),
            "1|BYCALC|1\n1|BYRANK|3\n2|BYRANK|1\n");
  EXPECT_EQ(s.Query("SELECT rank, name, value FROM ranking WHERE run = (SELECT final_run FROM games WHERE id = 1) "
                    "AND rank <= 2 ORDER BY rank"),
            "1|Foxtrot|5000\n2|Charlie|3000\n");
  EXPECT_EQ(s.Query("SELECT count(*) FROM games WHERE final_run IS NOT NULL"), "1\n");
  EXPECT_EQ(s.Query("SELECT game, min(game_date), max(game_date), min(game_date_text) FROM runs GROUP BY game"),
            "1|0001-02-01|0001-02-04|02/01/01\n2|0001-01-05|0001-01-05|01/05/01\n");
}

TEST(History, WildCatFormOfTheSameStory) {
  Scene s;
  Story(s, {&AllForms[5]});
}

TEST(History, NamedByTheirOwnOptionsInTheBulletinDirectory) {
  Scene s;
  e2e::Sandbox& box = s.box;
  fs::create_directory(box / "OUT");
  auto r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/HISTORY:OUT\\GAME.DB", "/BLTDIR:OUT",
                                  "/MOVNAME:CLIMB", "/FAMENAME:HALL"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "OUT/GAME.DB"));
  EXPECT_TRUE(fs::exists(box / "OUT/CLIMB.ASC"));
  EXPECT_TRUE(fs::exists(box / "OUT/HALL.ASC"));
  EXPECT_FALSE(fs::exists(box / "SLHIST.DB"));
  // The history's name is this program's own: used as typed, for the
  // sysop's queries (the bulletins' are DOS names, in upper case).
  fs::create_directory(box / "hdir");
  r = e2e::RunSlvictor(box,
                       {"/DP:GAME", "/DAY:A", "/ASCII", "/HISTORY:hdir/history.db", "/BLTDIR:OUT", "/MOVNAME:climb"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "hdir/history.db"));
  EXPECT_FALSE(fs::exists(box / "hdir/HISTORY.DB"));
  r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/MOVNAME:A*B"});
  EXPECT_EQ(r.exitCode, run::ExitUsage) << r.output;
  EXPECT_TRUE(Contains(r.output, "Invalid filename specified for /MOVNAME.")) << r.output;
}

// Every kind of bulletin is named in its reports by its own noun, and all
// of a run's kinds are closed together: those written line by line get
// their form's end at the close, those written whole have it once.
TEST(History, EachKindOfBulletinIsReportedByItsOwnName) {
  Scene s;
  for (const char* name : {"SLX1BULL.ASC", "SLX1JRNL.HTM", "SLX1MOVE.ASC", "SLX1FAME.HTM"})
    fs::create_directory(s.box / name);
  const auto r = s.Run({"/ASCII", "/HTML", "/JOURNAL"});
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  for (const char* line : {"ERROR: Unable to create ASCII Ranking bulletin.\n  SLX1BULL.ASC: Is a directory\n",
                           "ERROR: Unable to create HTML Journal bulletin.\n  SLX1JRNL.HTM: Is a directory\n",
                           "ERROR: Unable to create ASCII Movers bulletin.\n  SLX1MOVE.ASC: Is a directory\n",
                           "ERROR: Unable to create HTML Hall of Fame bulletin.\n  SLX1FAME.HTM: Is a directory\n"})
    EXPECT_TRUE(Contains(r.output, line)) << line << r.output;
  EXPECT_TRUE(Contains(r.output, "Made 4 of 8 bulletins (ASCII, HTML)")) << r.output;
  for (const char* page : {"SLX1BULL.HTM", "SLX1MOVE.HTM"}) {
    const std::string text = ReadFile(s.box / page);
    const std::string end = "</html>\n";
    ASSERT_GE(text.size(), end.size()) << page;
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << page;
    EXPECT_EQ(text.find(end), text.size() - end.size()) << page << ": one end only";
  }
  EXPECT_FALSE(ReadFile(s.box / "SLX1JRNL.ASC").empty());
  EXPECT_FALSE(ReadFile(s.box / "SLX1FAME.ASC").empty());
}

// What the database gives back is game text: a sysop's query or another
// program may have put anything into the dates, times, titles and names.
// No control code, Ctrl-A code or @-macro of it reaches a caller.
TEST(History, TextReadBackFromTheDatabaseIsBlankedAndDefused) {
  Scene h;
  ASSERT_EQ(h.Run({"/ASCII", "/ENDBYDATE:2026-12-01"}).exitCode, 1) << "the first run ends the game";
  const std::string hostile = "char(27)||'[5m'||char(7)||char(1)||'R@TYPE:X@'";
  h.Query("UPDATE runs SET run_time = " + hostile + ", game_date = " + hostile + ", game_date_text = " + hostile +
          "; UPDATE labels SET text = " + hostile + "||id; UPDATE players SET cp437 = CAST(" + hostile +
          "||id AS BLOB)");
  h.Game(MovedGame(h.ranks));
  auto r = h.Run({"/ASCII", "/ANSI", "/PCB", "/CTRLA", "/HTML"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : {"SLX1MOVE", "SLX1FAME"}) {
    for (const char* extension : {".ASC", ".ANS", "", ".MSG", ".HTM"}) {
      const std::string file = std::string(name) + extension;
      const std::string text = ReadFile(h.box / file);
      // Escape, bell and Ctrl-A blanked, and the first "@" of the macro in
      // every form: the page shows the cells the boards show.
      EXPECT_TRUE(Contains(text, " [5m  R TYPE:X@")) << file << "\n" << text;
      EXPECT_FALSE(Contains(text, "\x1B[5m")) << file;
      EXPECT_FALSE(Contains(text, "\x07")) << file;
      EXPECT_FALSE(Contains(text, "\x01R@")) << file;
      EXPECT_FALSE(Contains(text, "@TYPE:")) << file;
    }
  }
}

// A limit on the size of files (or a full disk) that the log meets: the
// log is copied into the database and emptied, so the runs go on while the
// database has room; when it has none, the report says why, and once the
// limit is gone the next run is recorded.
TEST(History, ALogWithoutRoomIsEmptiedAndTheReasonSaid) {
  Scene h;
  const std::vector<std::string> args = {"/DP:GAME", "/DAY:A", "/HISTORY", "/ASCII", "/ANSI", "/PCB", "/HTML"};
  auto run = [&](const std::string& limits) {
    return e2e::RunShell(h.box, e2e::SlvictorCommand(args, e2e::Friday, limits));
  };
  // The log of eight runs is several times 60 KiB; the database is not.
  for (int k = 1; k <= 8; ++k) {
    const auto r = run("ulimit -f 60; trap '' XFSZ;");
    ASSERT_EQ(r.exitCode, 0) << "run " << k << "\n" << r.output;
  }
  EXPECT_EQ(h.Query("SELECT count(*) FROM runs"), "8\n");
  auto r = run("ulimit -f 8; trap '' XFSZ;");
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to keep the history in SLHIST.DB: disk I/O error (File too large)"))
      << r.output;
  r = run("");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(h.Query("SELECT count(*) FROM runs"), "9\n");
  EXPECT_EQ(h.Query("PRAGMA integrity_check"), "ok\n");
}

// A history that cannot be kept: the ranking is made, the history
// bulletins and the database stay as they were, the run ends with 73.
TEST(History, ADatabaseThatCannotBeKeptCostsOnlyTheHistory) {
  struct Case {
    const char* name;
    const char* reason;  // in the report
    // Prepares the fault; returns the shell words put before the run.
    std::string (*fault)(Scene& h);
  } cases[] = {
      {"locked by another process", "database is locked",
       [](Scene& h) {
         // Held for longer than the run waits for it.
         e2e::RunShell(h.box,
                       "(python3 -c \"import sqlite3,time; c=sqlite3.connect('SLHIST.DB', isolation_level=None); "
                       "c.execute('BEGIN EXCLUSIVE'); open('held','w').close(); time.sleep(8)\" &) ; "
                       "while [ ! -e held ]; do sleep 0.05; done");
         return std::string();
       }},
      {"damaged", "file is not a database",
       [](Scene& h) {
         // The write-ahead log goes with it: it would mend the database.
         fs::remove(h.box / "SLHIST.DB-wal");
         fs::remove(h.box / "SLHIST.DB-shm");
         testsupport::WriteFile(h.box / "SLHIST.DB", std::string(8192, 'x'));
         return std::string();
       }},
      {"read-only", "readonly database",
       [](Scene& h) {
         fs::permissions(h.box / "SLHIST.DB", fs::perms(0444));
         if (::geteuid() != 0) return std::string();
         for (const auto& entry : fs::recursive_directory_iterator(h.box.dir))
           if (entry.path().filename() != "SLHIST.DB")
             fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms(0666));
         fs::permissions(h.box.dir, fs::perms::all);
         return std::string("setpriv --reuid=65534 --regid=65534 --clear-groups ");
       }},
      // Values no run records: the bulletins' arithmetic on them would
      // overflow (a rank of 2^31 is INT_MIN as a rank; the chart spans the
      // values of its leaders; the chart's runs are spread over their numbers).
      {"holding a rank no run gives", "the database is damaged: it holds rank -2147483648 of Alpha",
       [](Scene& h) {
         h.Query("UPDATE standings SET rank = 2147483648 WHERE player = (SELECT id FROM players WHERE name = 'Alpha')");
         return std::string();
       }},
      {"holding values beyond 32 bits", "the database is damaged: it holds the value 9223372036854775807 of Foxtrot",
       [](Scene& h) {
         h.Query(
             "UPDATE standings SET value = 9223372036854775807 WHERE player = (SELECT id FROM players WHERE "
             "name = 'Foxtrot'); UPDATE standings SET value = -9223372036854775808 WHERE rank = 1");
         return std::string();
       }},
      {"holding a run number no run gives", "the database is damaged: it holds run number -9223372036854775808",
       [](Scene& h) {
         h.Query(
             "UPDATE standings SET run = -9223372036854775808; UPDATE runs SET id = -9223372036854775808; "
             "INSERT INTO runs(id, game, run_time, game_date, game_day, mode, game_over, game_date_text) "
             "SELECT 5, game, run_time, game_date, game_day, mode, game_over, game_date_text FROM runs");
         return std::string();
       }},
      // Files may grow to 16 KiB: the bulletins fit, the database's journal not.
      {"on a full disk", "(File too large)", [](Scene&) { return std::string("ulimit -f 16 && trap '' XFSZ && "); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene h;
    ASSERT_EQ(h.Run({"/ASCII", "/HTML"}).exitCode, 0);
    const std::string oldRanking = ReadFile(h.box / "SLX1BULL.ASC");
    const std::string movers = ReadFile(h.box / "SLX1MOVE.ASC"), fame = ReadFile(h.box / "SLX1FAME.HTM");
    h.Game(MovedGame(h.ranks));
    const std::string prefix = c.fault(h);
    const std::string database = ReadFile(h.box / "SLHIST.DB");
    const bool damaged = std::string(c.name) == "damaged";
    const std::string runsBefore = damaged ? std::string() : h.Query("SELECT count(*) FROM runs");
    // A copy in the sandbox: the build tree may lie where nobody may enter
    // (a clone in a mode 0700 directory).
    fs::create_directories(h.box / "bin");
    fs::copy_file(SLVICTOR_BIN, h.box / "bin/slvictor", fs::copy_options::overwrite_existing);
    fs::permissions(h.box / "bin", fs::perms(0755));
    fs::permissions(h.box / "bin/slvictor", fs::perms(0755));
    const auto r = e2e::RunShell(h.box, "{ " + prefix + "env " +
                                            e2e::ProgramCommand((h.box / "bin/slvictor").string(),
                                                                {"/DP:GAME", "/DAY:A", "/HISTORY", "/ASCII", "/HTML"}) +
                                            "; } 2>err.txt");
    EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output << ReadFile(h.box / "err.txt");
    const std::string errors = ReadFile(h.box / "err.txt");
    EXPECT_TRUE(Contains(errors, "ERROR: Unable to keep the history in ")) << errors;
    EXPECT_TRUE(Contains(errors, c.reason)) << errors;
    EXPECT_TRUE(Contains(errors, "The bulletins of the history are left as they were.")) << errors;
    const std::string ranking = ReadFile(h.box / "SLX1BULL.ASC");
    EXPECT_NE(ranking, oldRanking) << "the ranking is made";
    EXPECT_TRUE(Contains(ranking, "Foxtrot")) << ranking;
    EXPECT_EQ(ReadFile(h.box / "SLX1MOVE.ASC"), movers);
    EXPECT_EQ(ReadFile(h.box / "SLX1FAME.HTM"), fame);
    if (damaged)
      EXPECT_TRUE(ReadFile(h.box / "SLHIST.DB") == database) << "the damaged file as it was";
    else
      EXPECT_EQ(h.Query("SELECT count(*) FROM runs"), runsBefore) << "the history as it was";
    EXPECT_FALSE(Contains(ReadFile(h.box / "SLX1BULL.HTM"), "<svg")) << "no chart from a history not read";
  }
}

// The queries of the man page's Queries section, as written there but for
// roff's escapes.
std::vector<std::string> ManualQueries() {
  const std::string page = ReadFile(fs::path(SOURCE_DIR) / "docs/slvictor.1");
  const std::size_t from = page.find(".SS Queries\n"), to = page.find("\n.SH", from);
  std::string section = page.substr(from, to - from);
  for (std::size_t at = section.find("\\-"); at != std::string::npos; at = section.find("\\-", at))
    section.replace(at, 2, "-");
  std::vector<std::string> queries;
  const std::string command = "sqlite3 SLHIST.DB \"";
  for (std::size_t at = section.find(command); at != std::string::npos; at = section.find(command, at)) {
    at += command.size();
    const std::size_t end = section.find('"', at);
    std::string query = section.substr(at, end - at);
    std::replace(query.begin(), query.end(), '\n', ' ');
    queries.push_back(query);
    at = end;
  }
  return queries;
}

// Runs on the sample game, the game ended and started anew, in New York:
// each query of the man page gives the machine forms it says.
TEST(History, TheManualsQueriesAsWrittenThere) {
  e2e::Sandbox box;
  const std::string sample = ReadFile(fs::path(SOURCE_DIR) / "sample/sample.game");
  auto game = [&](const char* from, const char* to) {
    std::string text = sample;
    text.replace(text.find(from), std::string(from).size(), to);
    fs::remove_all(box / "GAME");
    e2e::BuildGame(box, text);
  };
  auto run = [&](const char* date, std::vector<std::string> more) {
    std::vector<std::string> options{"/DP:GAME", "/DAY:A", "/ASCII", "/HISTORY", "/MODE:BYCALC"};
    options.insert(options.end(), more.begin(), more.end());
    const auto r = e2e::RunShell(box, "TZ=America/New_York " + e2e::SlvictorCommand(options, date));
    ASSERT_LE(r.exitCode, 1) << r.output;
  };
  game("gameDay=400", "gameDay=400");
  run("2026-07-03 21:00:00", {});
  game("gameDay=400", "gameDay=403");
  run("2026-12-25 22:05:07", {"/ENDBYDATE:2020-01-01"});
  fs::remove(box / "ENDGAME.$$$");
  game("gameDay=400", "gameDay=380");
  run("2027-01-01 09:30:00", {});
  const std::vector<std::string> queries = ManualQueries();
  const std::vector<std::string> expected = {
      "1|2|0001-02-04|0001-02-07|2026-07-04 01:00:00|2026-12-26 03:05:07\n"
      "2|1|0001-01-15|0001-01-15|2027-01-01 14:30:00|2027-01-01 14:30:00\n",
      "5|3|Vox\n",
      "0001-02-04|2026-07-03T21:00:00-04:00|5|46330\n"
      "0001-02-07|2026-12-25T22:05:07-05:00|5|46330\n"
      "0001-01-15|2027-01-01T09:30:00-05:00|5|46330\n",
      "1|1|Luma Corsair|5369084\n"
      "1|2|Orin Quasar the Magnificent Terror of the Outer Rim|2658806\n"
      "1|3|Brak Vance|65877\n",
  };
  ASSERT_EQ(queries.size(), expected.size());
  for (std::size_t k = 0; k < queries.size(); ++k) {
    auto r = e2e::RunShell(box, "sqlite3 SLHIST.DB " + e2e::ShellQuote(queries[k]));
    EXPECT_EQ(r.exitCode, 0) << queries[k] << r.output;
    EXPECT_EQ(r.output, expected[k]) << queries[k];
  }
}

// Players told apart by their records: a shorthand of the movers file,
// each player's record, rank and rank at the previous run, then who left.
std::string MoversOf(Scene& h) {
  auto r = e2e::RunShell(h.box,
                         "jq -c '[[.players[] | [.standing.userNumber, .standing.rank, .previousRank]], "
                         "[.left[] | [.userNumber, .name, .rank]]]' SLX1MOVE.JSON");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.output;
}

constexpr const char* Twins = R"(config fallbackDay=366 gameDay=397
user 1 name="Alpha" active=1 experience=1234 shipNumber=1
user 2 name="Twin" active=1 experience=3000 shipNumber=2
user 3 name="Twin" active=1 experience=500 shipNumber=3
ship 1 active=1 owner=1 shipType=7
ship 2 active=1 owner=2 shipType=9
ship 3 active=1 owner=3 shipType=1
)";

// Two traders of one name are two players, each with his own moves; a
// record renamed is a new player, and the old name leaves.
TEST(History, PlayersNamedAlikeMoveEachOnTheirOwn) {
  Scene h;
  h.Game(Twins);
  ASSERT_EQ(h.Run({"/ASCII", "/JSON"}).exitCode, 0);
  std::string game = Twins;
  game.replace(game.find("gameDay=397"), 11, "gameDay=398");
  game.replace(game.find("experience=3000"), 15, "experience=200");
  game.replace(game.find("experience=500"), 14, "experience=5000");
  h.Game(game);
  ASSERT_EQ(h.Run({"/ASCII", "/JSON"}).exitCode, 0);
  EXPECT_EQ(MoversOf(h), "[[[3,1,3],[1,2,2],[2,3,1]],[]]\n");
  const std::string movers = ReadFile(h.box / "SLX1MOVE.ASC");
  EXPECT_TRUE(Contains(movers, "    +2  ")) << movers;
  EXPECT_TRUE(Contains(movers, "    -2  ")) << movers;
  game.replace(game.find("gameDay=398"), 11, "gameDay=399");
  game.replace(game.find("\"Alpha\""), 7, "\"Alfa\"");
  h.Game(game);
  ASSERT_EQ(h.Run({"/ASCII", "/JSON"}).exitCode, 0);
  EXPECT_EQ(MoversOf(h), "[[[1,2,null],[3,1,1],[2,3,3]],[[1,\"Alpha\",2]]]\n");
  EXPECT_EQ(h.Query("SELECT id, user_number, name FROM players ORDER BY id"),
            "1|2|Twin\n2|1|Alpha\n3|3|Twin\n4|1|Alfa\n");
}

// A history of version 1, made by slvictor 1.3 before version 2 (built
// from the sources of that time): in New York, a summer and a winter run of
// game 1, the run that ended it, and the first run of game 2, a restart.
// Its players: "Twin" of records 2 and 3, whom version 1 took for one, and
// "Nul\x00Byte\x7F", whose name version 1 kept without the NUL.
constexpr const char* Version1Game = R"(config fallbackDay=366 gameDay=371
user 1 name="Alpha" active=1 experience=1234 shipNumber=1
user 2 name="Twin" active=1 experience=3000 shipNumber=2
user 3 name="Twin" active=1 experience=500 shipNumber=3
user 4 name="Nul\x00Byte\x7F" active=1 experience=800 shipNumber=4
ship 1 active=1 owner=1 shipType=7
ship 2 active=1 owner=2 shipType=9
ship 3 active=1 owner=3 shipType=1
ship 4 active=1 owner=4 shipType=2
)";

// The schema as sqlite3 shows it, object by object.
std::string SchemaOf(Scene& h) { return h.Query("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name"); }

// The next run brings it to version 2: the times get the offset of the
// zone it runs in, the game dates their ISO form beside the texts shown,
// the players their records from the run, and the schema is a new one's.
TEST(History, AVersion1HistoryIsBroughtToVersion2ByTheNextRun) {
  Scene fresh;
  ASSERT_EQ(fresh.Run({"/ASCII"}).exitCode, 0);
  struct Case {
    const char* zone;
    const char* summer;
    const char* winter;
  } cases[] = {{"America/New_York", "-04:00", "-05:00"}, {"UTC", "+00:00", "+00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Scene h;
    h.Game(Version1Game);
    fs::copy_file(fs::path(SOURCE_DIR) / "tests/e2e/games/history-v1.db", h.box / "SLHIST.DB");
    fs::permissions(h.box / "SLHIST.DB", fs::perms::owner_read | fs::perms::owner_write);
    auto r = e2e::RunShell(
        h.box, std::string("TZ=") + c.zone + " " +
                   e2e::SlvictorCommand({"/DP:GAME", "/DAY:A", "/HISTORY", "/ASCII", "/JSON"}, "2027-01-08 04:00:00"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(Contains(r.output, "A new game starts")) << r.output;
    EXPECT_EQ(h.Query("PRAGMA user_version"), "2\n");
    EXPECT_EQ(h.Query("PRAGMA integrity_check"), "ok\n");
    std::string runs;
    for (const auto& [time, zone, rest] :
         {std::tuple{"1|1|2026-06-26T21:00:00", c.summer, "|0001-02-01|397|02/01/01|0"},
          {"2|1|2026-12-25T22:05:07", c.winter, "|0001-02-04|400|02/04/01|0"},
          {"3|1|2026-12-26T08:00:00", c.winter, "|0001-02-04|400|02/04/01|1"},
          {"4|2|2027-01-01T09:30:00", c.winter, "|0001-01-05|370|01/05/01|0"},
          {"5|2|2027-01-08T04:00:00", c.winter, "|0001-01-06|371|01/06/01|0"}})
      ((runs += time) += zone) += std::string(rest) + "\n";
    EXPECT_EQ(h.Query("SELECT id, game, run_time, game_date, game_day, game_date_text, game_over FROM runs"), runs);
    // Version 1's players taken over by the first of their names; the
    // second Twin is a player of his own; the NUL is a blank in the text.
    EXPECT_EQ(h.Query("SELECT id, user_number, hex(cp437), name FROM players ORDER BY id"),
              "1|2|5477696E|Twin\n2|1|416C706861|Alpha\n3|4|4E756C00427974657F|Nul Byte \n4|3|5477696E|Twin\n");
    EXPECT_EQ(MoversOf(h), "[[[3,4,null],[2,1,1],[1,2,2],[4,3,3]],[]]\n");
    EXPECT_EQ(SchemaOf(h), SchemaOf(fresh));
    EXPECT_EQ(h.Query("SELECT count(*) FROM games WHERE final_run = 3"), "1\n");
  }
}

}  // namespace
