// Ctrl-C and Ctrl-\ during a long run, and the terminal after every way
// the program ends: its mode and its interrupt key as they were before.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/guarded.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;

const std::string Probe = std::string(SOURCE_DIR) + "/tests/e2e/terminal_probe.py";

const char* const SmallGame = R"(config fallbackDay=366 gameDay=400
user 1 name="Ann" active=1 experience=300 shipNumber=1
user 2 name="Bob" active=1 experience=200 shipNumber=2
ship 1 active=1 owner=1 shipType=1
ship 2 active=1 owner=2 shipType=2
log "a line"
)";

// The arguments with one word before them.
std::vector<std::string> With(const std::string& first, const std::vector<std::string>& rest) {
  std::vector<std::string> all = {first};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

struct Probed {
  e2e::RunResult run;  // the probe's own report
  std::string output;  // the program's
};

Probed RunProbe(const e2e::Sandbox& box, const std::string& mode, const std::string& options,
                const std::string& command) {
  Probed p;
  p.run = e2e::RunShell(
      box, e2e::Python() + " " + e2e::ShellQuote(Probe) + " " + mode + " probe.out " + options + " -- " + command);
  p.output = fs::exists(box / "probe.out") ? testsupport::ReadFile(box / "probe.out") : "";
  return p;
}

struct Signals : ::testing::Test {
  e2e::Sandbox box;
  void SetUp() override {
    if (e2e::RunShell(box, "command -v " + e2e::Python()).exitCode != 0) GTEST_SKIP() << "no python3";
  }
};

TEST_F(Signals, BreakKeysDuringALongRunDoNotStopIt) {
  auto g = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) +
                                  " generate GAME --users 600 --active 500 --sectors 30000 --ships 10000 "
                                  "--planets 10000 --log 3000");
  ASSERT_EQ(g.exitCode, 0) << g.output;
  const std::vector<std::string> args = {"/DP:../GAME", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/MODE:BYCALC"};
  fs::create_directory(box / "ref");
  ASSERT_EQ(e2e::RunSlvictorGuarded(box, args, e2e::Friday, "ref").exitCode, 0);

  // The run stops itself at 15 points spread over its system calls, so
  // the probe meets it in the middle of its work however fast it runs.
  fs::create_directory(box / "count");
  auto counted = e2e::RunShell(box, "cd count && " + e2e::ProgramCommand(CRASHRUN_BIN, With("0", args), e2e::Friday));
  ASSERT_EQ(counted.exitCode, 0) << counted.output;
  const auto at = counted.output.rfind("calls=");
  ASSERT_NE(at, std::string::npos) << counted.output;
  const long calls = std::stol(counted.output.substr(at + 6));
  std::string stops = "stop:";
  for (long k = 1; k <= 15; ++k) stops += std::to_string(calls * k / 16) + (k < 15 ? "," : "");

  fs::create_directory(box / "run");
  auto p = RunProbe(box, "signals", "",
                    "sh -c " + e2e::ShellQuote("cd run && exec env " +
                                               e2e::ProgramCommand(CRASHRUN_BIN, With(stops, args), e2e::Friday)));
  EXPECT_TRUE(Contains(p.run.output, "exit=0\n")) << p.run.output << p.output;
  EXPECT_TRUE(Contains(p.run.output, "stops=15\n")) << p.run.output;
  // The probe met the run in the middle of its work at least once.
  EXPECT_FALSE(Contains(p.run.output, "delivered=0\n")) << p.run.output;
  EXPECT_TRUE(p.output.ends_with("\xC2\xBB End SL-VICTOR Run...\n")) << p.output;
  for (const char* name : {"SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL", "SLX1JRNL.ASC", "SLX1JRNL.ANS", "SLX1JRNL"})
    EXPECT_TRUE(testsupport::ReadFile(box / "run" / name) == testsupport::ReadFile(box / "ref" / name)) << name;
  EXPECT_FALSE(fs::exists(box / "run/PADLOCK.$$$"));
}

TEST_F(Signals, TerminalIsAsBeforeAfterEveryEnd) {
  e2e::BuildGame(box, SmallGame, "GAME");
  e2e::BuildGame(box, SmallGame, "NOUSERS");
  fs::remove(box / "NOUSERS/SLUSER.DAT");
  fs::create_directory(box / "LOCKED");
  testsupport::WriteFile(box / "LOCKED/PADLOCK.$$$", "");
  const std::string game = (box / "GAME").string();

  struct Case {
    const char* name;
    std::string options;  // of the probe
    std::string dir;      // where the program starts
    std::vector<std::string> args;
    int exit;
    std::string shows;
  } cases[] = {
      {"bulletins made", "", ".", {"/DP:GAME", "/ASCII", "/ANSI", "/DAY:A"}, 0, "End SL-VICTOR Run..."},
      {"game over", "", ".", {"/DP:GAME", "/ASCII", "/DAY:A", "/ENDBYDATE:01/01/2020"}, 1, "End SL-VICTOR Run..."},
      {"help, interrupt and quit keys typed", "--keys", ".", {"/DP:GAME", "/?"}, 0, "Displays this help screen."},
      {"option error", "", ".", {"/DP:GAME", "/ASCII", "/ENDBYDATE:02302027"}, 64, "INVALID DATE"},
      {"no bulletin form", "", ".", {"/DP:GAME"}, 64, "No bulletin formats specified..."},
      {"lock taken", "", "LOCKED", {"/DP:" + game, "/ASCII", "/DAY:A"}, 0, "LOCKED by another node..."},
      {"configuration missing", "", ".", {"/DP:NOGAME", "/ASCII"}, 99, "This error occurred: Opening NOGAME/"},
      {"data file missing", "", ".", {"/DP:NOUSERS", "/ASCII", "/DAY:A"}, 9, "This error occurred: OPENING NOUSERS/"},
      {"run-time error on the lock file",
       "--deleted-cwd",
       ".",
       {"/DP:" + game, "/ASCII", "/DAY:A"},
       2,
       "Runtime error 2: File not found. PADLOCK.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string command = e2e::ProgramWords(SLVICTOR_BIN);
    if (c.dir != ".") {
      std::string inDir = "sh -c ";
      std::string script = "cd ";
      script += c.dir;
      script += " && exec \"$0\" \"$@\"";
      inDir += e2e::ShellQuote(script);
      inDir += " ";
      command.insert(0, inDir);
    }
    for (const auto& a : c.args) {
      command += ' ';
      command += e2e::ShellQuote(a);
    }
    auto p = RunProbe(box, "pty", c.options, command);
    EXPECT_TRUE(Contains(p.run.output, "exit=" + std::to_string(c.exit) + "\n")) << p.run.output << p.output;
    EXPECT_TRUE(Contains(p.run.output, "termios=same\n")) << p.run.output;
    EXPECT_TRUE(Contains(p.output, c.shows)) << p.output;
    // Seen for sure only while the program waits for a key.
    if (c.options == "--keys") {
      EXPECT_TRUE(Contains(p.run.output, "ignored=yes\n")) << p.run.output;
    }
  }
}

}  // namespace
