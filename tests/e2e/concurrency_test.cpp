// Nodes starting together: sixteen copies released at one instant in one
// directory, and the program appending messages while another writer
// appends to the same message file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/guarded.h"
#include "scoring/values.h"
#include "support/files.h"
#include "support/values.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;

constexpr int Nodes = 16;
constexpr int Rounds = 20;

const std::vector<std::string> BulletinFiles = {"SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL",
                                                "SLX1JRNL.ASC", "SLX1JRNL.ANS", "SLX1JRNL"};

std::string Generate(const e2e::Sandbox& box, const std::string& dir, const std::string& options) {
  auto r = e2e::RunShell(box, e2e::ProgramWords(SLGAME_BIN) + " generate " + dir + " " + options);
  return r.exitCode == 0 ? "" : r.output;
}

// Starts `count` copies of the command in the sandbox's directory `dir`,
// all released together once every one of them is waiting; copy i writes
// its transcript to out.i and its exit code to rc.i. The ASCII journal is
// a FIFO, read a page a second until all copies but one have ended, and
// then to its end: the copy that took the lock fills the pipe and then
// writes slowly (a reader that keeps reading, which the program waits for),
// holding the lock until every other one has tried, however fast the runs
// are. What it wrote is kept as held.ASC.
std::string RaceScript(const std::string& dir, int count, const std::string& command) {
  const std::string n = std::to_string(count);
  return "cd " + dir +
         " && rm -f go ready.* && mkfifo go SLX1JRNL.ASC && exec 3<>go && "
         "for i in $(seq " +
         n +
         "); do "
         "( exec 3>&-; : > ready.$i; read x < go; " +
         command +
         " > out.$i 2>&1; echo $? > rc.$i ) & done; "
         "while [ $(ls ready.* | wc -l) -lt " +
         n +
         " ]; do sleep 0.01; done; "
         "( exec 3>&-; while [ $(ls rc.* 2>/dev/null | wc -l) -lt " +
         std::to_string(count - 1) +
         " ]; do dd bs=4096 count=1 status=none; sleep 1; done; exec timeout 60 cat ) < SLX1JRNL.ASC > held.ASC & "
         // The runs go once the reader waits in its open of the pipe: a run
         // opens it without waiting, which fails while no one reads it, and
         // the reader would then wait for a writer forever.
         "r=$!; k=0; while [ \"$(cat /proc/$r/wchan 2>/dev/null)\" != wait_for_partner ] && [ $k -lt 3000 ]; do "
         "sleep 0.01; k=$((k + 1)); done; "
         "for i in $(seq " +
         n +
         "); do echo; done >&3; "
         "wait; exec 3>&-; rm -f go ready.* SLX1JRNL.ASC";
}

TEST(ConcurrentNodes, OneMakesTheBulletinsTheOthersSeeTheLock) {
  e2e::Sandbox box;
  // 4,000 log lines make an ASCII journal of some 200 KiB, far more than a pipe holds.
  ASSERT_EQ(Generate(box, "GAME", "--users 100 --active 80 --sectors 2000 --ships 500 --planets 500 --log 4000"), "");
  const std::vector<std::string> args = {"/DP:../GAME", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/MODE:BYCALC"};
  fs::create_directory(box / "single");
  auto single = e2e::RunSlvictorGuarded(box, args, e2e::Friday, "single");
  ASSERT_EQ(single.exitCode, 0) << single.output;
  const e2e::Snapshot game = e2e::TakeSnapshot(box / "GAME");

  fs::create_directory(box / "nodes");
  for (int round = 1; round <= Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& entry : fs::directory_iterator(box / "nodes")) fs::remove_all(entry.path());
    auto r = e2e::RunShell(box, RaceScript("nodes", Nodes, "timeout -k 5 60 env " + e2e::SlvictorCommand(args)));
    ASSERT_EQ(r.exitCode, 0) << r.output;

    int makers = 0, locked = 0;
    for (int i = 1; i <= Nodes; ++i) {
      const std::string out = testsupport::ReadFile(box / ("nodes/out." + std::to_string(i)));
      EXPECT_EQ(testsupport::ReadFile(box / ("nodes/rc." + std::to_string(i))), "0\n") << out;
      const bool made = out.ends_with("\xC2\xBB End SL-VICTOR Run...\n");
      const bool sawLock = out.ends_with("\xC2\xBB Bulletins are LOCKED by another node...\n");
      EXPECT_TRUE(made || sawLock) << out;
      EXPECT_FALSE(Contains(out, "ERROR")) << out;
      makers += made;
      locked += sawLock;
    }
    EXPECT_EQ(makers, 1);
    EXPECT_EQ(locked, Nodes - 1);
    EXPECT_FALSE(fs::exists(box / "nodes/PADLOCK.$$$"));
    // Several nodes may write the defaults at once; the file is whole.
    EXPECT_EQ(testsupport::ReadFile(box / "nodes/SLVICTOR.VAL"), testsupport::DefaultValuesText());
    for (const std::string& name : BulletinFiles) {
      const std::string written = name == "SLX1JRNL.ASC" ? "held.ASC" : name;
      EXPECT_TRUE(testsupport::ReadFile(box / "nodes" / written) == testsupport::ReadFile(box / "single" / name))
          << name << " differs from the single run's";
    }
    for (const auto& entry : fs::directory_iterator(box / "nodes")) {
      const std::string name = entry.path().filename().string();
      const bool known = name == "SLVICTOR.VAL" || name == "held.ASC" || name.starts_with("out.") ||
                         name.starts_with("rc.") ||
                         std::find(BulletinFiles.begin(), BulletinFiles.end(), name) != BulletinFiles.end();
      EXPECT_TRUE(known) << "left behind: " << name;
    }
  }
  EXPECT_TRUE(e2e::TakeSnapshot(box / "GAME") == game) << "the game's files changed";
}

std::string ThisHost() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

TEST(ConcurrentNodes, ALockLeftByAnEndedRunIsTakenOverByExactlyOne) {
  e2e::Sandbox box;
  ASSERT_EQ(Generate(box, "GAME", "--users 100 --active 80 --sectors 2000 --ships 500 --planets 500 --log 4000"), "");
  const std::vector<std::string> args = {"/DP:../GAME", "/ASCII", "/JOURNAL", "/DAY:A"};
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  fs::create_directory(box / "nodes");
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& entry : fs::directory_iterator(box / "nodes")) fs::remove_all(entry.path());
    testsupport::WriteFile(box / "nodes/PADLOCK.$$$", ThisHost() + " " + std::to_string(child) + "\r\n");
    auto r = e2e::RunShell(box, RaceScript("nodes", Nodes, "timeout -k 5 60 env " + e2e::SlvictorCommand(args)));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int makers = 0, locked = 0;
    for (int i = 1; i <= Nodes; ++i) {
      const std::string out = testsupport::ReadFile(box / ("nodes/out." + std::to_string(i)));
      const bool made = out.ends_with("\xC2\xBB End SL-VICTOR Run...\n");
      makers += made;
      locked += out.ends_with("\xC2\xBB Bulletins are LOCKED by another node...\n");
      if (made) {
        EXPECT_TRUE(Contains(out, "Taking over the lock left by process " + std::to_string(child))) << out;
      }
    }
    EXPECT_EQ(makers, 1);
    EXPECT_EQ(locked, Nodes - 1);
    EXPECT_FALSE(fs::exists(box / "nodes/PADLOCK.$$$"));
  }
}

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

// The other writer: 186-byte records of one letter, each with one write of
// an O_APPEND descriptor, as long as the file "stop" is missing.
const char* const OtherWriter = R"(import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_APPEND)
record = b"W" * 186
n = 0
while n < 200 or not os.path.exists("stop"):
    os.write(fd, record)
    n += 1
    if n > 2000000: break
print(n)
)";

TEST(ConcurrentNodes, MessagesAppendedAlongsideAnotherWriterStayWhole) {
  e2e::Sandbox box;
  ASSERT_EQ(Generate(box, "GAME", "--users 300 --active 250 --sectors 2000 --ships 300 --planets 300 --log 10"), "");
  testsupport::WriteFile(box / "writer.py", OtherWriter);
  const std::string game = testsupport::ReadFile(box / "GAME/SLUSER.DAT");
  unsigned active = 0;
  for (unsigned n = 1; n <= WordAt(testsupport::ReadFile(box / "GAME/SLCFIG.DAT"), 127); ++n)
    active += static_cast<std::uint8_t>(game[n * 1426 + 1405]) == 1;
  ASSERT_GT(active, 100u);

  bool interleaved = false;
  std::size_t expectedSize = 0;
  unsigned totalWritten = 0;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(box / "stop");
    // The writer runs before, during and after the program's appends.
    const std::string script = e2e::Python() +
                               " writer.py GAME/SLSMF.DAT > written & "
                               "while [ $(stat -c %s GAME/SLSMF.DAT) -lt " +
                               std::to_string(expectedSize + 186 * 100) + " ]; do sleep 0.005; done; " +
                               "timeout -k 5 60 env " +
                               e2e::SlvictorCommand({"/DP:GAME", "/ASCII", "/ENDBYDATE:12/25/2026", "/SENDMSG"}) +
                               " > run.out 2>&1; echo $? > run.rc; : > stop; wait";
    auto r = e2e::RunShell(box, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(testsupport::ReadFile(box / "run.rc"), "1\n") << testsupport::ReadFile(box / "run.out");
    const unsigned written = static_cast<unsigned>(std::stoul(testsupport::ReadFile(box / "written")));

    const std::string file = testsupport::ReadFile(box / "GAME/SLSMF.DAT");
    ASSERT_EQ(file.size() % 186, 0u);
    totalWritten += written;
    expectedSize += (written + 4 * active) * 186;
    EXPECT_EQ(file.size(), expectedSize);
    unsigned ours = 0, theirs = 0, switches = 0;
    char last = 0;
    for (std::size_t at = 0; at < file.size(); at += 186) {
      const std::string record = file.substr(at, 186);
      if (record == std::string(186, 'W')) {
        ++theirs;
        switches += last == 'P';
        last = 'W';
        continue;
      }
      const bool gameOverLine = record[0] == 79 && record.compare(1, 2, "~c") == 0 &&
                                (WordAt(record, 163) == 0xFFFD || WordAt(record, 163) == 0) &&
                                WordAt(record, 161) >= 1 && WordAt(record, 161) <= 300;
      ASSERT_TRUE(gameOverLine) << "record " << at / 186 << " is neither writer's";
      ++ours;
      switches += last == 'W';
      last = 'P';
    }
    EXPECT_EQ(ours, 4 * active * static_cast<unsigned>(round));
    EXPECT_EQ(theirs, totalWritten);
    if (switches > 2u * static_cast<unsigned>(round)) interleaved = true;
  }
  // Otherwise the writers never met and nothing was shown.
  EXPECT_TRUE(interleaved);
}

}  // namespace
