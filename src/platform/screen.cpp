// The screen model and how it is drawn; the backend writes the streams and
// knows the terminal.
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/backend.h"

namespace platform {

namespace {

// Code page 437, characters 128 to 255.
constexpr std::array<char16_t, 128> HighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

using Utf8Glyph = std::array<char, 4>;  // up to three bytes and a NUL

constexpr Utf8Glyph EncodeUtf8(char16_t cp) {
  Utf8Glyph g{};
  if (cp < 0x80) {
    g[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    g[0] = static_cast<char>(0xC0 | (cp >> 6));
    g[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    g[0] = static_cast<char>(0xE0 | (cp >> 12));
    g[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    g[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> MakeGlyphTable() {
  std::array<Utf8Glyph, 256> table{};
  for (std::size_t i = 0; i < 128; ++i) table[i] = EncodeUtf8(static_cast<char16_t>(i));
  table[127] = EncodeUtf8(0x2302);  // house
  for (std::size_t i = 0; i < 128; ++i) table[128 + i] = EncodeUtf8(HighGlyphs[i]);
  return table;
}

constexpr std::array<Utf8Glyph, 256> Glyphs = MakeGlyphTable();

// PC colour order to ANSI colour order (and back: the map is its own inverse).
constexpr std::array<char, 8> AnsiColorDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

using CellGrid = std::array<std::array<ScreenCell, ScreenColumns>, ScreenRows>;

struct ScreenState {
  ScreenOutput output = ScreenOutput::None;
  CellGrid cells{};
  int left = 1, top = 1, right = ScreenColumns, bottom = ScreenRows;
  int x = 1, y = 1;  // relative to the window
  std::uint8_t attr = 7;
  // Terminal: what the terminal shows, so a flush sends only changes.
  CellGrid shown{};
  std::array<std::array<bool, ScreenColumns>, ScreenRows> known{};
  int shownX = 0, shownY = 0;  // terminal cursor after the last flush, 0: unknown
  std::string pendingOut;      // bells and the like, sent with the next flush
  // Transcript: the line being built, and where its lines go.
  std::string line;
  backend::Stream transcript = backend::Stream::Output;
};

ScreenState screen;

int WindowWidth() { return screen.right - screen.left + 1; }
int WindowHeight() { return screen.bottom - screen.top + 1; }

void WriteOut(const std::string& text) { backend::WriteStream(backend::Stream::Output, text); }

// Cell (column, row) of a grid, both counted from 1 and on the screen.
template <typename Grid>
auto& At(Grid& grid, int column, int row) {
  return grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void StoreCell(int column, int row, std::uint8_t ch) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  At(screen.cells, column, row) = ScreenCell{ch, screen.attr};
}

void BlankCells(int row, int fromColumn, int toColumn) {
  if (row < 1 || row > ScreenRows) return;
  for (int c = fromColumn; c <= toColumn && c <= ScreenColumns; ++c) {
    At(screen.cells, c, row) = ScreenCell{' ', screen.attr};
  }
}

void ScrollWindowUp() {
  const int lastColumn = std::min(screen.right, ScreenColumns);
  for (int row = screen.top; row < screen.bottom; ++row) {
    for (int c = screen.left; c <= lastColumn; ++c) {
      At(screen.cells, c, row) = At(screen.cells, c, row + 1);
    }
  }
  BlankCells(screen.bottom, screen.left, lastColumn);
}

void LineFeed() {
  if (++screen.y > WindowHeight()) {
    screen.y = WindowHeight();
    ScrollWindowUp();
  }
}

void TranscriptChar(std::uint8_t ch) {
  if (ch >= 32) screen.line += Glyphs[ch].data();
}

void TranscriptLineEnd() {
  screen.line += backend::TranscriptLineEnd;
  backend::WriteStream(screen.transcript, screen.line);
  screen.line.clear();
}

void AppendSgr(std::string& out, std::uint8_t attr) {
  out += "\x1b[0";
  if (attr & 0x08) out += ";1";
  if (attr & 0x80) out += ";5";
  out += ";3";
  out += AnsiColorDigit[attr & 7];
  out += ";4";
  out += AnsiColorDigit[(attr >> 4) & 7];
  out += 'm';
}

void AppendCursorPosition(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void DrawChanges() {
  std::string& out = screen.pendingOut;
  int nextColumn = 0, nextRow = 0;  // where the terminal cursor stands after the last glyph
  int sgr = -1;
  bool drew = false;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const ScreenCell cell = At(screen.cells, column, row);
      const ScreenCell old = At(screen.shown, column, row);
      if (At(screen.known, column, row) && old.ch == cell.ch && old.attr == cell.attr) continue;
      if (row != nextRow || column != nextColumn) AppendCursorPosition(out, column, row);
      if (cell.attr != sgr) {
        AppendSgr(out, cell.attr);
        sgr = cell.attr;
      }
      out += cell.ch < 32 ? " " : Glyphs[cell.ch].data();
      At(screen.shown, column, row) = cell;
      At(screen.known, column, row) = true;
      drew = true;
      nextRow = row;
      nextColumn = column + 1;  // after column 80 the terminal may wrap: position anew
    }
  }
  const int cursorColumn = std::min(screen.left + screen.x - 1, ScreenColumns);
  const int cursorRow = std::min(screen.top + screen.y - 1, ScreenRows);
  if (drew || cursorColumn != screen.shownX || cursorRow != screen.shownY) {
    AppendCursorPosition(out, cursorColumn, cursorRow);
    screen.shownX = cursorColumn;
    screen.shownY = cursorRow;
  }
}

void ResetModel(ScreenOutput output) {
  screen = ScreenState{};
  screen.output = output;
  for (auto& row : screen.cells) row.fill(ScreenCell{});
}

}  // namespace

const char* Cp437ToUtf8(std::uint8_t ch) { return Glyphs[ch].data(); }

void ScreenStartUp() {
  bool larger = false;
  const bool screenShown = backend::TerminalShowsScreen(larger);
  ScreenStartUpWith(screenShown ? ScreenOutput::Terminal : ScreenOutput::Transcript);
  // The model covers the terminal's first 80 x 25 cells: what a larger one
  // showed before would stay beside and below it.
  if (screenShown && larger) screen.pendingOut += "\x1b[H\x1b[2J";
}

void ScreenStartUpWith(ScreenOutput output) { ResetModel(output); }

ScreenOutput CurrentScreenOutput() { return screen.output; }

void ScreenErrorLines(bool on) { screen.transcript = on ? backend::Stream::Error : backend::Stream::Output; }

void ScreenFlush() {
  if (screen.output != ScreenOutput::Terminal) return;
  DrawChanges();
  if (!screen.pendingOut.empty()) {
    WriteOut(screen.pendingOut);
    screen.pendingOut.clear();
  }
}

void ScreenShutDown() {
  switch (screen.output) {
    case ScreenOutput::Terminal:
      DrawChanges();
      screen.pendingOut += "\x1b[0m";
      WriteOut(screen.pendingOut);
      screen.pendingOut.clear();
      break;
    case ScreenOutput::Transcript:
      if (!screen.line.empty()) TranscriptLineEnd();
      break;
    case ScreenOutput::None: break;
  }
}

void ClearWindow() {
  for (int row = screen.top; row <= screen.bottom; ++row) BlankCells(row, screen.left, screen.right);
  screen.x = 1;
  screen.y = 1;
}

void ClearToEndOfLine() { BlankCells(screen.top + screen.y - 1, screen.left + screen.x - 1, screen.right); }

void GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > WindowWidth() || row > WindowHeight()) return;
  screen.x = column;
  screen.y = row;
}

int WhereX() { return screen.x; }
int WhereY() { return screen.y; }

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || left > right || top > bottom || right > ScreenColumns + 1 || bottom > ScreenRows) {
    return;
  }
  screen.left = left;
  screen.top = top;
  screen.right = right;
  screen.bottom = bottom;
  screen.x = 1;
  screen.y = 1;
}

void GetWindow(int& left, int& top, int& right, int& bottom) {
  left = screen.left;
  top = screen.top;
  right = screen.right;
  bottom = screen.bottom;
}

void LowVideo() { screen.attr &= static_cast<std::uint8_t>(~0x08); }
void HighVideo() { screen.attr |= 0x08; }

void TextColor(int color) {
  std::uint8_t foreground = static_cast<std::uint8_t>(color & 0x0F);
  if (color > 15) foreground |= 0x80;
  screen.attr = static_cast<std::uint8_t>((screen.attr & 0x70) | foreground);
}

void TextBackground(int color) { screen.attr = static_cast<std::uint8_t>((screen.attr & 0x8F) | ((color & 7) << 4)); }

void SetTextAttr(std::uint8_t attr) { screen.attr = attr; }
std::uint8_t TextAttr() { return screen.attr; }

void PutChar(std::uint8_t ch) {
  const bool transcript = screen.output == ScreenOutput::Transcript;
  switch (ch) {
    case 7:
      if (screen.output == ScreenOutput::Terminal) {
        screen.pendingOut += '\a';
        ScreenFlush();
      }
      return;
    case 8:
      if (screen.x > 1) --screen.x;
      return;
    case 10:
      LineFeed();
      if (transcript) TranscriptLineEnd();
      if (screen.output == ScreenOutput::Terminal) ScreenFlush();
      return;
    case 13: screen.x = 1; return;
    default: break;
  }
  StoreCell(screen.left + screen.x - 1, screen.top + screen.y - 1, ch);
  if (transcript) TranscriptChar(ch);
  if (++screen.x > WindowWidth()) {
    screen.x = 1;
    LineFeed();
  }
}

void PutCharNoScroll(std::uint8_t ch) {
  StoreCell(screen.left + screen.x - 1, screen.top + screen.y - 1, ch);
  if (screen.output == ScreenOutput::Transcript) TranscriptChar(ch);
  if (screen.x < WindowWidth()) ++screen.x;
}

ScreenCell CellAt(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return ScreenCell{};
  return At(screen.cells, column, row);
}

}  // namespace platform
