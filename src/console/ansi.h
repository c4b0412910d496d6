// The program's own ANSI interpreter over the text screen, the colour
// escape texts, and StatusLine, the one way to print a progress line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace console {

struct AnsiState {
  std::uint8_t escState = 0;
  std::string escParams;
  std::uint8_t savedColumn = 0, savedRow = 0;
};
extern AnsiState AnsiInterpreter;
void AnsiStartUp();  // empty interpreter state

// ANSI's colour order (30 to 37, 40 to 47) of the PC colours 0 to 7 (black,
// blue, green, cyan, red, magenta, brown, light gray), which is also the PC
// colour of each ANSI colour: the order exchanges blue with red and cyan
// with brown.
constexpr std::array<std::uint8_t, 8> AnsiColourOrder = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int BlinkOffset = 16;
extern const std::string SeparatorLine;

void AnsiPutChar(char ch);
void AnsiWrite(const std::string& text);
void AnsiWriteLn(const std::string& text);
void StatusLine(const std::string& text);

// The escape text of a PC foreground (0-15, plus BlinkOffset to blink)
// and background (0-7); other values fold into those.
std::string AnsiColourText(int foreground, int background);
constexpr const char* AnsiClearScreenCode = "\x1B[2J";
// VT terminals clear without moving the cursor; ANSI.SYS homes it anyway.
constexpr const char* AnsiHomeCode = "\x1B[H";
std::string AnsiGreen();
std::string AnsiLightBlue();
std::string AnsiLightGreen();
std::string AnsiLightRed();
std::string AnsiYellow();
std::string AnsiWhite();

// "»", character 175 of code page 437.
constexpr char Chevron = '\xAF';

}  // namespace console
