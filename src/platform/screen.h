// The 80 x 25 PC text screen: a character and an attribute per cell, a text
// window, a cursor relative to the window, and the current attribute.
// The model is drawn on a real terminal when standard output is one that
// can show it, or written as a plain UTF-8 transcript (one line per line
// end) when it is not.
#pragma once
#include <cstdint>

namespace platform {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

enum class ScreenOutput { None, Terminal, Transcript };

struct ScreenCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
};

// Picks the output from standard output: the screen on a terminal of at
// least 80 x 25 whose TERM is set and not "dumb", else the transcript;
// tests pick None.
void ScreenStartUp();
// True when standard output is a terminal (whichever output was picked).
bool OutputIsTerminal();
void ScreenStartUpWith(ScreenOutput output);
// Resets the terminal's own attributes and leaves its cursor where the
// model's cursor stands; flushes a transcript's unfinished line.
void ScreenShutDown();
void ScreenFlush();
// The output ScreenStartUp picked.
ScreenOutput CurrentScreenOutput();
// While on, the lines of a transcript go to standard error instead of
// standard output (the error reports), each written whole at its line end
// so that both streams sent to one file keep their order. A terminal shows
// them on the screen among the other lines.
void ScreenErrorLines(bool on);

void ClearWindow();
void ClearToEndOfLine();
void GotoXY(int column, int row);  // relative to the window; outside: ignored
int WhereX();
int WhereY();
// Cursor to 1,1. Needs 1 <= left <= right <= 81, 1 <= top <= bottom <= 25
// (else ignored); a right edge of 81 reaches past the screen, so column 80
// is written without wrapping.
void SetWindow(int left, int top, int right, int bottom);
void GetWindow(int& left, int& top, int& right, int& bottom);
void LowVideo();
void HighVideo();
void TextColor(int color);       // above 15: low four bits plus blink
void TextBackground(int color);  // low three bits
void SetTextAttr(std::uint8_t attr);
std::uint8_t TextAttr();
// Writes one character (CR, LF, BS and BEL are controls), wrapping at the
// window's right edge and scrolling the window at its bottom.
void PutChar(std::uint8_t ch);
// Writes one character (no controls) at the cursor and moves right, but
// never past the window's right edge: no wrap, no scroll. The ANSI
// interpreter writes the screen's last cell with it.
void PutCharNoScroll(std::uint8_t ch);

// Read-only view of the model, for tests.
ScreenCell CellAt(int column, int row);  // whole-screen coordinates from 1

// Code page 437 glyph of a byte as UTF-8. 1 to 31 give the control
// character itself (the screen never shows them as glyphs), 0 gives "".
const char* Cp437ToUtf8(std::uint8_t ch);

}  // namespace platform
