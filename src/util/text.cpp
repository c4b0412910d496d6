#include "util/text.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

namespace util {

namespace {

// Widths and counts are 16-bit and texts at most 255 characters long.
constexpr int MaxTextLength = 255;

int LimitWidth(int width) { return std::min(width, MaxTextLength); }

constexpr std::array<std::uint8_t, 256> BuiltInCaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t code = 0; code < 256; ++code) table[code] = static_cast<std::uint8_t>(code);
  for (std::size_t code = 'a'; code <= 'z'; ++code) table[code] = static_cast<std::uint8_t>(code - 'a' + 'A');
  constexpr std::uint8_t folding[][2] = {
      {129, 154}, {130, 144}, {131, 65}, {132, 142}, {133, 65},  {134, 143}, {135, 128}, {136, 69}, {137, 69},
      {138, 69},  {139, 73},  {140, 73}, {141, 73},  {145, 146}, {147, 79},  {148, 153}, {149, 79}, {150, 85},
      {151, 85},  {152, 89},  {160, 65}, {161, 73},  {162, 79},  {163, 85},  {164, 165}};
  for (const auto& pair : folding) table[pair[0]] = pair[1];
  return table;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int DigitValue(char ch, int base) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (base == 16 && ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (base == 16 && ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseDigits(std::string_view digits, int base, std::uint64_t limit, std::uint64_t& value) {
  value = 0;
  if (digits.empty()) return false;
  for (char ch : digits) {
    const int digit = DigitValue(ch, base);
    if (digit < 0) return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > limit) return false;  // checked each digit, so it cannot wrap
  }
  return true;
}

std::array<std::uint8_t, 256> CountryCaseTable = BuiltInCaseTable();

void ResetCountryCaseTable() { CountryCaseTable = BuiltInCaseTable(); }

std::string FillText(int count, char ch) {
  if (count <= 0) return {};
  return std::string(static_cast<std::size_t>(LimitWidth(count)), ch);
}

std::string RemoveBlanks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text)
    if (ch != ' ') result += ch;
  return result;
}

std::string TrimRight(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string TrimLeft(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

std::string FitLastColumn(const std::string& padded, std::size_t start, bool padRight) {
  constexpr std::size_t LastColumn = 79;
  const std::size_t end = start + padded.size() - 1;  // the column of its last character
  if (padded.empty() || end <= LastColumn) return padded;
  const std::size_t excess = end - LastColumn;
  if (padRight) {
    const std::size_t text = padded.find_last_not_of(' ') + 1;  // npos + 1: all blanks
    return padded.substr(0, std::max(text, padded.size() - std::min(excess, padded.size())));
  }
  const std::size_t blanks = std::min(padded.find_first_not_of(' '), padded.size());
  return blanks >= excess ? padded.substr(excess) : padded;
}

std::string PadText(const std::string& text, int width, bool padRight) {
  const int wanted = LimitWidth(width);
  if (static_cast<long long>(text.size()) >= wanted) return text;
  const std::string blanks(static_cast<std::size_t>(wanted) - text.size(), ' ');
  return padRight ? text + blanks : blanks + text;
}

std::string CenterText(const std::string& text, int width) {
  const int wanted = LimitWidth(width);
  if (static_cast<long long>(text.size()) >= wanted) return text;
  const int surplus = wanted - static_cast<int>(text.size());
  return PadText(PadText(text, wanted - surplus / 2, true), wanted, false);
}

std::string IntToText(std::int32_t value, int width) { return PadText(std::to_string(value), width, false); }

std::string RealToText(double value, int width, int decimals) {
  const int places = std::clamp(decimals, 0, 18);
  if (value == 0) value = 0;  // no "-0"
  const int length = std::snprintf(nullptr, 0, "%.*f", places, value);
  if (length <= 0) return PadText("", width, false);
  std::string digits(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(digits.data(), digits.size(), "%.*f", places, value);
  digits.resize(static_cast<std::size_t>(length));
  if (digits.find_first_not_of("-0.") == std::string::npos && digits[0] == '-') digits.erase(0, 1);
  return PadText(digits, width, false);
}

std::string GroupThousands(const std::string& numberText) {
  std::string result = numberText;
  // p and the positions below count from 1, as the digits are counted.
  long long p = static_cast<long long>(result.size()) - 2;
  int inserted = 0;
  while (p > 1 && IsDigit(result[static_cast<std::size_t>(p - 2)])) {
    result.insert(static_cast<std::size_t>(p - 1), 1, ',');
    ++inserted;
    p -= 3;
  }
  for (int k = 0; k < inserted; ++k)
    if (!result.empty() && result[0] == ' ') result.erase(0, 1);
  return result;
}

std::int32_t TextToInt(const std::string& text) {
  const std::string digits = RemoveBlanks(text);
  if (digits.empty()) return 0;
  std::size_t pos = 0;
  bool negative = false;
  if (digits[pos] == '+' || digits[pos] == '-') {
    negative = digits[pos] == '-';
    ++pos;
  }
  const bool hex = pos < digits.size() && digits[pos] == '$';
  if (hex) ++pos;
  // Anything beyond 2^31 is out of range.
  std::uint64_t magnitude = 0;
  if (!ParseDigits(std::string_view(digits).substr(pos), hex ? 16 : 10, 2147483648ull, magnitude)) return 0;
  const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(value);
}

namespace {

char AsciiUpper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool SameInAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

bool IsDeviceName(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  // CLOCK$, CONIN$ and CONOUT$ are devices too, and "$" is a name character.
  for (const std::string_view device : {"CON", "NUL", "AUX", "PRN", "CLOCK$", "CONIN$", "CONOUT$"})
    if (SameInAsciiCase(base, device)) return true;
  return base.size() == 4 && (SameInAsciiCase(base.substr(0, 3), "COM") || SameInAsciiCase(base.substr(0, 3), "LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

bool ValidFileName(const std::string& text) {
  // A leading or a last dot, or two, would hide the file, name another
  // directory ("..") or lose a dot under Windows.
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  if (std::count(text.begin(), text.end(), '.') > 1) return false;
  for (char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 33 || code > 126) return false;
    if (std::string_view("\"\\*+,/:;<=>?[]^|").find(ch) != std::string_view::npos) return false;
  }
  return !IsDeviceName(text);
}

bool ValidLastFileName(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  const std::string_view name = std::string_view(path).substr(cut == std::string::npos ? 0 : cut + 1);
  if (name.empty() || name.front() == '.' || name.back() == '.' || name.back() == ' ') return false;
  for (char ch : name) {
    const auto code = static_cast<unsigned char>(ch);
    if (code < 32 || code == 127 || std::string_view("\"*<>?|").find(ch) != std::string_view::npos) return false;
  }
  return !IsDeviceName(name);
}

std::string CountryUpperText(const std::string& text) {
  std::string result = text;
  for (char& ch : result) ch = static_cast<char>(CountryCaseTable[static_cast<unsigned char>(ch)]);
  return result;
}

}  // namespace util
