// The program's own ANSI interpreter over the text screen, the colour
// escape texts, and StatusLine, the one way to print a progress line.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct AnsiState {
  std::uint8_t escState = 0;
  std::string escParams;
  std::uint8_t savedColumn = 0, savedRow = 0;
};
extern AnsiState AnsiInterpreter;
void AnsiStartUp();  // empty interpreter state

extern const std::array<const char*, 32> AnsiForeground;
extern const std::array<const char*, 8> AnsiBackground;
constexpr int BlinkOffset = 16;
extern const std::string SeparatorLine;

void AnsiPutChar(char ch);
void AnsiWrite(const std::string& text);
void AnsiWriteLn(const std::string& text);
void StatusLine(const std::string& text);

std::string AnsiColor(int foreground, int background);
constexpr const char* AnsiClearScreenCode = "\x1B[2J";
std::string AnsiClearScreen();
std::string AnsiBlue();
std::string AnsiGreen();
std::string AnsiCyan();
std::string AnsiRed();
std::string AnsiMagenta();
std::string AnsiBrown();
std::string AnsiLightGray();
std::string AnsiDarkGray();
std::string AnsiLightBlue();
std::string AnsiBlinkLightBlue();
std::string AnsiLightGreen();
std::string AnsiLightCyan();
std::string AnsiLightRed();
std::string AnsiBlinkLightRed();
std::string AnsiLightMagenta();
std::string AnsiYellow();
std::string AnsiWhite();
std::string AnsiLightCyanOnBlue();
std::string AnsiYellowOnBlue();
std::string AnsiWhiteOnBlue();
std::string AnsiBlackOnRed();
std::string AnsiBlinkLightGrayOnRed();
std::string AnsiBlueOnLightGray();
std::string AnsiRedOnLightGray();
std::string AnsiBlinkRedOnLightGray();

// "»", character 175 of code page 437.
constexpr char Chevron = '\xAF';
