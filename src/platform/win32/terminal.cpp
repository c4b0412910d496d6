// Standard output and error, and the console behind them.
#include "platform/backend.h"
#include "platform/screen.h"
#include "platform/win32/internal.h"

namespace platform {

namespace {

// Standard output and error, once their reader has gone (a pipe into a
// program that stopped reading): the run goes on without them.
bool readerGone[2] = {};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

const char* const backend::TranscriptLineEnd = "\r\n";

void backend::WriteStream(Stream stream, std::string_view text) {
  const HANDLE handle = ::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  bool& gone = readerGone[stream == Stream::Output ? 0 : 1];
  if (gone || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const char* data = text.data();
  std::size_t count = text.size();
  while (count > 0) {
    DWORD n = 0;
    if (!::WriteFile(handle, data, static_cast<DWORD>(count), &n, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) gone = true;
      return;  // nowhere left to report it
    }
    if (n == 0) return;
    data += n;
    count -= n;
  }
}

bool OutputIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }

// The screen is drawn only on a console that takes the cursor and colour
// codes (VT processing, which the console turns on here where it has it)
// and shows 80 x 25 cells; its glyphs go as UTF-8, so code page 437 shows
// right whatever the console's own code page. Any other output gets the
// transcript.
bool backend::TerminalShowsScreen(bool& larger) {
  larger = false;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!IsConsole(out) || !::GetConsoleMode(out, &mode)) return false;
  if (!::SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  ::SetConsoleOutputCP(CP_UTF8);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info)) return true;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  larger = columns > ScreenColumns || rows > ScreenRows;
  return columns >= ScreenColumns && rows >= ScreenRows;
}

}  // namespace platform
