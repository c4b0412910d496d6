#include "scoring/values.h"

#include <string_view>

#include "console/report.h"
#include "platform/files.h"
#include "util/text.h"

std::array<std::string, ValueLineCount> ValueLines;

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

void ResetValueLines() {
  for (std::string& line : ValueLines) line.clear();
}

void UseDefaultValueLines() {
  ResetValueLines();
  std::size_t k = 0;
  for (const char* line : DefaultValueLines)
    if (*line != '\0') ValueLines[k++] = line;  // as reading the file keeps them
}

void ReadValuesFile() {
  ProgressLine(1, "Reading Calculation Values...");
  platform::TextIn in;
  if (platform::OpenTextIn(ValuesFileName, in, platform::Links::Trusted) != 0) {
    ErrorLine("ERROR: Unable to open calculation values file.");
    return;
  }
  std::size_t i = 0;
  std::string line;
  while (platform::ReadTextLine(in, line, ValueLineLength)) {
    if (!line.empty() && i < ValueLines.size()) ValueLines[i++] = line;
  }
  platform::CloseTextIn(in);
}

void WriteDefaultValuesFile() {
  ProgressLine(1, "Writing Default Calculation Values...");
  std::string text;
  for (const char* line : DefaultValueLines) text += std::string(line) + "\r\n";
  // Written beside it and renamed into place: nodes starting together find
  // no file or the whole one, never one that another node has just emptied.
  if (platform::ReplaceFileContents(ValuesFileName, text.data(), text.size()) != 0) {
    // Nothing under the name, so the next run writes the defaults again.
    platform::DeleteFile(ValuesFileName);
    ErrorLine("ERROR: Unable to create calculation values file.");
    // Ranked with the weights the file would have held, not with none.
    UseDefaultValueLines();
    return;
  }
  ReadValuesFile();
}

namespace {

// The key without the blanks around it, in upper case, is wanted (already
// in upper case); compared in place, as the weights are looked up by the
// dozen.
bool SameKey(std::string_view key, const std::string& wanted) {
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  if (key.size() != wanted.size()) return false;
  for (std::size_t k = 0; k < key.size(); ++k)
    if (CountryCaseTable[static_cast<unsigned char>(key[k])] != static_cast<unsigned char>(wanted[k])) return false;
  return true;
}

}  // namespace

std::int32_t LookupWeight(const std::string& key) {
  const std::string wanted = CountryUpperText(key);
  for (const std::string& line : ValueLines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (SameKey(std::string_view(line).substr(0, eq), wanted)) return TextToInt(line.substr(eq + 1));
  }
  return 0;
}
