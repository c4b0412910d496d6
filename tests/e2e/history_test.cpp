// /HISTORY across runs: the database as sqlite3 reads it, the movers and
// the hall of fame in every form against files checked by hand, a game
// restarted by the sysop, and a history that cannot be kept (locked by
// another process, damaged, read-only, on a full disk), which costs the run
// its history bulletins and exit code only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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
    EXPECT_EQ(ReadFile(h.box / (std::string("SLX1MOVE") + f->extension)),
              Expected(std::string("movers.") + f->expected))
        << f->option;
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
  EXPECT_EQ(s.Query("PRAGMA user_version"), "1\n");
  EXPECT_EQ(s.Query("PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(s.Query("SELECT game, mode, count(*) FROM runs GROUP BY game, mode ORDER BY game, mode"),
            "1|BYCALC|1\n1|BYRANK|3\n2|BYRANK|1\n");
  EXPECT_EQ(s.Query("SELECT rank, name, value FROM ranking WHERE run = (SELECT final_run FROM games WHERE id = 1) "
                    "AND rank <= 2 ORDER BY rank"),
            "1|Foxtrot|5000\n2|Charlie|3000\n");
  EXPECT_EQ(s.Query("SELECT count(*) FROM games WHERE final_run IS NOT NULL"), "1\n");
  // The queries of the README and the manual, as written there.
  EXPECT_EQ(s.Query("SELECT game, count(*), min(game_date), max(game_date) FROM runs GROUP BY game"),
            "1|4|02/01/01|02/04/01\n2|1|01/05/01|01/05/01\n");
  EXPECT_EQ(s.Query("SELECT g.id, r.rank, r.name, r.value FROM games g JOIN ranking r ON r.run = g.final_run "
                    "WHERE r.rank <= 3 ORDER BY g.id DESC, r.rank"),
            "1|1|Foxtrot|5000\n1|2|Charlie|3000\n1|3|Alpha|1234\n");
  EXPECT_EQ(s.Query("SELECT game_date, rank, value FROM ranking WHERE name = 'Foxtrot' AND mode = 'BYRANK' "
                    "ORDER BY run"),
            "02/01/01|4|64\n02/04/01|1|5000\n02/04/01|1|5000\n01/05/01|4|64\n");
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
  EXPECT_EQ(r.exitCode, ExitUsage) << r.output;
  EXPECT_TRUE(Contains(r.output, "Invalid filename specified for /MOVNAME.")) << r.output;
}

// What the database gives back is game text: a sysop's query or another
// program may have put anything into the dates, times, titles and names.
// No control code, Ctrl-A code or @-macro of it reaches a caller.
TEST(History, TextReadBackFromTheDatabaseIsBlankedAndDefused) {
  Scene h;
  ASSERT_EQ(h.Run({"/ASCII", "/ENDBYDATE:2026-12-01"}).exitCode, 1) << "the first run ends the game";
  const std::string hostile = "char(27)||'[5m'||char(7)||char(1)||'R@TYPE:X@'";
  h.Query("UPDATE runs SET run_time = " + hostile + ", game_date = " + hostile + "; UPDATE labels SET text = " +
          hostile + "||id; UPDATE players SET cp437 = CAST(" + hostile + "||id AS BLOB)");
  h.Game(MovedGame(h.ranks));
  auto r = h.Run({"/ASCII", "/ANSI", "/PCB", "/CTRLA", "/HTML"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : {"SLX1MOVE", "SLX1FAME"}) {
    for (const char* extension : {".ASC", ".ANS", "", ".MSG", ".HTM"}) {
      const std::string file = std::string(name) + extension;
      const std::string text = ReadFile(h.box / file);
      const bool page = std::string(extension) == ".HTM";
      // Escape, bell and Ctrl-A blanked; in a form that takes macros, the
      // first "@" too.
      EXPECT_TRUE(Contains(text, page ? " [5m  R@TYPE:X@" : " [5m  R TYPE:X@")) << file << "\n" << text;
      EXPECT_FALSE(Contains(text, "\x1B[5m")) << file;
      EXPECT_FALSE(Contains(text, "\x07")) << file;
      EXPECT_FALSE(Contains(text, "\x01R@")) << file;
      if (!page) {
        EXPECT_FALSE(Contains(text, "@TYPE:")) << file;
      }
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
  EXPECT_EQ(r.exitCode, ExitBulletinsFailed) << r.output;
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
             "INSERT INTO runs(id, game, run_time, game_date, game_day, mode, game_over) "
             "SELECT 5, game, run_time, game_date, game_day, mode, game_over FROM runs");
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
    EXPECT_EQ(r.exitCode, ExitBulletinsFailed) << r.output << ReadFile(h.box / "err.txt");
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

}  // namespace
