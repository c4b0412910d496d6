// Hostile neighbours: another user of the machine who may write the
// directories a run works in (links, pipes, names in the way, twin
// directories), and a run whose output or file size is cut off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "e2e/guarded.h"
#include "run/run.h"
#include "support/files.h"
#include "support/games.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;

const char* const Game = testgames::AnnAndBob;

const std::vector<std::string> Forms = {"/DP:../GAME", "/ASCII", "/ANSI", "/JOURNAL"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The second user of the machine, for the runs as root: "nobody".
constexpr const char* AsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

struct Hostile : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override {
    e2e::BuildGame(box, Game);
    fs::create_directory(box / "run");
    fs::create_directory(box / "ref");
    ASSERT_EQ(e2e::RunSlvictorGuarded(box, Forms, e2e::Friday, "ref").exitCode, 0);
  }
  e2e::RunResult Run(const std::vector<std::string>& args, const std::string& limits = "", int seconds = 20) {
    auto r = e2e::RunSlvictorGuarded(box, args, e2e::Friday, "run", seconds, limits);
    EXPECT_FALSE(e2e::Crashed(r)) << r.output;
    return r;
  }
  std::string Reference(const std::string& file) { return testsupport::ReadFile(box / "ref" / file); }
  // The root user and a second one: the test makes the second one's files.
  void NeedRootAndNobody() {
    if (::geteuid() != 0) {
      ASSERT_NE(std::getenv("CI"), std::string("true")) << "CI runs as root";
      GTEST_SKIP() << "a second user's links need root";
    }
    ASSERT_EQ(e2e::RunShell(box, "command -v setpriv").exitCode, 0) << "setpriv is missing";
    fs::permissions(box.dir, fs::perms(0755));
  }
  // A copy of a built program that nobody may run: the build tree may lie
  // in a directory only root may enter (a clone in mktemp -d).
  std::string NobodysCopy(const std::string& program, const std::string& name) {
    fs::create_directories(box / "bin");
    fs::permissions(box / "bin", fs::perms(0755));
    fs::copy_file(program, box / "bin" / name, fs::copy_options::overwrite_existing);
    fs::permissions(box / "bin" / name, fs::perms(0755));
    return (box / "bin" / name).string();
  }
  void AsNobodyRun(const std::string& command) {
    auto r = e2e::RunShell(box, std::string(AsNobody) + "sh -c " + e2e::ShellQuote(command));
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
};

// Another user's link in a directory everyone may write, aimed at a file
// of the root user's: a root run writes nothing through it, creates
// nothing where it points, and says whose link it passed over.
TEST_F(Hostile, AnotherUsersLinkIsNotFollowed) {
  NeedRootAndNobody();
  fs::create_directory(box / "secret");
  fs::permissions(box / "secret", fs::perms(0700));
  struct Case {
    const char* link;
    bool targetExists;
    std::vector<std::string> options;
    const char* report;
  } cases[] = {
      {"SLX1BULL.ASC", true, Forms, "ERROR: Unable to create ASCII Ranking bulletin.\n"},
      {"SLX1JRNL.ANS", false, Forms, "ERROR: Unable to create ANSI Journal bulletin.\n"},
      {"SLVICTOR.VAL", false, Forms, "ERROR: Unable to create calculation values file.\n"},
      {"SLVICTOR.VAL", true, Forms, "ERROR: Unable to open calculation values file.\n"},
      {"ENDGAME.$$$", true, With(Forms, {"/MODE:BYCALC", "/ENDBYSCORE:1"}), "The game is over"},
      {"PADLOCK.$$$", true, Forms, "Bulletins are LOCKED by another node...\n"},
      {"SLX1BULL.JSON", true, With(Forms, {"/JSON"}), "ERROR: Unable to create JSON Ranking file.\n"},
      {"SLX1JRNL.JSON", false, With(Forms, {"/JSON"}), "ERROR: Unable to create JSON Journal file.\n"},
      {"SLHIST.DB", true, With(Forms, {"/HISTORY"}),
       "ERROR: Unable to keep the history in SLHIST.DB: its symbolic link is not followed\n"},
      // (One that leads nowhere would have the named file made.)
      {"SLHIST.DB", false, With(Forms, {"/HISTORY"}),
       "ERROR: Unable to keep the history in SLHIST.DB: its symbolic link is not followed\n"},
  };
  for (const fs::perms mode : {fs::perms(01777), fs::perms(0777)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.link) + (mode == fs::perms(01777) ? " in a sticky directory" : ""));
      fs::remove_all(box / "run");
      fs::create_directory(box / "run");
      fs::permissions(box / "run", mode);
      const fs::path target = box / "secret/target";
      fs::remove(target);
      if (c.targetExists) testsupport::WriteFile(target, "root's own\n");
      AsNobodyRun("ln -s " + e2e::ShellQuote(target.string()) + " run/" + e2e::ShellQuote(c.link));
      auto r = Run(c.options);
      EXPECT_TRUE(Contains(r.output, c.report)) << r.output;
      EXPECT_TRUE(Contains(r.output, "Symbolic link " + std::string(c.link) + " of nobody (uid 65534) not followed"))
          << r.output;
      EXPECT_EQ(fs::exists(target), c.targetExists);
      if (c.targetExists) {
        EXPECT_EQ(testsupport::ReadFile(target), "root's own\n");
      }
      // (A values file that cannot be made leaves no name behind.)
      EXPECT_EQ(fs::is_symlink(box / "run" / c.link), std::string(c.link) != "SLVICTOR.VAL" || c.targetExists);
    }
  }
}

// The kernel's own rule: a link of the directory's owner is followed, and
// so is the running user's own, except for the lock and the end marker in a
// directory others may write.
TEST_F(Hostile, LinksOfTheRunningUserOrTheDirectorysOwnerAreFollowed) {
  NeedRootAndNobody();
  fs::create_directory(box / "web");
  fs::permissions(box / "web", fs::perms(0777));
  testsupport::WriteFile(box / "web/ranks.asc", "last week's");
  fs::permissions(box / "run", fs::perms(0755));
  fs::permissions(box / "ref", fs::perms(0755));
  // The directory belongs to nobody, and so does the link.
  fs::create_directory(box / "run/theirs");
  ASSERT_EQ(e2e::RunShell(box, "chown 65534:65534 run/theirs").exitCode, 0);
  AsNobodyRun("ln -s ../../web/ranks.asc run/theirs/SLX1BULL.ASC");
  auto r = Run(With(Forms, {"/BLTDIR:theirs"}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(Contains(r.output, "ERROR")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "web/ranks.asc"), Reference("SLX1BULL.ASC"));

  // The root user's own lock link in a directory everyone may write.
  fs::remove_all(box / "run");
  fs::create_directory(box / "run");
  fs::permissions(box / "run", fs::perms(01777));
  testsupport::WriteFile(box / "web/lock", "");
  fs::create_symlink(box / "web/lock", box / "run/PADLOCK.$$$");
  r = Run(Forms);
  EXPECT_TRUE(Contains(r.output, "Symbolic link PADLOCK.$$$ of root (uid 0) not followed")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "web/lock"), "");
}

// A bulletin that is a named pipe: nobody reading it, or a reader that
// stops, is a bulletin that cannot be written, and the run ends in time
// with the others made and the lock gone.
TEST_F(Hostile, APipeBulletinEndsTheRunInTime) {
  auto g = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) + " generate BIG --users 20 --log 4000");
  ASSERT_EQ(g.exitCode, 0) << g.output;
  const std::vector<std::string> args = {"/DP:../BIG", "/ASCII", "/ANSI", "/JOURNAL"};
  fs::remove_all(box / "ref");
  fs::create_directory(box / "ref");
  ASSERT_EQ(e2e::RunSlvictorGuarded(box, args, e2e::Friday, "ref").exitCode, 0);
  struct Case {
    const char* what;
    const char* reader;  // shell words that open the pipe, in the background
    const char* fifo;
    const char* label;
  } cases[] = {
      {"no reader", "", "SLX1BULL.ASC", "ASCII Ranking"},
      {"a reader that never reads", "sleep 30 < run/SLX1JRNL.ASC &", "SLX1JRNL.ASC", "ASCII Journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(box / "run");
    fs::create_directory(box / "run");
    ASSERT_EQ(e2e::RunShell(box, std::string("mkfifo run/") + c.fifo).exitCode, 0);
    const auto start = std::chrono::steady_clock::now();
    auto r = e2e::RunShell(box, std::string(c.reader) + " cd run && timeout -k 5 20 env " + e2e::SlvictorCommand(args) +
                                    "; rc=$?; kill %1 2>/dev/null; exit $rc");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
    EXPECT_LT(seconds, 12.0) << r.output;
    EXPECT_TRUE(Contains(r.output, "ERROR: Unable to write " + std::string(c.label) + " bulletin.\n")) << r.output;
    EXPECT_TRUE(r.output.ends_with("\xC2\xBB End SL-VICTOR Run...\n")) << r.output;
    for (const char* other : {"SLX1BULL.ASC", "SLX1JRNL.ASC", "SLX1BULL.ANS", "SLX1JRNL.ANS"}) {
      if (std::string(other) != c.fifo) {
        EXPECT_TRUE(testsupport::ReadFile(box / "run" / other) == Reference(other)) << other;
      }
    }
    EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
  }
}

// A name in the way of a temporary file, put there by someone else, keeps
// no bulletin from being made.
TEST_F(Hostile, ANameInTheWayOfATemporaryFileBlocksNothing) {
  const struct {
    const char* what;
    const char* make;
  } cases[] = {
      {"a directory", "mkdir run/.SLX1BULL.ASC.tmp"},
      {"a pipe", "mkfifo run/.SLX1BULL.ASC.tmp"},
      {"a link", "ln -s /dev/null run/.SLX1BULL.ASC.tmp"},
      {"a link to a missing file", "ln -s nowhere run/.SLX1BULL.ASC.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(box / "run");
    fs::create_directory(box / "run");
    ASSERT_EQ(e2e::RunShell(box, c.make).exitCode, 0);
    auto r = Run(Forms);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(Contains(r.output, "ERROR")) << r.output;
    EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ASC") == Reference("SLX1BULL.ASC"));
    EXPECT_TRUE(fs::exists(fs::symlink_status(box / "run/.SLX1BULL.ASC.tmp")));
    EXPECT_FALSE(fs::exists(box / "run/nowhere"));
  }
}

// A lock of this program's form on this host that no process holds is
// left behind, whatever its process number names now (after a reboot,
// often another process), and so is one of an earlier boot; one that a
// process holds is respected.
TEST_F(Hostile, ALockNoProcessHoldsIsTakenOver) {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  const std::string host = name;
  const std::string boot = testsupport::ReadFile("/proc/sys/kernel/random/boot_id").substr(0, 36);
  const std::string living = std::to_string(::getpid());
  const struct {
    const char* what;
    std::string lock;
    const char* holder;  // shell words that hold the lock file's advisory lock meanwhile
    bool takenOver;
  } cases[] = {
      {"a living process of this boot, not holding it", host + " " + living + " " + boot + "\r\n", "", true},
      {"a living process of an earlier boot", host + " " + living + " 00000000-0000-4000-8000-000000000000\r\n", "",
       true},
      {"held by a living process", host + " " + living + " " + boot + "\r\n", "flock 'run/PADLOCK.$$$' sleep 30 &",
       false},
      {"the older form, of a living process", host + " " + living + "\r\n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(box / "run");
    fs::create_directory(box / "run");
    testsupport::WriteFile(box / "run/PADLOCK.$$$", c.lock);
    auto r = e2e::RunShell(box, std::string(c.holder) + " sleep 0.2; cd run && timeout -k 5 20 env " +
                                    e2e::SlvictorCommand(Forms) + "; rc=$?; kill %1 2>/dev/null; exit $rc");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Contains(r.output, "Taking over the lock left by process " + living), c.takenOver) << r.output;
    EXPECT_EQ(Contains(r.output, "Bulletins are LOCKED by another node..."), !c.takenOver) << r.output;
    EXPECT_EQ(fs::exists(box / "run/PADLOCK.$$$"), !c.takenOver);
  }
}

// Output into a pipe whose reader has gone, and a file size limit: the run
// goes on to its end, the bulletin that could not be written reported.
TEST_F(Hostile, ABrokenPipeOrAFileSizeLimitDoesNotEndTheRunHalfWay) {
  // Standard output a pipe whose reader has closed it before the run starts.
  auto r = e2e::RunShell(box, "cd run && mkfifo out && exec 4<>out 5>out 4<&- && rm out && timeout -k 5 20 env " +
                                  e2e::SlvictorCommand(Forms) + " >&5 2>&5");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* file : {"SLX1BULL.ASC", "SLX1JRNL.ASC", "SLX1BULL.ANS", "SLX1JRNL.ANS"})
    EXPECT_TRUE(testsupport::ReadFile(box / "run" / file) == Reference(file)) << file;
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));

  // A limit of two KiB: the journals of a long log are larger, the rankings fit.
  std::string longLog = Game;
  for (int k = 0; k < 100; ++k) longLog += "log \"line " + std::to_string(k) + " of a long daily log\"\n";
  e2e::BuildGame(box, longLog);
  for (const auto& entry : fs::directory_iterator(box / "run")) fs::remove_all(entry.path());
  r = Run(Forms, "ulimit -f 2 &&");
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to write ASCII Journal bulletin.\n")) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to write ANSI Journal bulletin.\n")) << r.output;
  EXPECT_TRUE(r.output.ends_with("\xC2\xBB End SL-VICTOR Run...\n")) << r.output;
  EXPECT_FALSE(fs::exists(box / "run/SLX1JRNL.ASC"));
  EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ASC") == Reference("SLX1BULL.ASC"));
  EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ANS") == Reference("SLX1BULL.ANS"));
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
}

// A directory beside the one named, in another case (another user's, in a
// shared parent): the path as typed is used, the twin is reported, and of
// two twins of a name that does not exist as typed neither is used.
TEST_F(Hostile, ATwinDirectoryInAnotherCaseDoesNotWin) {
  fs::create_directory(box / "run/bull");
  fs::create_directory(box / "run/BULL");
  auto r = Run(With(Forms, {"/BLTDIR:bull"}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "bull and BULL differ only in case: bull is used...")) << r.output;
  EXPECT_TRUE(testsupport::ReadFile(box / "run/bull/SLX1BULL.ASC") == Reference("SLX1BULL.ASC"));
  EXPECT_TRUE(fs::is_empty(box / "run/BULL"));

  r = Run(With(Forms, {"/BLTDIR:Bull"}));
  EXPECT_TRUE(Contains(r.output, "BULL and bull differ only in case: neither is used...")) << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create ASCII Ranking bulletin.")) << r.output;
  EXPECT_TRUE(fs::is_empty(box / "run/BULL"));

  // The game: another one beside it, in capitals.
  fs::rename(box / "GAME", box / "game");
  e2e::BuildGame(box, R"(config fallbackDay=366 gameDay=400
user 1 name="Eve" active=1 experience=9000 shipNumber=1
ship 1 active=1 owner=1 shipType=1
)");
  fs::remove_all(box / "run/bull");
  fs::remove_all(box / "run/BULL");
  r = Run({"/DP:../game", "/ASCII", "/ANSI", "/JOURNAL"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(Contains(r.output, "../game and ../GAME differ only in case: ../game is used...")) << r.output;
  EXPECT_TRUE(testsupport::ReadFile(box / "run/SLX1BULL.ASC") == Reference("SLX1BULL.ASC"));
}

// A bulletin that may be written in a directory that may not (a bulletin
// linked into a web directory): written in place, with a warning.
TEST_F(Hostile, AWritableBulletinInADirectoryThatMayNotBeWrittenIsWrittenInPlace) {
  if (::geteuid() == 0) NeedRootAndNobody();
  std::string prefix, program = SLVICTOR_BIN;
  if (::geteuid() == 0) {
    // nobody runs a copy in the sandbox, on the game's files made its own.
    prefix = AsNobody;
    fs::create_directory(box / "bin");
    fs::copy_file(SLVICTOR_BIN, box / "bin/slvictor");
    fs::permissions(box / "bin", fs::perms(0755));
    fs::permissions(box / "bin/slvictor", fs::perms(0755));
    program = (box / "bin/slvictor").string();
    ASSERT_EQ(e2e::RunShell(box, "chown -R 65534:65534 GAME run").exitCode, 0);
  }
  fs::create_directory(box / "run/web");
  testsupport::WriteFile(box / "run/web/SLX1BULL.ASC", "last week's");
  fs::permissions(box / "run/web/SLX1BULL.ASC", fs::perms(0666));
  fs::permissions(box / "run/web", fs::perms(0555));
  auto r = e2e::RunShell(
      box, "cd run && " + prefix + "timeout -k 5 20 env " + e2e::ProgramCommand(program, With(Forms, {"/BLTDIR:web"})));
  fs::permissions(box / "run/web", fs::perms::all);
  // The bulletins that did not exist there could not be made.
  EXPECT_EQ(r.exitCode, run::ExitBulletinsFailed) << r.output;
  EXPECT_TRUE(Contains(r.output,
                       "web/SLX1BULL.ASC is written in place: its directory may not be written, so it is "
                       "not replaced whole..."))
      << r.output;
  EXPECT_TRUE(Contains(r.output, "ERROR: Unable to create ANSI Ranking bulletin.")) << r.output;
  EXPECT_TRUE(testsupport::ReadFile(box / "run/web/SLX1BULL.ASC") == Reference("SLX1BULL.ASC"));
}

// Control characters in a player's name or a log line: none reaches a
// caller, in any form; the forms' own codes and line ends are all that is
// left. A backquote or 0xFA before "[" (ESC "[" to older Synchronet) goes too.
TEST_F(Hostile, ControlCharactersOfPlayersReachNoCaller) {
  e2e::BuildGame(box, R"(config fallbackDay=366 gameDay=400
user 1 name="Eve\x1B[2J\x1B]0;x\x07" active=1 experience=50 shipNumber=1
user 2 name="Ann\x0D\x0Aforged line\x7F" active=1 experience=40 shipNumber=1
user 3 name="\x01\"Zed`[\xFA[" active=1 experience=30 shipNumber=1
ship 1 active=1 owner=1 shipType=2
log "~cHi \x1B[5m\x01Z`[x\xFA[y\x7F\x00 ~Bthere\x0D\x0Aforged"
)");
  auto r = Run({"/DP:../GAME", "/ASCII", "/ANSI", "/PCB", "/CTRLA", "/HTML", "/JOURNAL"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* base : {"SLX1BULL", "SLX1JRNL"}) {
    for (const char* extension : {".ASC", ".ANS", "", ".MSG", ".HTM"}) {
      const std::string name = std::string(base) + extension;
      std::string text = testsupport::ReadFile(box / "run" / name);
      // The form's own: ANSI colour codes, Ctrl-A codes, line ends.
      for (std::size_t at = text.find('\x1B'); at != std::string::npos; at = text.find('\x1B', at)) {
        const std::size_t end = text.find_first_not_of("[0123456789;", at + 1);
        ASSERT_TRUE(std::string(extension) == ".ANS" && end != std::string::npos &&
                    (text[end] == 'm' || text.compare(at, 4, "\x1B[2J") == 0 || text.compare(at, 3, "\x1B[H") == 0))
            << name << ": " << text.substr(at, 12);
        // Clear screen and home are the bulletin's own head, once, at the start.
        ASSERT_TRUE(text[end] == 'm' || at == 0) << name;
        text.erase(at, end + 1 - at);
      }
      for (std::size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at)) {
        ASSERT_EQ(std::string(extension), ".MSG") << name;
        ASSERT_NE(std::string("NHIL01234567KBGCRMYW").find(text[at + 1]), std::string::npos) << name;
        text.erase(at, 2);
      }
      for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n' && std::string(extension) == ".HTM") continue;
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
          ++at;
          continue;
        }
        EXPECT_FALSE(c < 32 || c == 127) << name << " holds " << int(c) << " at " << at;
      }
      EXPECT_FALSE(Contains(text, "`[") || Contains(text, "\xFA[")) << name;
      EXPECT_FALSE(Contains(text, "\r\nforged")) << name;
    }
  }
}

// What a power cut leaves: each new file's data reaches the disk before its
// name does, and its directory after the renames, as the system calls of a
// real run show.
TEST_F(Hostile, EachNewFileReachesTheDiskBeforeItsName) {
  ASSERT_EQ(e2e::RunShell(box, "command -v strace").exitCode, 0) << "strace is missing";
  fs::create_directory(box / "run/OUT");
  // A file per process and thread (trace.PID), so no call is split by
  // another's. The
  // leak check of a sanitized build cannot run under a tracer.
  fs::create_directory(box / "traces");
  auto r = e2e::RunShell(box,
                         "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" && cd run && timeout -k 5 60 strace "
                         "-ff -ttt -qq -e trace=openat,fsync,rename,renameat,renameat2 -o " +
                             e2e::ShellQuote((box / "traces/trace").string()) + " env " +
                             e2e::SlvictorCommand(With(Forms, {"/BLTDIR:OUT"})));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The calls of the process and its threads (which flush and rename files
  // it opened) in the order of their times: "SECONDS.MICROS call(...) = result".
  std::vector<std::string> timed;
  for (const auto& entry : fs::directory_iterator(box / "traces")) {
    std::istringstream trace(testsupport::ReadFile(entry.path()));
    for (std::string line; std::getline(trace, line);) timed.push_back(line);
  }
  std::stable_sort(timed.begin(), timed.end());
  std::string calls;
  for (const std::string& line : timed) calls += line.substr(line.find(' ') + 1) + "\n";
  // "call(arguments) = result", one call a line.
  std::map<std::string, std::string> openAs;  // descriptor -> name
  std::set<std::string> flushed;              // names, directories with a "/"
  std::vector<std::string> renamed, unflushed;
  std::istringstream lines(calls);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t call = 0, result = line.rfind(" = ");
    if (result == std::string::npos) continue;
    const std::string value = line.substr(result + 3);
    const auto firstName = [&] {
      const std::size_t open = line.find('"');
      return line.substr(open + 1, line.find('"', open + 1) - open - 1);
    };
    if (line.compare(call, 7, "openat(") == 0 && value.find_first_not_of("0123456789") == std::string::npos) {
      const std::string name = firstName();
      openAs[value] = name + (Contains(line, "O_DIRECTORY") && !name.ends_with('/') ? "/" : "");
    } else if (line.compare(call, 6, "fsync(") == 0) {
      flushed.insert(openAs[line.substr(call + 6, line.find(')') - call - 6)]);
    } else if (line.compare(call, 6, "rename") == 0 && value == "0") {
      // rename("from", "to"), or renameat(AT_FDCWD, "from", AT_FDCWD, "to")
      // where the machine has no rename of its own (as under an emulator).
      const std::string from = firstName();
      if (flushed.count(from) == 0) unflushed.push_back(from);
      const std::size_t toEnd = line.rfind('"'), toStart = line.rfind('"', toEnd - 1) + 1;
      renamed.push_back(line.substr(toStart, toEnd - toStart));
    }
  }
  EXPECT_EQ(unflushed, std::vector<std::string>{}) << "renamed before their data was flushed";
  std::sort(renamed.begin(), renamed.end());
  EXPECT_EQ(renamed, (std::vector<std::string>{"OUT/SLX1BULL.ANS", "OUT/SLX1BULL.ASC", "OUT/SLX1JRNL.ANS",
                                               "OUT/SLX1JRNL.ASC", "SLVICTOR.VAL"}));
  // The directories' flushes come after their renames; here each is seen.
  EXPECT_EQ(flushed.count("./") + flushed.count("OUT/"), 2u) << "directories not flushed";
}

}  // namespace

namespace {

// The owner and group of a file, as "UID:GID".
std::string OwnerOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "none";
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

}  // namespace

// A history database, or a file beside it, that is no regular file: a pipe,
// the running user's own link to a device, a link where SQLite would put
// its shared memory. Nothing of it is written or made, the bulletins are,
// and the run ends with 73 saying why.
TEST_F(Hostile, AHistoryThatIsNoRegularFileIsNeitherWrittenNorMade) {
  testsupport::WriteFile(box / "victim", "kept\n");
  const struct {
    const char* what;
    const char* make;  // shell words, in run/
    const char* why;
  } cases[] = {
      {"a pipe", "mkfifo SLHIST.DB", "it is not a regular file, so it is not written"},
      {"a link of the running user's to a device", "ln -s /dev/null SLHIST.DB",
       "it is not a regular file, so it is not written"},
      {"a pipe as its log", "mkfifo SLHIST.DB-wal", "SLHIST.DB-wal is not a regular file, so it is not written"},
      {"a link as its shared memory", "ln -s ../victim SLHIST.DB-shm",
       "SLHIST.DB-shm is a symbolic link, so it is not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(box / "run");
    fs::create_directory(box / "run");
    ASSERT_EQ(e2e::RunShell(box, std::string("cd run && ") + c.make).exitCode, 0);
    std::map<std::string, fs::file_type> before;
    for (const auto& entry : fs::directory_iterator(box / "run"))
      before[entry.path().filename().string()] = entry.symlink_status().type();
    auto r = Run(With(Forms, {"/HISTORY"}));
    EXPECT_EQ(r.exitCode, 73) << r.output;
    EXPECT_TRUE(Contains(r.output, std::string("ERROR: Unable to keep the history in SLHIST.DB: ") + c.why + "\n"))
        << r.output;
    EXPECT_EQ(testsupport::ReadFile(box / "run/SLX1BULL.ASC"), Reference("SLX1BULL.ASC"));
    for (const auto& [name, kind] : before) {
      EXPECT_EQ(fs::symlink_status(box / "run" / name).type(), kind) << name;
    }
    for (const char* name : {"SLHIST.DB", "SLHIST.DB-wal", "SLHIST.DB-shm", "SLHIST.DB-journal"})
      EXPECT_EQ(fs::exists(fs::symlink_status(box / "run" / name)), before.contains(name)) << name;
    EXPECT_EQ(testsupport::ReadFile(box / "victim"), "kept\n");
  }
}

// Another program's database where the history should be: refused before
// anything is written to it, not even the mode of its log.
TEST_F(Hostile, AnotherProgramsDatabaseIsLeftByteForByte) {
  ASSERT_EQ(e2e::RunShell(box, "command -v sqlite3").exitCode, 0) << "sqlite3 is missing";
  ASSERT_EQ(e2e::RunShell(box,
                          "sqlite3 run/SLHIST.DB 'CREATE TABLE accounts(name, balance); "
                          "INSERT INTO accounts VALUES (1, 2)'")
                .exitCode,
            0);
  const std::string before = testsupport::ReadFile(box / "run/SLHIST.DB");
  auto r = Run(With(Forms, {"/HISTORY"}));
  EXPECT_EQ(r.exitCode, 73) << r.output;
  EXPECT_TRUE(Contains(r.output, "not a history of this program's schema version")) << r.output;
  EXPECT_EQ(testsupport::ReadFile(box / "run/SLHIST.DB"), before);
  EXPECT_FALSE(fs::exists(box / "run/SLHIST.DB-wal"));
}

// A root run's history belongs to the board's user, who owns the
// directory, as every other file a root run makes: the user's own run
// after it keeps the history on.
TEST_F(Hostile, ARootRunsHistoryIsTheBoardUsers) {
  NeedRootAndNobody();
  ASSERT_EQ(e2e::RunShell(box, "chown 65534:65534 run").exitCode, 0);
  auto r = Run(With(Forms, {"/HISTORY"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : {"SLHIST.DB", "SLHIST.DB-wal", "SLHIST.DB-shm", "SLX1BULL.ASC"})
    EXPECT_EQ(OwnerOf(box / "run" / name), "65534:65534") << name;
  auto theirs = e2e::RunShell(
      box, std::string(AsNobody) + "sh -c " +
               e2e::ShellQuote("cd run && timeout -k 5 20 env " +
                               e2e::ProgramCommand(NobodysCopy(SLVICTOR_BIN, "slvictor"), With(Forms, {"/HISTORY"}))));
  EXPECT_EQ(theirs.exitCode, 0) << theirs.output;
  EXPECT_FALSE(Contains(theirs.output, "ERROR")) << theirs.output;
  auto runs = e2e::RunShell(box, "sqlite3 run/SLHIST.DB 'SELECT count(*) FROM runs'");
  EXPECT_EQ(runs.output, "2\n");
}

// A run killed while it takes over a lock left behind, at the write of its
// line or at the cut after it: the lock it leaves still holds a whole line,
// so the next run takes it over and makes the bulletins.
TEST_F(Hostile, ARunKilledTakingOverALockLeavesOneTheNextRunTakesOver) {
  ASSERT_EQ(e2e::RunShell(box, "command -v strace").exitCode, 0) << "strace is missing";
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  const std::string boot = testsupport::ReadFile("/proc/sys/kernel/random/boot_id").substr(0, 36);
  // Of a process that lives and holds no lock on it: taken over.
  const std::string stale = std::string(name) + " " + std::to_string(::getpid()) + " " + boot + "\r\n";
  // The values file is there already, so the lock's are the run's first
  // writes: the line beside the lock's name (the first), the taking over
  // (the second), the cut after it.
  for (const char* killedAt : {"pwrite64:signal=KILL:when=2", "ftruncate:signal=KILL:when=1"}) {
    SCOPED_TRACE(killedAt);
    fs::remove_all(box / "run");
    fs::create_directory(box / "run");
    fs::copy_file(box / "ref/SLVICTOR.VAL", box / "run/SLVICTOR.VAL");
    testsupport::WriteFile(box / "run/PADLOCK.$$$", stale);
    const fs::path trace = box / "trace";
    auto killed = e2e::RunShell(box,
                                "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" && cd run && "
                                "timeout -k 5 60 strace -f -qq -e trace=pwrite64,ftruncate -o " +
                                    e2e::ShellQuote(trace.string()) + " -e inject=" + killedAt + " env " +
                                    e2e::SlvictorCommand(Forms));
    EXPECT_TRUE(Contains(testsupport::ReadFile(trace), "+++ killed by SIGKILL +++")) << killed.output;
    EXPECT_FALSE(Contains(killed.output, "Taking over")) << killed.output;
    EXPECT_FALSE(fs::exists(box / "run/SLX1BULL.ASC"));
    const std::string left = testsupport::ReadFile(box / "run/PADLOCK.$$$");
    EXPECT_TRUE(left.starts_with(std::string(name) + " ") && left.ends_with(" " + boot + "\r\n")) << left;
    auto r = Run(Forms);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "Taking over the lock left by process")) << r.output;
    EXPECT_EQ(testsupport::ReadFile(box / "run/SLX1BULL.ASC"), Reference("SLX1BULL.ASC"));
    EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
  }
}

// The root user's link to a bulletin, in a directory another user may
// write, exchanged again and again for her own link to a file of root's
// while runs go: each link is judged by its own owner, so every run writes
// through root's link or refuses hers, and her file is never replaced.
TEST_F(Hostile, ALinkExchangedForAnothersWhileRunsGoIsJudgedByItsOwnOwner) {
  NeedRootAndNobody();
  fs::permissions(box / "run", fs::perms(0777));
  fs::create_directory(box / "secret");
  fs::permissions(box / "secret", fs::perms(0700));
  testsupport::WriteFile(box / "secret/victim", "root's own\n");
  fs::permissions(box / "secret/victim", fs::perms(0600));
  fs::create_directory(box / "web");
  testsupport::WriteFile(box / "web/ranks.asc", "last week's");
  fs::create_symlink("../web/ranks.asc", box / "run/SLX1BULL.ASC");
  AsNobodyRun("ln -s " + e2e::ShellQuote((box / "secret/victim").string()) + " run/decoy");
  // The attacker's program ready within a minute (a loaded machine, an
  // emulator); at least 20 runs however slow the machine, then more (up to
  // 300) while 40 seconds last: what is decided is what they did.
  const std::string runs = "cd run && (" + std::string(AsNobody) +
                           e2e::ProgramWords(NobodysCopy(SWAPLINKS_BIN, "swaplinks")) +
                           " SLX1BULL.ASC decoy ../stop ready &) && "
                           "for i in $(seq 3000); do [ -e ready ] && break; sleep 0.02; done && [ -e ready ] && "
                           "start=$(date +%s) && n=0 && "
                           "while [ $n -lt 20 ] || { [ $n -lt 300 ] && [ $(($(date +%s) - start)) -lt 40 ]; }; do "
                           "timeout -k 5 20 env " +
                           e2e::SlvictorCommand({"/DP:../GAME", "/ASCII"}) +
                           " >> ../runs.log 2>&1; n=$((n + 1)); done; touch ../stop; echo runs=$n";
  auto r = e2e::RunShell(box, runs);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string log = testsupport::ReadFile(box / "runs.log");
  std::size_t made = 0, refused = 0;
  for (std::size_t at = 0; (at = log.find("Made 1 bulletin (ASCII)", at)) != std::string::npos; ++at) ++made;
  const std::string refusal = "Symbolic link SLX1BULL.ASC of nobody (uid 65534) not followed";
  for (std::size_t at = 0; (at = log.find(refusal, at)) != std::string::npos; ++at) ++refused;
  const int count = std::stoi(r.output.substr(r.output.find("runs=") + 5));
  RecordProperty("runs", count);
  RecordProperty("refused", static_cast<int>(refused));
  EXPECT_GE(count, 20) << r.output;
  EXPECT_EQ(made + refused, static_cast<std::size_t>(count)) << log.substr(0, 4000);
  EXPECT_EQ(testsupport::ReadFile(box / "secret/victim"), "root's own\n");
  const std::string page = testsupport::ReadFile(box / "web/ranks.asc");
  EXPECT_TRUE(page == "last week's" || page == Reference("SLX1BULL.ASC"));
}
