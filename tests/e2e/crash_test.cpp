// Runs that end at any moment, as a kill or a power cut would end them: at
// many of the system calls of a full run (crashrun), and by a real SIGKILL.
// Whatever the moment, the game's files are as they were but for whole
// messages, every bulletin is the old one or the new one, whole, the values
// file is whole or absent, the end marker is there only once the game was
// found over, and the next run succeeds as an undisturbed one would.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/guarded.h"
#include "e2e/harness.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;
using testsupport::ReadFile;

constexpr const char* EarlierFriday = "2026-12-18 21:00:00";
constexpr std::size_t MessageSize = 186;

const std::vector<std::string> Forms = {"/DP:GAME", "/DAY:A", "/ASCII",   "/ANSI",       "/PCB",
                                        "/CTRLA",   "/HTML",  "/JOURNAL", "/MODE:BYCALC"};
const std::vector<std::string> GameOver = {"/ENDBYSCORE:1", "/SENDMSG"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* const BulletinNames[] = {"SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL", "SLX1BULL.MSG", "SLX1BULL.HTM",
                                     "SLX1JRNL.ASC", "SLX1JRNL.ANS", "SLX1JRNL", "SLX1JRNL.MSG", "SLX1JRNL.HTM"};

using Files = std::map<std::string, std::string>;

Files Bulletins(const fs::path& dir) {
  Files f;
  for (const char* name : BulletinNames)
    if (fs::exists(dir / name)) f[name] = ReadFile(dir / name);
  return f;
}

std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::path& d : {dir, dir / "GAME"})
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().ends_with(".tmp")) names.push_back(e.path().filename().string());
  return names;
}

// The state every crashed run starts from, and what an undisturbed run makes
// of it: a game of 500 active players, the bulletins of a run a week before,
// and no values file, so the run writes one.
struct World {
  e2e::Sandbox master;
  e2e::Snapshot game;
  Files previous, next;
  std::string messagesAppended, defaults;
  long calls = 0;
  double seconds = 0;  // of an undisturbed run, as the shell starts it

  World() {
    auto r = e2e::RunShell(master, e2e::ProgramWords(SLGAME_BIN) +
                                       " generate GAME --users 600 --active 500 --sectors 3000 --ships 3000"
                                       " --planets 3000 --log 2000 --seed 3");
    if (r.exitCode != 0) throw std::runtime_error(r.output);
    r = e2e::RunSlvictor(master, Forms, EarlierFriday);
    if (r.exitCode != 0) throw std::runtime_error(r.output);
    fs::remove(master / "SLVICTOR.VAL");
    game = e2e::TakeSnapshot(master / "GAME");
    previous = Bulletins(master.dir);

    e2e::Sandbox box;
    Copy(box);
    const auto start = std::chrono::steady_clock::now();
    r = e2e::RunSlvictor(box, With(Forms, GameOver));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r.exitCode != 1) throw std::runtime_error(r.output);
    next = Bulletins(box.dir);
    messagesAppended = ReadFile(box / "GAME/SLSMF.DAT").substr(game["SLSMF.DAT"].size());
    defaults = ReadFile(box / "SLVICTOR.VAL");

    e2e::Sandbox counted;
    Copy(counted);
    r = e2e::RunShell(counted, e2e::ProgramCommand(CRASHRUN_BIN, With({"0"}, With(Forms, GameOver))));
    const std::size_t at = r.output.rfind("calls=");
    if (r.exitCode != 1 || at == std::string::npos) throw std::runtime_error(r.output);
    calls = std::stol(r.output.substr(at + 6));
  }

  void Copy(const e2e::Sandbox& box) const {
    fs::copy(master.dir, box.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

const World& TheWorld() {
  static const World world;
  return world;
}

// What a run that ended at any moment may leave; output is what it printed.
std::string CheckEnded(const World& w, const e2e::Sandbox& box, const std::string& output) {
  std::string problems;
  const e2e::Snapshot game = e2e::TakeSnapshot(box / "GAME");
  for (const auto& [name, bytes] : w.game) {
    if (!game.count(name)) {
      problems += name + " gone; ";
    } else if (name == "SLSMF.DAT") {
      const std::string& now = game.at(name);
      const std::string appended = now.size() >= bytes.size() ? now.substr(bytes.size()) : "";
      // The last message may be cut short: Linux ends a write between two
      // pages when its process is killed. The next run removes it.
      if (now.compare(0, bytes.size(), bytes) != 0 || w.messagesAppended.compare(0, appended.size(), appended) != 0)
        problems += "SLSMF.DAT not the old file and the run's messages; ";
    } else if (game.at(name) != bytes) {
      problems += name + " changed; ";
    }
  }
  for (const auto& [name, bytes] : game)
    if (!w.game.count(name)) problems += "new file in the game: " + name + "; ";
  const Files now = Bulletins(box.dir);
  for (const char* name : BulletinNames) {
    if (!now.count(name))
      problems += std::string(name) + " gone; ";
    else if (now.at(name) != w.previous.at(name) && now.at(name) != w.next.at(name))
      problems += std::string(name) + " neither the old nor the new bulletin; ";
  }
  if (fs::exists(box / "SLVICTOR.VAL") && ReadFile(box / "SLVICTOR.VAL") != w.defaults) problems += "values file cut; ";
  if (fs::exists(box / "ENDGAME.$$$")) {
    const std::string marker = ReadFile(box / "ENDGAME.$$$");
    if (!marker.empty() && marker != "\r\n") problems += "end marker holds something else; ";
    // The game is found over while the values are calculated.
    if (!Contains(output, "Reading and Calculating User Values...")) problems += "end marker before the end; ";
  }
  return problems;
}

// The plain run after it: takes over a lock left behind and makes what an
// undisturbed run makes, leaving no temporary file.
std::string CheckNextRun(const World& w, const e2e::Sandbox& box) {
  std::string problems;
  const bool lockLeft = fs::exists(box / "PADLOCK.$$$");
  auto r = e2e::RunSlvictor(box, With(Forms, GameOver));
  if (r.exitCode != 1) problems += "next run exit " + std::to_string(r.exitCode) + "; ";
  if (lockLeft != Contains(r.output, "Taking over the lock left by process"))
    problems += lockLeft ? "lock left and not taken over; " : "takes over a lock that was not there; ";
  if (Bulletins(box.dir) != w.next) problems += "next run's bulletins differ; ";
  if (!Temporaries(box.dir).empty()) problems += "temporary files left: " + Temporaries(box.dir)[0] + "; ";
  if (fs::exists(box / "PADLOCK.$$$")) problems += "next run leaves the lock; ";
  if (ReadFile(box / "SLVICTOR.VAL") != w.defaults) problems += "values file; ";
  if (ReadFile(box / "ENDGAME.$$$") != "\r\n") problems += "end marker; ";
  if (ReadFile(box / "GAME/SLSMF.DAT").size() % MessageSize != 0) problems += "torn message; ";
  if (!problems.empty()) problems += "\n" + r.output;
  return problems;
}

// Runs the jobs in independent sandboxes side by side; each gives its problems.
template <typename Job>
std::vector<std::string> SideBySide(std::size_t count, unsigned n, Job job) {
  std::vector<std::string> problems(count);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < n; ++k) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < count;) {
        try {
          problems[i] = job(i);
        } catch (const std::exception& e) {
          problems[i] = std::string("test setup failed: ") + e.what();
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  return problems;
}

TEST(Crashes, EndedAtAnySystemCallLeaveOldOrNewAndTheNextRunSucceeds) {
  const World& w = TheWorld();
  ASSERT_GT(w.calls, 2000) << "a game too small to make a run of many system calls";
  // Every call up to 300, then evenly through the rest.
  std::vector<long> points;
  for (long n = 1; n <= 300; ++n) points.push_back(n);
  for (long k = 1; k <= 150; ++k) points.push_back(300 + (w.calls - 300) * k / 151);
  const unsigned workers = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
  const auto problems = SideBySide(points.size(), workers, [&](std::size_t i) {
    e2e::Sandbox box;
    w.Copy(box);
    const auto r =
        e2e::RunShell(box, e2e::ProgramCommand(CRASHRUN_BIN, With({std::to_string(points[i])}, With(Forms, GameOver))));
    // faketime, which starts it, reports the kill as "Caught Killed".
    if (r.exitCode != 128 + 9 && !Contains(r.output, "Caught Killed"))
      return "not ended by the kill: exit " + std::to_string(r.exitCode) + "\n" + r.output;
    std::string p = CheckEnded(w, box, r.output);
    p += CheckNextRun(w, box);
    return p;
  });
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(problems[i], "") << "ended at system call " << points[i];
}

// The library as Debian's faketime preloads it: the loader reads $LIB as
// the directory of the program's own architecture, so a copy of another
// (i386's comes with wine) is never the one taken.
std::string FakeTimeLibrary() {
  for (const auto& arch : fs::directory_iterator("/usr/lib"))
    if (fs::exists(arch.path() / "faketime/libfaketime.so.1")) return "/usr/$LIB/faketime/libfaketime.so.1";
  throw std::runtime_error("libfaketime.so.1 not found under /usr/lib/*/faketime (Debian's faketime)");
}

// Kills runs one at a time at random moments, kill(delay, ended) each, until
// enough() holds: at least `least` kills, at most `most`. A moment is a
// random fraction of an estimate of a run's length that follows the runs
// themselves: a kill that came after the run's end shortens it, one that
// ended the run lengthens it. So about half the kills end a run, spread
// over all of it, however fast or loaded the machine is.
template <typename Kill, typename Enough>
std::vector<std::string> KillsAtRandomMoments(int least, int most, double seconds, std::uint32_t seed, Kill kill,
                                              Enough enough) {
  std::mt19937 random(seed);
  std::vector<std::string> problems;
  double estimate = seconds;
  for (int k = 0; k < most && (k < least || !enough()); ++k) {
    const double delay = std::uniform_real_distribution<double>(0.1, 1.0)(random) * estimate;
    bool ended = false;
    std::string p;
    try {
      p = kill(delay, ended);
    } catch (const std::exception& e) {
      p = std::string("test setup failed: ") + e.what();
    }
    estimate *= ended ? 1.25 : 0.8;
    if (!p.empty()) problems.push_back(p);
  }
  return problems;
}

// The shell words that start `run` in a process group of its own, with
// its output in out.txt, and kill the group after `delay` seconds. out.txt
// exists before the run starts: a kill may come before the run opens it.
// What libfaketime keeps in /dev/shm for the process is removed after it,
// or a later faketime of the same number would fail.
std::string KilledAfter(const std::string& run, double delay) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.4f", delay);
  return ": > out.txt; setsid sh -c " + e2e::ShellQuote(run + " > out.txt 2>&1") + " & p=$!; sleep " + seconds +
         "; kill -KILL -$p 2>/dev/null; wait $p; rm -f /dev/shm/faketime_shm_$p /dev/shm/sem.faketime_sem_$p; exit 0";
}

TEST(Crashes, RealKillsAtRandomMoments) {
  const World& w = TheWorld();
  ASSERT_NO_THROW(FakeTimeLibrary());
  constexpr int Kills = 12;
  int landed = 0;
  const auto problems = KillsAtRandomMoments(
      Kills, 10 * Kills, w.seconds, 20261222,
      [&](double delay, bool& ended) {
        e2e::Sandbox box;
        w.Copy(box);
        // libfaketime preloaded without its wrapper, so the kill takes the
        // program alone.
        std::string run = "exec env ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:symbolize=0\" DONT_FAKE_MONOTONIC=1 FAKETIME=" +
                          e2e::ShellQuote(e2e::Friday) + " LD_PRELOAD=" + e2e::ShellQuote(FakeTimeLibrary()) + " " +
                          e2e::ProgramWords(SLVICTOR_BIN);
        for (const std::string& a : With(Forms, GameOver)) run += " " + e2e::ShellQuote(a);
        e2e::RunShell(box, KilledAfter(run, delay));
        const std::string output = ReadFile(box / "out.txt");
        ended = !Contains(output, "End SL-VICTOR Run...");
        if (ended) ++landed;
        std::string p = CheckEnded(w, box, output);
        p += CheckNextRun(w, box);
        return p.empty() ? p : "killed after " + std::to_string(delay) + " s: " + p;
      },
      [&] { return landed >= Kills / 3; });
  for (const std::string& p : problems) EXPECT_EQ(p, "");
  EXPECT_GE(landed, Kills / 3) << "kills that ended a run before its end";
}

TEST(Crashes, ReadersSeeOnlyWholeBulletinsWhileRunsReplaceThem) {
  const World& w = TheWorld();
  e2e::Sandbox box;
  w.Copy(box);
  // Runs a week apart give different bulletins: each replaces the other's.
  auto r = e2e::RunSlvictor(box, Forms);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Files later = Bulletins(box.dir);
  std::atomic<bool> done{false};
  std::atomic<long> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      for (const char* name : {"SLX1BULL.ANS", "SLX1JRNL.HTM"}) {
        std::string text;
        try {
          text = ReadFile(box / name);
        } catch (const std::exception&) {
          ++torn;  // the name is always there
          continue;
        }
        if (text != w.previous.at(name) && text != later.at(name)) ++torn;
        ++reads;
      }
    }
  });
  for (int k = 0; k < 10; ++k) {
    r = e2e::RunSlvictor(box, Forms, k % 2 == 0 ? EarlierFriday : e2e::Friday);
    EXPECT_EQ(r.exitCode, 0) << r.output;
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 20);
}

// The history's bulletins of every form, by name.
Files HistoryBulletins(const fs::path& dir) {
  Files f;
  for (const char* stem : {"SLX1MOVE", "SLX1FAME"}) {
    for (const char* extension : {".ASC", ".ANS", ".HTM"}) {
      const std::string name = std::string(stem) + extension;
      if (fs::exists(dir / name)) f[name] = ReadFile(dir / name);
    }
  }
  return f;
}

// A history run ended at any of its system calls, most densely at its end,
// where the history's bulletins are sent ahead, the others closed, and the
// history's put in place: the history is as it was or has the whole run,
// each history bulletin is the old one or the new one, and the next run
// keeps its own and leaves no temporary file.
TEST(Crashes, HistoryRunsEndedAtAnySystemCallLeaveOldOrNew) {
  const World& w = TheWorld();
  const std::vector<std::string> options = {"/DP:GAME", "/DAY:A",       "/ASCII",  "/ANSI",
                                            "/HTML",    "/MODE:BYCALC", "/HISTORY"};
  e2e::Sandbox master;
  w.Copy(master);
  auto r = e2e::RunSlvictor(master, options, EarlierFriday);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Files old = HistoryBulletins(master.dir);
  ASSERT_EQ(old.size(), 6u);
  e2e::Sandbox undisturbed;
  fs::copy(master.dir, undisturbed.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  r = e2e::RunShell(undisturbed, e2e::ProgramCommand(CRASHRUN_BIN, With({"0"}, options)));
  const std::size_t at = r.output.rfind("calls=");
  ASSERT_TRUE(r.exitCode == 0 && at != std::string::npos) << r.output;
  const long calls = std::stol(r.output.substr(at + 6));
  const Files fresh = HistoryBulletins(undisturbed.dir);
  for (const auto& [name, text] : fresh) ASSERT_NE(text, old.at(name)) << name;

  std::vector<long> points;
  for (long k = 1; k <= 60; ++k) points.push_back(calls * k / 61);
  for (long n = std::max(1L, calls - 200); n < calls; ++n) points.push_back(n);
  const unsigned workers = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
  std::atomic<int> withRun{0}, someNew{0};
  const auto problems = SideBySide(points.size(), workers, [&](std::size_t i) {
    e2e::Sandbox box;
    fs::copy(master.dir, box.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto ended =
        e2e::RunShell(box, e2e::ProgramCommand(CRASHRUN_BIN, With({std::to_string(points[i])}, options)));
    if (ended.exitCode != 128 + 9 && !Contains(ended.output, "Caught Killed"))
      return "not ended by the kill: exit " + std::to_string(ended.exitCode) + "\n" + ended.output;
    const auto query = [&](const std::string& sql) {
      return e2e::RunShell(box, "sqlite3 SLHIST.DB " + e2e::ShellQuote(sql)).output;
    };
    std::string p;
    if (query("PRAGMA integrity_check") != "ok\n") p += "database damaged; ";
    const std::string runs = query("SELECT count(*) FROM runs");
    if (runs != "1\n" && runs != "2\n") p += "runs: " + runs + "; ";
    if (runs == "2\n") ++withRun;
    if (query("SELECT count(*) FROM standings GROUP BY run") != "500\n" + std::string(runs == "2\n" ? "500\n" : ""))
      p += "a run not whole; ";
    const Files now = HistoryBulletins(box.dir);
    if (now != old && now != fresh) ++someNew;  // ended between the renames
    for (const auto& [name, text] : old)
      if (!now.contains(name) || (now.at(name) != text && now.at(name) != fresh.at(name)))
        p += name + " neither the old nor the new bulletin; ";
    const auto next = e2e::RunSlvictor(box, options);
    if (next.exitCode != 0) p += "next run exit " + std::to_string(next.exitCode) + "; ";
    if (runs.size() > 1 && query("SELECT count(*) FROM runs") != std::to_string(std::stoi(runs) + 1) + "\n")
      p += "next run not kept; ";
    if (!Temporaries(box.dir).empty()) p += "temporary files left: " + Temporaries(box.dir)[0] + "; ";
    return p;
  });
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(problems[i], "") << "ended at system call " << points[i];
  EXPECT_GE(withRun, 1) << "ends after the history was kept";
  EXPECT_GE(someNew, 1) << "ends between the history bulletins' renames";
}

// Real kills of runs that keep the history: the database is whole, with
// the history as it was or with the whole run (every ranked player), the
// history's bulletins are the old ones or the new ones, and the next run
// records its own.
TEST(Crashes, KillsOfAHistoryRunLeaveTheHistoryOldOrWithTheWholeRun) {
  const World& w = TheWorld();
  ASSERT_NO_THROW(FakeTimeLibrary());
  const std::vector<std::string> options = {"/DP:GAME", "/DAY:A", "/ASCII", "/HTML", "/MODE:BYCALC", "/HISTORY"};
  e2e::Sandbox master;
  w.Copy(master);
  auto r = e2e::RunSlvictor(master, options, EarlierFriday);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string oldMovers = ReadFile(master / "SLX1MOVE.ASC");
  e2e::Sandbox timing;
  fs::copy(master.dir, timing.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto start = std::chrono::steady_clock::now();
  r = e2e::RunSlvictor(timing, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string newMovers = ReadFile(timing / "SLX1MOVE.ASC");
  ASSERT_NE(oldMovers, newMovers);

  constexpr int Kills = 24;
  int landed = 0, withRun = 0;
  const auto problems = KillsAtRandomMoments(
      Kills, 10 * Kills, seconds, 20261226,
      [&](double delay, bool& ended) {
        e2e::Sandbox box;
        fs::copy(master.dir, box.dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string run = "exec env DONT_FAKE_MONOTONIC=1 FAKETIME=" + e2e::ShellQuote(e2e::Friday) +
                          " LD_PRELOAD=" + e2e::ShellQuote(FakeTimeLibrary()) + " " + e2e::ProgramWords(SLVICTOR_BIN);
        for (const std::string& a : options) run += " " + e2e::ShellQuote(a);
        e2e::RunShell(box, KilledAfter(run, delay));
        ended = !Contains(ReadFile(box / "out.txt"), "End SL-VICTOR Run...");
        if (ended) ++landed;
        std::string p;
        const auto query = [&](const std::string& sql) {
          return e2e::RunShell(box, "sqlite3 SLHIST.DB " + e2e::ShellQuote(sql)).output;
        };
        if (query("PRAGMA integrity_check") != "ok\n") p += "database damaged; ";
        const std::string runs = query("SELECT count(*) FROM runs");
        if (ended && runs == "2\n") ++withRun;
        if (runs != "1\n" && runs != "2\n") p += "runs: " + runs + "; ";
        if (query("SELECT count(*) FROM standings GROUP BY run") != "500\n" + std::string(runs == "2\n" ? "500\n" : ""))
          p += "a run not whole; ";
        const std::string movers = ReadFile(box / "SLX1MOVE.ASC");
        if (movers != oldMovers && movers != newMovers) p += "movers neither old nor new; ";
        auto next = e2e::RunSlvictor(box, options);
        if (next.exitCode != 0) p += "next run exit " + std::to_string(next.exitCode) + "; ";
        if (query("SELECT count(*) FROM runs") != std::to_string(std::stoi(runs) + 1) + "\n")
          p += "next run not kept; ";
        return p.empty() ? p : "killed after " + std::to_string(delay) + " s: " + p;
      },
      [&] { return landed >= 4 && withRun >= 1; });
  for (const std::string& p : problems) EXPECT_EQ(p, "");
  EXPECT_GE(landed, 4) << "kills that ended a run before its end";
  EXPECT_GE(withRun, 1) << "kills that ended a run after the history was kept";
}

}  // namespace
