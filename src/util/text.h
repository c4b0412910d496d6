// Text and number operations for fixed-width columns. Texts are code page
// 437 bytes; the blank (32) is the only blank.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

// Upper case of every character code; 128 to 255 completed at start-up.
extern std::array<std::uint8_t, 256> CountryCaseTable;
void ResetCountryCaseTable();  // the built-in code page 437 folding

std::string FillText(int count, char ch);
std::string RemoveBlanks(const std::string& text);
std::string TrimRight(const std::string& text);
std::string TrimLeft(const std::string& text);
std::string PadText(const std::string& text, int width, bool padRight);
std::string CenterText(const std::string& text, int width);
std::string IntToText(std::int32_t value, int width);
std::string RealToText(double value, int width, int decimals);
std::string GroupThousands(const std::string& numberText);
// The last column of a line, padded to its width and starting at column
// start (from 1), as it fits a screen of 80 columns: padding does not push
// the line past column 79 (an ANSI-BBS terminal wraps on writing column 80,
// and the line end then leaves an empty row). Trailing padding past column
// 79 goes; the leading padding of a right-aligned column gives way only
// when it can bring the line back to column 79 whole, so a number stays at
// its column's right edge or where it was. The text itself is never cut.
std::string FitLastColumn(const std::string& padded, std::size_t start, bool padRight);
std::int32_t TextToInt(const std::string& text);
// The number that digits (base 10 or 16, no sign) spell; false for no
// digits, a character that is not one, or a value above limit.
bool ParseDigits(std::string_view digits, int base, std::uint64_t limit, std::uint64_t& value);
// A base name of bulletins, one file name in their directory: DOS's name
// characters, at most one dot and not at either end (no "..", no hidden
// file), and no device name.
bool ValidFileName(const std::string& text);
// The last component of a path (after its last "\\", "/" or ":") is a
// file name of this system or Windows: not empty, no leading or last dot,
// no control or wildcard character, and no device name.
bool ValidLastFileName(const std::string& path);
// CON, NUL, AUX, PRN, COM1-COM9, LPT1-LPT9 (and CLOCK$, CONIN$, CONOUT$), in
// any case, also with an extension: Windows opens the device for any of
// them, in any directory, and a board may move to Windows.
bool IsDeviceName(std::string_view name);
std::string CountryUpperText(const std::string& text);

}  // namespace util
