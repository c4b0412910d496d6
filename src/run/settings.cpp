#include "run/settings.h"

#include <vector>

#include "console/end.h"
#include "console/report.h"
#include "platform/files.h"
#include "util/text.h"

RunSettings Settings;
std::array<ParamEntry, ParamRows> ParamTable;
int ParamArgumentCount = 0;
std::string ParamFileNameCut;

namespace {

constexpr std::size_t ParamTextLength = 40;
constexpr std::size_t ParamFileNameLength = 79;
constexpr std::size_t ParamLineLength = 255;

std::vector<std::string> commandLine;  // arguments 1 .. argc-1

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  commandLine.clear();
  for (int k = 1; k < argc; ++k) commandLine.emplace_back(argv[k] ? argv[k] : "");
}

int CommandLineCount() { return static_cast<int>(commandLine.size()); }

std::string CommandLineArgument(int k) {
  if (k < 1 || k > CommandLineCount()) return {};
  return commandLine[static_cast<std::size_t>(k - 1)];
}

std::string UpperText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

ParamEntry SplitParam(const std::string& text) {
  ParamEntry row;
  std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    row.name = UpperText(text.substr(0, colon));
    row.typedValue = text.substr(colon + 1);
    row.value = UpperText(row.typedValue);
  } else {
    row.name = UpperText(text);
  }
  row.cut = row.name.size() > ParamTextLength || row.value.size() > ParamTextLength;
  if (row.name.size() > ParamTextLength) row.name.resize(ParamTextLength);
  if (row.value.size() > ParamTextLength) row.value.resize(ParamTextLength);
  if (row.typedValue.size() > ParamTextLength) row.typedValue.resize(ParamTextLength);
  if (!row.name.empty() && (row.name[0] == '-' || row.name[0] == '/')) row.name.erase(0, 1);
  return row;
}

bool LoadParamFile() {
  int k = 1;
  while (k <= CommandLineCount() && CommandLineArgument(k).find('@') == std::string::npos) ++k;
  if (k > CommandLineCount()) return false;

  std::string argument = CommandLineArgument(k);
  std::string fileName = argument.substr(argument.find('@') + 1);
  if (fileName.size() > ParamFileNameLength) {
    fileName.resize(ParamFileNameLength);
    ParamFileNameCut = fileName;
  }

  platform::TextIn in;
  if (fileName.empty() || platform::OpenTextIn(fileName, in) != 0) {
    DirectErrorLine("Error opening parameter file: " + fileName + ".");
    EndProgram(0);
  }
  // Rows beyond the table could never be found, so the rest of the file is not read.
  std::string line;
  for (std::size_t row = 0; row < ParamTable.size() && platform::ReadTextLine(in, line, ParamLineLength); ++row) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    ParamTable[row] = SplitParam(line);
  }
  platform::CloseTextIn(in);
  return true;
}

void LoadParams() {
  ParamTable.fill(ParamEntry{});
  ParamArgumentCount = CommandLineCount();
  ParamFileNameCut.clear();
  if (LoadParamFile()) return;
  // Arguments beyond the 20th have no row and are not looked at.
  for (int k = 1; k <= CommandLineCount() && k <= ParamRows; ++k)
    ParamTable[static_cast<std::size_t>(k - 1)] = SplitParam(CommandLineArgument(k));
}

int ParamIndex(const std::string& name) {
  std::string wanted = UpperText(name);
  for (int k = 0; k < ParamRows; ++k)
    if (ParamTable[static_cast<std::size_t>(k)].name == wanted) return k + 1;
  return 0;
}

bool ParamExists(const std::string& name) { return ParamIndex(name) != 0; }

std::string ParamValue(const std::string& name) {
  int k = ParamIndex(name);
  return k == 0 ? std::string() : ParamTable[static_cast<std::size_t>(k - 1)].value;
}

std::string ParamTypedValue(const std::string& name) {
  int k = ParamIndex(name);
  return k == 0 ? std::string() : ParamTable[static_cast<std::size_t>(k - 1)].typedValue;
}

std::int32_t ParamNumber(const std::string& name) {
  std::string text = ParamValue(name);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return 0;

  // A hex number is a 32-bit pattern; a decimal one must fit the range.
  const bool hex = text[i] == '$';
  if (hex) ++i;
  std::uint64_t magnitude = 0;
  if (!ParseDigits(std::string_view(text).substr(i), hex ? 16 : 10, hex ? 0xFFFFFFFFull : 2147483648ull, magnitude))
    return 0;
  if (hex) {
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative) pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
  }
  if (!negative && magnitude > 2147483647ull) return 0;
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
}
