// The options of one run, and the table of name/value pairs they come from.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bulletins/files.h"
#include "bulletins/forms.h"
#include "console/input.h"
#include "scoring/ranktable.h"

namespace run {

// The run's options, evaluated from the option table before anything is
// read and const from then on. The layers below get from it only what they
// need, as arguments; what the run finds (whether the game is over) is its
// outcome, not a setting.
struct RunSettings {
  // From /BLTNAME, /JNLNAME, /MOVNAME and /FAMENAME, by kind (BaseNameOf).
  bulletins::BaseNames baseNames = bulletins::DefaultBaseNames();
  std::string bulletinDir;
  scoring::RankingMode rankingMode = scoring::RankingMode::byRank;
  bool runToday = false;
  bulletins::FormSet forms{};  // the bulletin forms wanted
  bool journalWanted = false;
  std::uint16_t journalLines = 32767;
  std::string endDate;
  std::int32_t endScore = 0;
  bool sendMessages = false;
  std::string dataPath;  // from /DP, for the host files
  // From /HISTORY ("" when not kept) and /JSON.
  std::string historyFile;
  bool jsonWanted = false;
};
inline const std::string& BaseNameOf(const RunSettings& settings, bulletins::BulletinKind kind) {
  return settings.baseNames[bulletins::IndexOf(kind)];
}
// The directory and base names of the run's bulletins, by kind.
bulletins::BulletinNames BulletinNamesOf(const RunSettings& settings);

struct ParamEntry {
  std::string name;
  std::string value;
  std::string typedValue;  // the value as typed, for paths
  bool cut = false;        // the name or the value was longer than a row holds
  std::string typed;       // the argument or line as the sysop wrote it, for warnings
};
constexpr int ParamRows = 20;
// What LoadParams met besides the rows, for the warnings.
struct ParamSource {
  int argumentCount = 0;     // command-line arguments seen
  std::string fileNameCut;   // the parameter file's name when it was cut, else empty
  std::string fileArgument;  // the argument that named a parameter file, when its "@" is not its first character
  std::string fileName;      // the parameter file read, if any
  int firstDroppedRow = 0;   // the first argument or file line beyond the table (1-based), 0 if none
};
// The option table of one run: the rows the command line or the parameter
// file gives, and what LoadParams met besides them. RunProgram makes it
// once at start-up and hands it, const, to the option calls.
struct ParamTable {
  std::array<ParamEntry, ParamRows> rows{};
  ParamSource source;
};

// The command-line arguments after the program's name.
std::vector<std::string> CommandLineOf(int argc, const char* const* argv);
// The key-reading switches among the arguments: /K and /NOIDLE (or with
// "-"), in any case.
console::InputSwitches InputSwitchesOf(const std::vector<std::string>& arguments);

// The table of the arguments, or of the parameter file one of them names
// ("@file"); a parameter file that cannot be opened ends the run with
// ExitUsage.
ParamTable LoadParams(const std::vector<std::string>& arguments);
// The option a parameter-file line holds, without the blanks and tabs
// around it; "" for a blank line or a comment (a line whose first
// character that is not blank is "#" or ";").
std::string OptionOfLine(const std::string& line);
ParamEntry SplitParam(const std::string& text);
std::string UpperText(const std::string& text);
bool ParamExists(const ParamTable& params, const std::string& name);
int ParamIndex(const ParamTable& params, const std::string& name);  // 1-based, 0 when absent
std::string ParamValue(const ParamTable& params, const std::string& name);
// The value as typed, not in upper case: a path, which is looked up as
// typed before any other spelling.
std::string ParamTypedValue(const ParamTable& params, const std::string& name);
std::int32_t ParamNumber(const ParamTable& params, const std::string& name);
// A value read as ParamNumber reads it; false for a text that is no number
// (or a decimal one out of range), which ParamNumber takes as 0.
bool ReadParamNumber(const std::string& text, std::int32_t& number);

}  // namespace run
