#include "scoring/values.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/report.h"
#include "platform/files.h"
#include "platform/system.h"
#include "util/text.h"

namespace scoring {

const std::array<const char*, DefaultValueLineCount> DefaultValueLines = {
    "[Planets]",
    "ColonistsInOre=1",
    "ColonistsInOrganics=1",
    "ColonistsInEquipment=1",
    "OreOnHand=1",
    "OrganicsOnHand=1",
    "EquipmentOnHand=1",
    "FightersOnHand=2",
    "CitadelLevel=50",
    "ShieldLevel=10",
    "TreasuryCredits=0",
    "TransporterLevel=5",
    "InterdictorGeneratorOn=25",
    "",
    "[Sectors]",
    "DeployedFighters=10",
    "DeployedArmidMines=10",
    "DeployedLimpetMines=10",
    "",
    "[Ships]",
    "Kills=10",
    "Shields=10",
    "Fighters=10",
    "Holds=10",
    "OreInventory=10",
    "OrganicsInventory=2",
    "EquipmentInventory=2",
    "Colonists=2",
    "TranswarpAvailable=25",
    "CloakingDevices=5",
    "Cloaked=10",
    "LongRangeScanner=25",
    "GenesisTorpedos=1",
    "ArmidMines=5",
    "LimpetMines=5",
    "Beacons=1",
    "Photons=10",
    "Detonators=-10",
    "CorbomiteLevel=10",
    "EtherProbes=1",
    "MineDisruptors=10",
    "PsychicProbes=1",
    "PlanetScanner=10",
    "AttachedLimpets=-20",
    "InterdictorOn=10",
    "",
    "[Users]",
    "SectorsExplored=1",
    "BountyAmount=0",
    "NumberOfBounties=-5",
    "ContractAmount=0",
    "NumberOfContracts=-10",
    "BankBalance=0",
    "TimesBlownUp=-5",
    "InCorp=10",
    "Alignment=1",
    "Experience=1",
    "CreditsOnHand=0",
};

WeightLines DefaultWeightLines() {
  WeightLines lines;
  std::size_t k = 0;
  for (const char* line : DefaultValueLines)
    if (*line != '\0') lines[k++] = line;  // as reading the file keeps them
  return lines;
}

namespace {

// A tab around a key or in a number counts as a blank: an editor may put
// one there, and the sysop sees none.
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutBlanksAround(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// The key of a weight line as written, without the blanks around it; empty
// for a line without "=".
std::string_view KeyOf(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  return WithoutBlanksAround(line.substr(0, eq));
}

std::string FoldedKey(std::string_view key) { return util::CountryUpperText(std::string(key)); }

// Edits (insert, delete, change a character) between two folded keys.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestValueKey(std::string_view key, bool& known) {
  const std::string folded = FoldedKey(key);
  std::string nearest;
  std::size_t best = 4;  // farther than three edits is no likely typo
  known = false;
  for (const char* line : DefaultValueLines) {
    const std::string_view candidate = KeyOf(line);
    if (candidate.empty()) continue;
    const std::size_t distance = EditDistance(folded, FoldedKey(candidate));
    if (distance == 0) {
      known = true;
      return std::string(candidate);
    }
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

namespace {

// A weight line whose key no term looks up weighs nothing: a typo would
// otherwise count as a weight of 0 in silence.
void WarnAboutKey(const std::string& line, int lineNumber) {
  const std::string_view key = KeyOf(line);
  if (key.empty()) return;
  bool known = false;
  const std::string nearest = NearestValueKey(key, known);
  if (known) return;
  console::WarningLine("Unknown key " + std::string(key) + " in " + ValuesFileName + " line " +
                       std::to_string(lineNumber) + " ignored" +
                       (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") + "...");
}

// The line that names a failure of the values file, and below it the
// file's path in the working directory with the system's reason.
void ReportValuesFailure(const std::string& line, const platform::Status& failure) {
  console::ErrorLine(line);
  console::ErrorLine(console::FailedFileLine(platform::ResolveDosNameIn(platform::WorkingDirectory(), ValuesFileName),
                                             platform::ReasonOf(failure)));
}

}  // namespace

bool ReadValuesFile(WeightLines& lines) {
  console::ProgressLine(1, "Reading Calculation Values...");
  platform::TextIn in;
  if (const platform::Status opened = platform::OpenTextIn(ValuesFileName, in, platform::Links::Trusted)) {
    ReportValuesFailure("ERROR: Unable to open calculation values file.", opened);
    return false;
  }
  std::size_t i = 0;
  int lineNumber = 0, firstIgnored = 0;
  std::string line;
  while (platform::ReadTextLine(in, line, ValueLineLength)) {
    ++lineNumber;
    if (line.empty()) continue;
    if (i < lines.size()) {
      lines[i++] = line;
      WarnAboutKey(line, lineNumber);
    } else if (firstIgnored == 0) {
      firstIgnored = lineNumber;
    }
  }
  const platform::Status readError = in.error;
  platform::CloseTextIn(in);
  if (readError != 0) {
    // Part of the weights is no ranking to publish.
    ReportValuesFailure("ERROR: Unable to read calculation values file.", readError);
    return false;
  }
  if (firstIgnored != 0) {
    console::WarningLine(std::string(ValuesFileName) + " line " + std::to_string(firstIgnored) +
                         " and after ignored: only the " + std::to_string(ValueLineCount) +
                         " first lines that are not empty count...");
  }
  return true;
}

bool WriteDefaultValuesFile(WeightLines& lines) {
  console::ProgressLine(1, "Writing Default Calculation Values...");
  std::string text;
  for (const char* line : DefaultValueLines) text += std::string(line) + "\r\n";
  // Written beside it and renamed into place: nodes starting together find
  // no file or the whole one, never one that another node has just emptied.
  if (const platform::Status written = platform::ReplaceFileContents(ValuesFileName, text.data(), text.size())) {
    // Nothing under the name, so the next run writes the defaults again.
    static_cast<void>(platform::DeleteFile(ValuesFileName));
    ReportValuesFailure("ERROR: Unable to create calculation values file.", written);
    // Ranked with the weights the file would have held, not with none.
    lines = DefaultWeightLines();
    return false;
  }
  // Read back as any run reads it; should that fail, the weights are still
  // the ones just written.
  if (ReadValuesFile(lines)) return true;
  lines = DefaultWeightLines();
  return false;
}

namespace {

// The key without the blanks around it, in upper case, is wanted (already
// in upper case); compared in place, as the weights are looked up by the
// dozen.
bool SameKey(std::string_view key, const std::string& wanted) {
  key = WithoutBlanksAround(key);
  if (key.size() != wanted.size()) return false;
  for (std::size_t k = 0; k < key.size(); ++k)
    if (util::CountryCaseTable[static_cast<unsigned char>(key[k])] != static_cast<unsigned char>(wanted[k]))
      return false;
  return true;
}

}  // namespace

std::int32_t LookupWeight(const WeightLines& lines, const std::string& key) {
  const std::string wanted = util::CountryUpperText(key);
  for (const std::string& line : lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!SameKey(std::string_view(line).substr(0, eq), wanted)) continue;
    std::string number = line.substr(eq + 1);
    std::replace(number.begin(), number.end(), '\t', ' ');
    return util::TextToInt(number);
  }
  return 0;
}

}  // namespace scoring
