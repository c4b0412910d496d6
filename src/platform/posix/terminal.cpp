// Standard output and error, and the terminal behind them.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"
#include "platform/screen.h"

namespace platform {

namespace {

// Standard output and error, once their reader has gone (a pipe into a
// program that stopped reading): the run goes on without them.
bool readerGone[2] = {};

}  // namespace

const char* const backend::TranscriptLineEnd = "\n";

void backend::WriteStream(Stream stream, std::string_view text) {
  const int fd = stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO;
  bool& gone = readerGone[stream == Stream::Output ? 0 : 1];
  if (gone) return;
  const char* data = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    ssize_t n = RetryOnInterrupt([&] { return sys.write(fd, data, count); });
    if (n < 0 && errno == EPIPE) gone = true;
    if (n <= 0) return;  // nowhere left to report it
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

bool OutputIsTerminal() { return sys.isatty(STDOUT_FILENO) == 1; }

// The screen is drawn only on a terminal that shows its 80 x 25 cells whole
// and knows cursor codes: on a smaller one lines would be cut or scroll out
// of sight, and a dumb one would print the codes. Any other gets the
// transcript, which holds no escape codes and scrolls as a terminal does.
// A terminal that reports no size is taken as large enough.
bool backend::TerminalShowsScreen(bool& larger) {
  larger = false;
  if (!OutputIsTerminal()) return false;
  winsize size{};
  const bool sizeKnown = sys.winsize(STDOUT_FILENO, &size) == 0;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (!sizeKnown || (size.ws_col == 0 && size.ws_row == 0)) return true;
  larger = size.ws_col > ScreenColumns || size.ws_row > ScreenRows;
  return size.ws_col >= ScreenColumns && size.ws_row >= ScreenRows;
}

}  // namespace platform
