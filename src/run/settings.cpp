#include "run/settings.h"

#include <algorithm>
#include <vector>

#include "console/end.h"
#include "console/report.h"
#include "platform/files.h"
#include "run/run.h"
#include "util/text.h"

namespace run {

namespace {

constexpr std::size_t ParamTextLength = 40;
constexpr std::size_t ParamFileNameLength = 79;
constexpr std::size_t ParamLineLength = 255;

}  // namespace

bulletins::BulletinNames BulletinNamesOf(const RunSettings& settings) {
  return {settings.bulletinDir, settings.baseNames};
}

std::vector<std::string> CommandLineOf(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.emplace_back(argv[k] ? argv[k] : "");
  return arguments;
}

console::InputSwitches InputSwitchesOf(const std::vector<std::string>& arguments) {
  console::InputSwitches switches;
  for (const std::string& argument : arguments) {
    const std::string word = util::CountryUpperText(argument);
    if (word.empty() || (word[0] != '-' && word[0] != '/')) continue;
    const std::string name = word.substr(1);
    if (name == "K") switches.enhancedKeyboard = false;
    if (name == "NOIDLE") switches.idleAllowed = false;
  }
  return switches;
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
  row.typed = text;
  row.cut = row.name.size() > ParamTextLength || row.value.size() > ParamTextLength;
  if (row.name.size() > ParamTextLength) row.name.resize(ParamTextLength);
  if (row.value.size() > ParamTextLength) row.value.resize(ParamTextLength);
  if (row.typedValue.size() > ParamTextLength) row.typedValue.resize(ParamTextLength);
  if (!row.name.empty() && (row.name[0] == '-' || row.name[0] == '/')) row.name.erase(0, 1);
  return row;
}

std::string OptionOfLine(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '#' || line[first] == ';') return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

namespace {

// The rows of the parameter file the first argument with an "@" names;
// false when none does.
bool LoadParamFile(const std::vector<std::string>& arguments, ParamTable& params) {
  const auto named = std::find_if(arguments.begin(), arguments.end(),
                                  [](const std::string& a) { return a.find('@') != std::string::npos; });
  if (named == arguments.end()) return false;

  const std::string& argument = *named;
  std::string fileName = argument.substr(argument.find('@') + 1);
  if (fileName.size() > ParamFileNameLength) {
    fileName.resize(ParamFileNameLength);
    params.source.fileNameCut = fileName;
  }
  // An "@" inside a value (/BLTDIR:bbs@node1) names a parameter file too.
  if (argument[0] != '@') params.source.fileArgument = argument;
  params.source.fileName = fileName;

  platform::TextIn in;
  if (fileName.empty() || platform::OpenTextIn(fileName, in) != 0) {
    if (!params.source.fileArgument.empty())
      console::DirectErrorLine("The argument " + argument + " holds an \"@\", so it names a parameter file.");
    console::DirectErrorLine("Error opening parameter file: " + fileName + ".");
    console::EndProgram(ExitUsage);
  }
  std::string line;
  int row = 0;
  for (int lineNumber = 1; platform::ReadTextLine(in, line, ParamLineLength); ++lineNumber) {
    // The byte-order mark a Windows editor puts before UTF-8 text is no
    // part of the first option.
    if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const std::string option = OptionOfLine(line);
    if (option.empty()) continue;
    if (row == ParamRows) {
      // Rows beyond the table could never be found: the rest is not read.
      params.source.firstDroppedRow = lineNumber;
      break;
    }
    params.rows[static_cast<std::size_t>(row++)] = SplitParam(option);
  }
  platform::CloseTextIn(in);
  return true;
}

}  // namespace

ParamTable LoadParams(const std::vector<std::string>& arguments) {
  ParamTable params;
  params.source.argumentCount = static_cast<int>(arguments.size());
  if (LoadParamFile(arguments, params)) return params;
  // Arguments beyond the 20th have no row and are not looked at.
  for (std::size_t k = 0; k < arguments.size() && k < params.rows.size(); ++k)
    params.rows[k] = SplitParam(arguments[k]);
  if (arguments.size() > params.rows.size()) params.source.firstDroppedRow = ParamRows + 1;
  return params;
}

int ParamIndex(const ParamTable& params, const std::string& name) {
  const std::string wanted = UpperText(name);
  for (std::size_t k = 0; k < params.rows.size(); ++k)
    if (params.rows[k].name == wanted) return static_cast<int>(k) + 1;
  return 0;
}

bool ParamExists(const ParamTable& params, const std::string& name) { return ParamIndex(params, name) != 0; }

std::string ParamValue(const ParamTable& params, const std::string& name) {
  const int k = ParamIndex(params, name);
  return k == 0 ? std::string() : params.rows[static_cast<std::size_t>(k - 1)].value;
}

std::string ParamTypedValue(const ParamTable& params, const std::string& name) {
  const int k = ParamIndex(params, name);
  return k == 0 ? std::string() : params.rows[static_cast<std::size_t>(k - 1)].typedValue;
}

std::int32_t ParamNumber(const ParamTable& params, const std::string& name) {
  std::int32_t number = 0;
  return ReadParamNumber(ParamValue(params, name), number) ? number : 0;
}

bool ReadParamNumber(const std::string& text, std::int32_t& number) {
  number = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;

  // A hex number is a 32-bit pattern; a decimal one must fit the range.
  const bool hex = text[i] == '$';
  if (hex) ++i;
  std::uint64_t magnitude = 0;
  if (!util::ParseDigits(std::string_view(text).substr(i), hex ? 16 : 10, hex ? 0xFFFFFFFFull : 2147483648ull,
                         magnitude))
    return false;
  if (hex) {
    std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
    if (negative) pattern = 0u - pattern;
    number = static_cast<std::int32_t>(pattern);
    return true;
  }
  if (!negative && magnitude > 2147483647ull) return false;
  number = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace run
