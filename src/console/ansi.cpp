#include "console/ansi.h"

#include <algorithm>

#include "platform/screen.h"

namespace console {

AnsiState AnsiInterpreter;

const std::string SeparatorLine = [] {
  std::string line;
  for (int k = 0; k < 79; ++k) line += (k % 2 == 0) ? '-' : '=';
  return line;
}();

namespace {

constexpr char Esc = 27;
constexpr std::size_t MaxParams = 255;
// The cursor limits of the sequences are those of the whole screen,
// whatever the window.
constexpr int LastColumn = 80;
constexpr int LastRow = 25;

void EndSequence() {
  AnsiInterpreter.escState = 0;
  AnsiInterpreter.escParams.clear();
}

// Values are 16-bit; longer digit runs stay at the largest value.
int NumberOf(const std::string& digits) {
  int value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') continue;
    value = std::min(value * 10 + (ch - '0'), 65535);
  }
  return value;
}

int TakeParameter() {
  const std::size_t semicolon = AnsiInterpreter.escParams.find(';');
  if (semicolon == std::string::npos) {
    const int value = NumberOf(AnsiInterpreter.escParams);
    AnsiInterpreter.escParams.clear();
    return value;
  }
  const int value = NumberOf(AnsiInterpreter.escParams.substr(0, semicolon));
  AnsiInterpreter.escParams.erase(0, semicolon + 1);
  return value;
}

int TakeCount() {
  const int n = TakeParameter();
  return n == 0 ? 1 : n;
}

void SelectRendition() {
  // No parameter is one 0. (Appended: GCC 12 takes the inlined copy of an
  // assignment of the literal for an overlapping one, a false -Wrestrict
  // warning, https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105329.)
  if (AnsiInterpreter.escParams.empty()) AnsiInterpreter.escParams.push_back('0');
  while (!AnsiInterpreter.escParams.empty()) {
    const int value = TakeParameter();
    std::uint8_t attr = platform::TextAttr();
    if (value == 0) {
      attr = 7;
    } else if (value == 1) {
      attr |= 0x08;
    } else if (value == 5) {
      attr |= 0x80;
    } else if (value == 7) {
      attr &= static_cast<std::uint8_t>(~0x08u);
      attr = static_cast<std::uint8_t>((attr & 0x80) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
    } else if (value >= 30 && value <= 37) {
      attr = static_cast<std::uint8_t>((attr & ~0x07) | AnsiColourOrder[static_cast<std::size_t>(value - 30)]);
    } else if (value >= 40 && value <= 47) {
      attr = static_cast<std::uint8_t>((attr & ~0x70) | (AnsiColourOrder[static_cast<std::size_t>(value - 40)] << 4));
    } else {
      continue;
    }
    platform::SetTextAttr(attr);
  }
}

void FinalCharacter(char ch) {
  const int column = platform::WhereX();
  const int row = platform::WhereY();
  switch (ch) {
    case 'H':
    case 'f': {
      const int newRow = std::min(TakeCount(), LastRow);
      const int newColumn = std::min(TakeCount(), LastColumn);
      platform::GotoXY(newColumn, newRow);
      break;
    }
    case 'A': platform::GotoXY(column, std::max(row - TakeCount(), 1)); break;
    case 'B': platform::GotoXY(column, std::min(row + TakeCount(), LastRow)); break;
    case 'C': platform::GotoXY(std::min(column + TakeCount(), LastColumn), row); break;
    case 'D': platform::GotoXY(std::max(column - TakeCount(), 1), row); break;
    case 'J': platform::ClearWindow(); break;
    case 'K': platform::ClearToEndOfLine(); break;
    case 's':
      AnsiInterpreter.savedColumn = static_cast<std::uint8_t>(column);
      AnsiInterpreter.savedRow = static_cast<std::uint8_t>(row);
      break;
    case 'u': platform::GotoXY(AnsiInterpreter.savedColumn, AnsiInterpreter.savedRow); break;
    case 'm': SelectRendition(); break;
    default: break;
  }
}

bool IsFinalCharacter(char ch) {
  switch (ch) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'f':
    case 'J':
    case 'K':
    case 'm':
    case 's':
    case 'u': return true;
    default: return false;
  }
}

bool IsControl(std::uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

void ShowCharacter(std::uint8_t ch) {
  // The last cell of the screen is written without the wrap that would
  // scroll the whole screen up.
  if (!IsControl(ch) && platform::WhereX() == LastColumn && platform::WhereY() == LastRow) {
    platform::PutCharNoScroll(ch);
    return;
  }
  platform::PutChar(ch);
}

}  // namespace

void AnsiStartUp() { AnsiInterpreter = AnsiState{}; }

void AnsiPutChar(char ch) {
  switch (AnsiInterpreter.escState) {
    case 0:
      if (ch == Esc) {
        AnsiInterpreter.escState = 1;
      } else if (ch == '\t') {
        platform::GotoXY((platform::WhereX() / 8 + 1) * 8, platform::WhereY());
      } else if (ch == '\f') {
        platform::ClearWindow();
      } else {
        ShowCharacter(static_cast<std::uint8_t>(ch));
      }
      break;
    case 1:
      if (ch == '[') {
        AnsiInterpreter.escState = 2;
        AnsiInterpreter.escParams.clear();
      } else {
        AnsiInterpreter.escState = 0;
      }
      break;
    default:
      if ((ch >= '0' && ch <= '9') || ch == ';') {
        if (AnsiInterpreter.escParams.size() < MaxParams) AnsiInterpreter.escParams += ch;
      } else {
        if (IsFinalCharacter(ch)) FinalCharacter(ch);
        EndSequence();
      }
      break;
  }
}

void AnsiWrite(const std::string& text) {
  for (char ch : text) AnsiPutChar(ch);
}

void AnsiWriteLn(const std::string& text) {
  AnsiWrite(text);
  AnsiWrite("\r\n");
}

void StatusLine(const std::string& text) { AnsiWriteLn(text); }

std::string AnsiColourText(int foreground, int background) {
  // Indexes outside the ranges fold into them.
  foreground &= 31;
  background &= 7;
  std::string text = "\x1B[0;";
  if ((foreground & 8) != 0) text += "1;";
  if ((foreground & BlinkOffset) != 0) text += "5;";
  text += '3';
  text += static_cast<char>('0' + AnsiColourOrder[static_cast<std::size_t>(foreground & 7)]);
  text += ";4";
  text += static_cast<char>('0' + AnsiColourOrder[static_cast<std::size_t>(background)]);
  text += 'm';
  return text;
}

std::string AnsiGreen() { return AnsiColourText(2, 0); }
std::string AnsiLightBlue() { return AnsiColourText(9, 0); }
std::string AnsiLightGreen() { return AnsiColourText(10, 0); }
std::string AnsiLightRed() { return AnsiColourText(12, 0); }
std::string AnsiYellow() { return AnsiColourText(14, 0); }
std::string AnsiWhite() { return AnsiColourText(15, 0); }

}  // namespace console
