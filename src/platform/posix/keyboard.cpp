#include "platform/keyboard.h"

#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"
#include "platform/screen.h"

namespace platform {

namespace {

constexpr std::uint8_t ScanUp = 72, ScanDown = 80, ScanRight = 77, ScanLeft = 75, ScanF1 = 59;
// How long the bytes of one escape sequence may lag behind its ESC.
constexpr int EscapeFollowMs = 50;

struct TerminalState {
  bool raw = false;
  termios saved{};
  struct sigaction oldTerminate {};
  struct sigaction oldHangUp {};
};
TerminalState terminal;

// A program killed while it waits for a key (kill, a dropped connection)
// would leave its terminal without echo: put the terminal back, then die
// of the same signal, so that whoever waits for it sees how it ended.
extern "C" void RestoreTerminalAndDie(int number) {
  sys.tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
  static const char reset[] = "\x1b[0m";
  [[maybe_unused]] ssize_t n = sys.write(STDOUT_FILENO, reset, sizeof reset - 1);
  struct sigaction fatal {};
  fatal.sa_handler = SIG_DFL;
  sigemptyset(&fatal.sa_mask);
  sys.sigaction(number, &fatal, nullptr);
  sys.kill(sys.getpid(), number);  // delivered when the handler returns
}

// Only where the signal would kill: an ignored hang-up (nohup) stays ignored.
void CatchFatalSignal(int signal, struct sigaction& old) {
  struct sigaction restore {};
  restore.sa_handler = RestoreTerminalAndDie;
  sigemptyset(&restore.sa_mask);
  if (sys.sigaction(signal, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_DFL) sys.sigaction(signal, &restore, nullptr);
}

void ReleaseFatalSignal(int signal, const struct sigaction& old) { sys.sigaction(signal, &old, nullptr); }

// Waits up to timeoutMs (-1: for ever) for a byte of standard input.
// False on timeout; true with ok false when input ended or failed.
bool ReadByte(int timeoutMs, std::uint8_t& byte, bool& ok) {
  ok = false;
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  int ready = RetryOnInterrupt([&] { return sys.poll(&fd, 1, timeoutMs); });
  if (ready == 0) return false;
  if (ready < 0) return true;
  ssize_t n = RetryOnInterrupt([&] { return sys.read(STDIN_FILENO, &byte, 1); });
  ok = n == 1;
  return true;
}

// The rest of an escape sequence after ESC, as a PC key; unknown
// sequences are swallowed and give Escape.
void ReadEscapeSequence(std::uint8_t& ascii, std::uint8_t& scan) {
  ascii = 27;
  scan = 0;
  std::uint8_t b = 0;
  bool ok = false;
  if (!ReadByte(EscapeFollowMs, b, ok) || !ok) return;
  if (b != '[' && b != 'O') return;  // Alt and a key: Escape, the key is swallowed
  const bool ss3 = b == 'O';
  std::uint8_t params[8];
  int count = 0;
  for (;;) {
    if (!ReadByte(EscapeFollowMs, b, ok) || !ok) return;
    if (b >= 0x40 && b <= 0x7E) break;  // final byte
    if (count < static_cast<int>(sizeof params)) params[count++] = b;
  }
  auto extended = [&](std::uint8_t code) {
    ascii = 0;
    scan = code;
  };
  if (count == 0 || (count == 1 && params[0] == '1')) {  // ESC [ 1 A from some terminals
    switch (b) {
      case 'A': return extended(ScanUp);
      case 'B': return extended(ScanDown);
      case 'C': return extended(ScanRight);
      case 'D': return extended(ScanLeft);
      case 'P':
        if (ss3 || count == 1) return extended(ScanF1);
        return;
      default: return;
    }
  }
  if (!ss3 && b == '~' && count == 2 && params[0] == '1' && params[1] == '1') extended(ScanF1);
}

}  // namespace

bool KeyboardIsTerminal() { return sys.isatty(STDIN_FILENO) == 1; }

void KeyboardRawMode(bool on) {
  if (on) {
    if (terminal.raw || !KeyboardIsTerminal()) return;
    if (sys.tcgetattr(STDIN_FILENO, &terminal.saved) != 0) return;
    termios raw = terminal.saved;
    // Signals stay on: the break handling ignores them on its own.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));  // Enter reads as 13
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    CatchFatalSignal(SIGTERM, terminal.oldTerminate);
    CatchFatalSignal(SIGHUP, terminal.oldHangUp);
    if (RetryOnInterrupt([&] { return sys.tcsetattr(STDIN_FILENO, TCSANOW, &raw); }) == 0) {
      terminal.raw = true;
    } else {
      ReleaseFatalSignal(SIGTERM, terminal.oldTerminate);
      ReleaseFatalSignal(SIGHUP, terminal.oldHangUp);
    }
  } else {
    if (!terminal.raw) return;
    RetryOnInterrupt([&] { return sys.tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved); });
    ReleaseFatalSignal(SIGTERM, terminal.oldTerminate);
    ReleaseFatalSignal(SIGHUP, terminal.oldHangUp);
    terminal.raw = false;
  }
}

bool KeyboardHasKey() {
  ScreenFlush();
  // Without a terminal nobody can press a key; a waiting batch job goes on.
  if (!KeyboardIsTerminal()) return true;
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  int ready = RetryOnInterrupt([&] { return sys.poll(&fd, 1, 0); });
  return ready != 0;  // an error counts as waiting, so that the read reports it
}

void KeyboardReadKey(std::uint8_t& ascii, std::uint8_t& scan) {
  ScreenFlush();
  ascii = 13;
  scan = 0;
  if (!KeyboardIsTerminal()) return;
  std::uint8_t b = 0;
  bool ok = false;
  ReadByte(-1, b, ok);
  if (!ok) return;  // input closed: Enter, so no wait hangs
  if (b == 27) return ReadEscapeSequence(ascii, scan);
  ascii = b;
}

void SleepMilliseconds(int ms) {
  if (ms <= 0) return;
  timespec rest{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (sys.nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
