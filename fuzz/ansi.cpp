// The ANSI interpreter on any bytes, split across AnsiWrite calls
// anywhere. Input: a window choice, a split seed, then the text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "platform/screen.h"
#include "support.h"

namespace {

struct Window {
  int left, top, right, bottom;
};

// The whole screen, the banner's window, the screen with its right edge
// past the last column, and small windows in the corners.
constexpr std::array<Window, 6> Windows = {{
    {1, 1, 80, 25},
    {1, 6, 80, 25},
    {1, 1, 81, 25},
    {1, 1, 80, 24},
    {70, 20, 80, 25},
    {5, 3, 5, 3},
}};

Window PickWindow(std::uint8_t choice, std::uint8_t seed) {
  if (choice % 8 < Windows.size()) return Windows[choice % 8];
  // Any rectangle, sane or not: the console ignores the ones it cannot take.
  const int left = 1 + seed % 82, top = 1 + (seed * 7) % 26;
  return {left, top, left + (choice >> 3) % 40, top + (choice >> 5)};
}

struct Snapshot {
  std::array<platform::ScreenCell, platform::ScreenColumns * platform::ScreenRows> cells;
  Window window;
  int x, y;
  std::uint8_t attr;
  console::AnsiState ansi;
};

Snapshot Take() {
  Snapshot s{};
  for (int row = 1; row <= platform::ScreenRows; ++row)
    for (int column = 1; column <= platform::ScreenColumns; ++column)
      s.cells[(row - 1) * platform::ScreenColumns + column - 1] = platform::CellAt(column, row);
  platform::GetWindow(s.window.left, s.window.top, s.window.right, s.window.bottom);
  s.x = platform::WhereX();
  s.y = platform::WhereY();
  s.attr = platform::TextAttr();
  s.ansi = console::AnsiInterpreter;
  return s;
}

bool SameCell(platform::ScreenCell a, platform::ScreenCell b) { return a.ch == b.ch && a.attr == b.attr; }

bool Same(const Snapshot& a, const Snapshot& b) {
  for (std::size_t i = 0; i < a.cells.size(); ++i)
    if (!SameCell(a.cells[i], b.cells[i])) return false;
  return a.window.left == b.window.left && a.window.top == b.window.top && a.window.right == b.window.right &&
         a.window.bottom == b.window.bottom && a.x == b.x && a.y == b.y && a.attr == b.attr &&
         a.ansi.escState == b.ansi.escState && a.ansi.escParams == b.ansi.escParams &&
         a.ansi.savedColumn == b.ansi.savedColumn && a.ansi.savedRow == b.ansi.savedRow;
}

void Start(Window w, std::uint8_t attr) {
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  console::AnsiStartUp();
  platform::SetWindow(w.left, w.top, w.right, w.bottom);
  platform::SetTextAttr(attr);
}

void CheckInvariants(const Window& w) {
  int left, top, right, bottom;
  platform::GetWindow(left, top, right, bottom);
  FUZZ_CHECK(left == w.left && top == w.top && right == w.right && bottom == w.bottom, "window unchanged");
  const int x = platform::WhereX(), y = platform::WhereY();
  FUZZ_CHECK(x >= 1 && x <= right - left + 1 && y >= 1 && y <= bottom - top + 1, "cursor inside the window",
             std::to_string(x) + "," + std::to_string(y));
  FUZZ_CHECK(console::AnsiInterpreter.escState <= 2, "escape state");
  FUZZ_CHECK(console::AnsiInterpreter.escParams.size() <= 255, "parameters bounded");
  FUZZ_CHECK(console::AnsiInterpreter.escState == 2 || console::AnsiInterpreter.escParams.empty(),
             "parameters only inside a sequence");
  for (char c : console::AnsiInterpreter.escParams)
    FUZZ_CHECK((c >= '0' && c <= '9') || c == ';', "parameter characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choice = data[0], seed = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  Start(PickWindow(choice, seed), seed);
  Window w;
  platform::GetWindow(w.left, w.top, w.right, w.bottom);
  const Snapshot before = Take();

  // Pieces of 0 to 15 characters, empty writes included.
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t at = 0; at <= text.size();) {
    state = state * 1103515245u + 12345u;
    const std::size_t length = std::min<std::size_t>((state >> 16) % 16, text.size() - at);
    console::AnsiWrite(text.substr(at, length));
    CheckInvariants(w);
    at += length;
    if (length == 0 && at == text.size()) break;
  }
  const Snapshot split = Take();

  // Nothing outside the window is ever touched.
  for (int row = 1; row <= platform::ScreenRows; ++row)
    for (int column = 1; column <= platform::ScreenColumns; ++column) {
      if (column >= w.left && column <= w.right && row >= w.top && row <= w.bottom) continue;
      const std::size_t i = static_cast<std::size_t>((row - 1) * platform::ScreenColumns + column - 1);
      FUZZ_CHECK(SameCell(before.cells[i], split.cells[i]), "cell outside the window written",
                 std::to_string(column) + "," + std::to_string(row));
    }

  // Where the text is split makes no difference.
  Start(PickWindow(choice, seed), seed);
  console::AnsiWrite(text);
  FUZZ_CHECK(Same(split, Take()), "split and whole text differ");
  return 0;
}
