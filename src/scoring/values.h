// The values file "SLVICTOR.VAL": the Sysop's weights for the calculated
// value, the lines held in memory and the weight lookup.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scoring {

constexpr const char* ValuesFileName = "SLVICTOR.VAL";  // in the working directory
constexpr int ValueLineCount = 60;
constexpr std::size_t ValueLineLength = 255;
// The weights of a run: lines 1 to 60 of the file at indexes 0 to 59;
// empty lines are not kept.
using WeightLines = std::array<std::string, ValueLineCount>;

// The text written when the file is missing, without line ends.
constexpr int DefaultValueLineCount = 58;
extern const std::array<const char*, DefaultValueLineCount> DefaultValueLines;

// The lines as reading the default text would give them.
WeightLines DefaultWeightLines();
// False when the file exists but cannot be opened or read whole (reported):
// its weights are then unknown, and a ranking by them would be wrong. Each
// weight line whose key is not one of the file's keys is warned about.
bool ReadValuesFile(WeightLines& lines);  // into empty lines
// A file that cannot be created or written whole is reported and removed,
// so the next run writes the defaults again instead of trusting a cut-off
// file; this run uses the default weights all the same. False when the file
// could not be made (or read back): the run is then not to end as if all
// went well.
[[nodiscard]] bool WriteDefaultValuesFile(WeightLines& lines);
std::int32_t LookupWeight(const WeightLines& lines, const std::string& key);
// The key of the default file that equals key in any case (known true), or
// else the nearest one within three edits ("" when none is that near).
std::string NearestValueKey(std::string_view key, bool& known);

}  // namespace scoring
