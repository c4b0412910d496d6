#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"
#include "platform/system.h"
#include "support/fake_exit.h"
#include "support/files.h"
#include "support/tempdir.h"

using namespace platform;

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvironmentTest : public ::testing::Test {
 protected:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t k = saved.size(); k-- > 0;) {
      const auto& [name, value] = saved[k];
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

void ExpectDosDefaults(const CountryInfo& info) {
  EXPECT_EQ(info.dateFormat, 0);
  EXPECT_EQ(info.dateSeparator, '-');
  EXPECT_EQ(info.timeSeparator, ':');
  EXPECT_EQ(info.decimalSeparator, '.');
  EXPECT_FALSE(info.hasCaseMap);
}

}  // namespace

TEST_F(EnvironmentTest, CLocalesGiveTheDosDefaults) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    Set("LC_ALL", name);
    ExpectDosDefaults(ReadCountryInfo());
  }
  Set("LC_ALL", nullptr);
  Set("LC_TIME", nullptr);
  Set("LC_NUMERIC", nullptr);
  Set("LANG", nullptr);
  ExpectDosDefaults(ReadCountryInfo());
  Set("LANG", "xx_NOWHERE.UTF-8");  // a locale the system does not have
  ExpectDosDefaults(ReadCountryInfo());
}

TEST(CountryFromFormats, ReadsOrderAndSeparators) {
  struct Case {
    const char *date, *time, *radix;
    int dateFormat;
    char dateSeparator, timeSeparator, decimalSeparator;
  } cases[] = {
      {"%m/%d/%Y", "%r", ".", 0, '/', ':', '.'},        // en_US
      {"%d.%m.%Y", "%T", ",", 1, '.', ':', ','},        // de_DE
      {"%d/%m/%y", "%H:%M:%S", ".", 1, '/', ':', '.'},  // en_GB
      {"%Y-%m-%d", "%H.%M.%S", ",", 2, '-', '.', ','},  // sv_SE, fi-style time
      {"%e-%b-%Y", "%H:%M", ".", 1, '-', ':', '.'},
      {"%D", "%R", ".", 0, '/', ':', '.'},
      {"%F", "%T", ".", 2, '-', ':', '.'},
      {"%a %d %b %Y", "%T", ".", 1, ' ', ':', '.'},  // weekday is not a field
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86", ".", 2, '-', ':', '.'},
      {"%Ey", "%X", "\xE2\x80\xA4", 0, '-', ':', '.'},  // no order: defaults
  };
  for (const auto& c : cases) {
    const CountryInfo info = CountryFromFormats(c.date, c.time, c.radix);
    EXPECT_EQ(info.dateFormat, c.dateFormat) << c.date;
    EXPECT_EQ(info.dateSeparator, c.dateSeparator) << c.date;
    EXPECT_EQ(info.timeSeparator, c.timeSeparator) << c.time;
    EXPECT_EQ(info.decimalSeparator, c.decimalSeparator) << c.radix;
  }
  ExpectDosDefaults(CountryFromFormats(nullptr, nullptr, nullptr));
}

TEST(Clock, AgreesWithTheSystemClock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Not time(): it reads a coarse clock, which may still show the last
    // second for a few milliseconds after the precise clock has moved on.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::time_t before = now.tv_sec;
    const CalendarDate date = Today();
    const TimeOfDayParts time = TimeOfDay();
    std::tm local{};
    ::localtime_r(&before, &local);
    if (local.tm_sec != time.second) {  // a second boundary passed
      ::usleep(20000);
      continue;
    }
    EXPECT_EQ(date.year, local.tm_year + 1900);
    EXPECT_EQ(date.month, local.tm_mon + 1);
    EXPECT_EQ(date.day, local.tm_mday);
    EXPECT_EQ(time.hour, local.tm_hour);
    EXPECT_EQ(time.minute, local.tm_min);
    EXPECT_GE(time.hundredths, 0);
    EXPECT_LE(time.hundredths, 99);
    return;
  }
  FAIL() << "clock kept crossing second boundaries";
}

namespace {
volatile sig_atomic_t handled = 0;
void CountSignal(int) { handled = handled + 1; }
sighandler_t CurrentHandler(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}
}  // namespace

TEST(BreakSignals, IgnoredThenRestored) {
  ::signal(SIGINT, CountSignal);
  ::signal(SIGQUIT, CountSignal);
  IgnoreBreakSignals();
  IgnoreBreakSignals();  // a second call must not save SIG_IGN as the old state
  ::raise(SIGINT);
  ::raise(SIGQUIT);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(CurrentHandler(SIGINT), SIG_IGN);
  RestoreBreakSignals();
  RestoreBreakSignals();
  EXPECT_EQ(CurrentHandler(SIGINT), CountSignal);
  EXPECT_EQ(CurrentHandler(SIGQUIT), CountSignal);
  ::raise(SIGINT);
  EXPECT_EQ(handled, 1);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
}

TEST(ProcessExit, GoesThroughTheHook) {
  try {
    ProcessExit(7);
  } catch (const ExitCalled& e) {
    EXPECT_EQ(e.code, 7);
    return;
  }
  FAIL() << "no exit";
}

namespace {
std::string errText;
}

TEST(ProcessExists, AProcessThatHasEndedIsGoneEvenUncollected) {
  EXPECT_TRUE(platform::ProcessExists(::getpid()));
  for (long nonsense : {0L, -1L}) EXPECT_TRUE(platform::ProcessExists(nonsense)) << nonsense;
  const pid_t collected = ::fork();
  if (collected == 0) ::_exit(0);
  ::waitpid(collected, nullptr, 0);
  EXPECT_FALSE(platform::ProcessExists(collected));
  // A zombie until its parent collects it, as a killed run may be for a moment.
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT);
  EXPECT_FALSE(platform::ProcessExists(zombie));
  ::waitpid(zombie, nullptr, 0);
  EXPECT_FALSE(platform::HostName().empty());
}

TEST(StandardError, WritesTheWholeTextToFd2) {
  errText.clear();
  sys.write = [](int fd, const void* b, size_t n) -> ssize_t {
    if (fd != 2) return -1;
    const size_t part = n > 3 ? 3 : n;  // short writes are continued
    errText.append(static_cast<const char*>(b), part);
    return static_cast<ssize_t>(part);
  };
  WriteStandardError("runtime error 2\r\n");
  ResetSysCalls();
  EXPECT_EQ(errText, "runtime error 2\r\n");
}

namespace {

// Standard input replaced for one test, by /dev/null or by a pseudo terminal.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { savedStdin = ::dup(STDIN_FILENO); }
  void TearDown() override {
    KeyboardRawMode(false);
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    if (master >= 0) ::close(master);
  }
  void UseDevNull() {
    int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
  void UsePseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    ::dup2(slave, STDIN_FILENO);
    ::close(slave);
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int savedStdin = -1;
  int master = -1;
};

}  // namespace

TEST_F(KeyboardTest, WithoutATerminalAKeyIsAlwaysEnter) {
  UseDevNull();
  EXPECT_FALSE(KeyboardIsTerminal());
  KeyboardRawMode(true);  // harmless
  EXPECT_TRUE(KeyboardHasKey());
  std::uint8_t ascii = 0, scan = 9;
  KeyboardReadKey(ascii, scan);
  EXPECT_EQ(ascii, 13);
  EXPECT_EQ(scan, 0);
}

TEST_F(KeyboardTest, RawModeAndKeyTranslation) {
  UsePseudoTerminal();
  ASSERT_TRUE(KeyboardIsTerminal());
  termios before{};
  ::tcgetattr(STDIN_FILENO, &before);
  KeyboardRawMode(true);
  termios raw{};
  ::tcgetattr(STDIN_FILENO, &raw);
  EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
  EXPECT_TRUE(raw.c_lflag & ISIG);

  EXPECT_FALSE(KeyboardHasKey());
  struct Case {
    std::string typed;
    std::uint8_t ascii, scan;
  } cases[] = {
      {"a", 'a', 0},
      {"\r", 13, 0},
      {"\x1b[A", 0, 72},
      {"\x1b[B", 0, 80},
      {"\x1b[C", 0, 77},
      {"\x1b[D", 0, 75},
      {"\x1bOA", 0, 72},
      {"\x1bOD", 0, 75},
      {"\x1bOP", 0, 59},
      {"\x1b[11~", 0, 59},
      {"\x1b", 27, 0},
      {"\x1b[1;5A", 27, 0},
      {"\x1b[A"
       "x",
       0, 72},
  };
  for (const auto& c : cases) {
    Type(c.typed);
    SleepMilliseconds(5);
    EXPECT_TRUE(KeyboardHasKey()) << c.typed;
    std::uint8_t ascii = 1, scan = 1;
    KeyboardReadKey(ascii, scan);
    EXPECT_EQ(ascii, c.ascii) << c.typed;
    EXPECT_EQ(scan, c.scan) << c.typed;
  }
  std::uint8_t ascii = 0, scan = 0;
  KeyboardReadKey(ascii, scan);  // the x after the last cursor key
  EXPECT_EQ(ascii, 'x');

  KeyboardRawMode(false);
  termios after{};
  ::tcgetattr(STDIN_FILENO, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(Mouse, NoDriverAnswers) {
  EXPECT_FALSE(mouse.reset());
  int buttons = 5, x = 0, y = 0;
  mouse.readState(buttons, x, y);
  EXPECT_EQ(buttons, 0);
}

// The command the old-lock report suggests removes exactly the file it names,
// whatever the name holds: the shell sees no quote, substitution or glob.
TEST(RemoveFileCommand, RemovesOnlyTheNamedFileInTheShell) {
  const testsupport::TempDir dir;
  for (const std::string name :
       {"PADLOCK.$$$", "it's here", "a'b'c", "$(touch pwned)", "`touch pwned`", "*", "x; touch pwned"}) {
    const std::string path = (dir.dir / name).string();
    testsupport::WriteFile(dir.dir / name, "node2 4242\r\n");
    testsupport::WriteFile(dir.dir / "keep", "");
    const std::string command = "cd '" + dir.dir.string() + "' && " + RemoveFileCommand(path);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_FALSE(std::filesystem::exists(dir.dir / name)) << command;
    EXPECT_TRUE(std::filesystem::exists(dir.dir / "keep")) << command;
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "pwned")) << command;
  }
}
