#include "scoring/calculate.h"

#include <bit>
#include <cmath>
#include <vector>

#include "host/datafiles.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"

namespace {

// Products and sums wrap as 32-bit two's complement; unsigned arithmetic
// gives exactly that without undefined behaviour.
std::uint32_t Term(std::int32_t weight, std::int64_t quantity) {
  return static_cast<std::uint32_t>(weight) * static_cast<std::uint32_t>(quantity);
}

constexpr std::array<const char*, 25> ShipKeys = {
    "Kills",          "Shields",         "Fighters",       "Holds",         "OreInventory",
    "OrganicsInventory", "EquipmentInventory", "Colonists", "TranswarpAvailable", "CloakingDevices",
    "Cloaked",        "LongRangeScanner", "GenesisTorpedos", "ArmidMines",   "LimpetMines",
    "Beacons",        "Photons",         "Detonators",     "CorbomiteLevel", "EtherProbes",
    "MineDisruptors", "PsychicProbes",   "PlanetScanner",  "AttachedLimpets", "InterdictorOn",
};

constexpr std::array<const char*, 12> PlanetKeys = {
    "ColonistsInOre", "ColonistsInOrganics", "ColonistsInEquipment", "OreOnHand",
    "OrganicsOnHand", "EquipmentOnHand",     "FightersOnHand",       "CitadelLevel",
    "ShieldLevel",    "TreasuryCredits",     "TransporterLevel",     "InterdictorGeneratorOn",
};

std::array<std::int64_t, 25> ShipQuantities(const ShipRecord& s) {
  return {s.kills,          s.shields,          s.fighters,        s.holds,          s.oreInventory,
          s.organicsInventory, s.equipmentInventory, s.colonists, s.transwarpAvailable, s.cloakingDevices,
          s.cloaked,        s.longRangeScanner, s.genesisTorpedos, s.armidMines,     s.limpetMines,
          s.beacons,        s.photons,          s.detonators,      s.corbomiteLevel, s.etherProbes,
          s.mineDisruptors, s.psychicProbes,    s.planetScanner,   s.attachedLimpets, s.interdictorOn};
}

std::array<std::int64_t, 12> PlanetQuantities(const PlanetRecord& p) {
  return {p.colonistsInOre,  p.colonistsInOrganics, p.colonistsInEquipment, p.oreOnHand,
          p.organicsOnHand,  p.equipmentOnHand,     p.fightersOnHand,       p.citadelLevel,
          p.shieldLevel,     RoundAmount(p.treasuryCredits), p.transporterLevel, p.interdictorGeneratorOn};
}

std::uint16_t Slot(std::int16_t owner) { return static_cast<std::uint16_t>(owner); }

// The per-run owner sums, read at the first calculation of a run.
OwnerSums Sums;
bool SumsRead = false;

// Records are read in blocks so a run reads each file once and in order,
// with little memory, and a failing record is reported as it would be
// when read by itself.
constexpr std::uint32_t BlockRecords = 4096;

template <typename Record, typename Decode, typename Add>
void ReadAll(HostFile file, std::uint16_t count, std::size_t size, Decode decode, Add add) {
  if (count == 0) return;
  std::vector<std::uint8_t> buffer(std::min<std::uint32_t>(count, BlockRecords) * size);
  for (std::uint32_t first = 1; first <= count; first += BlockRecords) {
    const std::uint32_t n = std::min<std::uint32_t>(BlockRecords, count - first + 1);
    ReadRecordBlock(file, static_cast<std::uint16_t>(first), n, buffer.data());
    for (std::uint32_t k = 0; k < n; ++k) {
      Record r;
      decode(buffer.data() + k * size, r);
      add(r);
    }
  }
}

void ReadOwnerSums() {
  Sums = OwnerSums{};
  const ObjectWeights w = LookupObjectWeights();
  ReadAll<SectorRecord>(HostFile::Sectors, Config.sectorCount, SectorRecordSize, DecodeSector,
                        [&](const SectorRecord& r) { AddSector(r, w, Sums); });
  ReadAll<ShipRecord>(HostFile::Ships, Config.shipCount, ShipRecordSize, DecodeShip,
                      [&](const ShipRecord& r) { AddShip(r, w, Sums); });
  ReadAll<PlanetRecord>(HostFile::Planets, Config.planetCount, PlanetRecordSize, DecodePlanet,
                        [&](const PlanetRecord& r) { AddPlanet(r, w, Sums); });
  SumsRead = true;
}

}  // namespace

ObjectWeights LookupObjectWeights() {
  ObjectWeights w;
  w.deployedFighters = LookupWeight("DeployedFighters");
  w.deployedArmidMines = LookupWeight("DeployedArmidMines");
  w.deployedLimpetMines = LookupWeight("DeployedLimpetMines");
  for (std::size_t i = 0; i < ShipKeys.size(); ++i) w.ship[i] = LookupWeight(ShipKeys[i]);
  for (std::size_t i = 0; i < PlanetKeys.size(); ++i) w.planet[i] = LookupWeight(PlanetKeys[i]);
  return w;
}

std::int32_t RoundAmount(double amount) {
  if (std::isnan(amount)) return 0;
  if (amount >= 2147483647.0) return INT32_MAX;
  if (amount <= -2147483648.0) return INT32_MIN;
  const double r = std::nearbyint(amount);  // default rounding: halves to even
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(r);
}

std::int32_t CountExploredSectors(const UserRecord& user, std::uint16_t sectorCount) {
  const unsigned m = std::min<unsigned>(sectorCount, 5000);
  const unsigned whole = m / 8, rest = m % 8;
  int count = 0;
  for (unsigned k = 0; k < whole; ++k) count += std::popcount(user.exploredSectors[k]);
  // Sector 1 is the top bit of the first byte.
  if (rest != 0)
    count += std::popcount(static_cast<std::uint8_t>(user.exploredSectors[whole] & (0xFF00u >> rest)));
  return count;
}

std::int32_t OwnTerms(const UserRecord& user, std::uint16_t sectorCount) {
  std::uint32_t v = 0;
  v += Term(LookupWeight("SectorsExplored"), CountExploredSectors(user, sectorCount));
  v += Term(LookupWeight("BountyAmount"), RoundAmount(user.bountyAmount));
  v += Term(LookupWeight("NumberOfBounties"), user.numberOfBounties);
  v += Term(LookupWeight("ContractAmount"), RoundAmount(user.contractAmount));
  v += Term(LookupWeight("NumberOfContracts"), user.numberOfContracts);
  v += Term(LookupWeight("BankBalance"), RoundAmount(user.bankBalance));
  v += Term(LookupWeight("TimesBlownUp"), user.timesBlownUp);
  const std::int32_t inCorp = LookupWeight("InCorp");
  if (user.corpNumber != 0) v += static_cast<std::uint32_t>(inCorp);
  std::uint32_t alignment = Term(LookupWeight("Alignment"), user.alignment);
  if (static_cast<std::int32_t>(alignment) < 0) alignment = 0u - alignment;
  v += alignment;
  v += Term(LookupWeight("Experience"), user.experience);
  v += Term(LookupWeight("CreditsOnHand"), RoundAmount(user.creditsOnHand));
  return static_cast<std::int32_t>(v);
}

void AddSector(const SectorRecord& s, const ObjectWeights& w, OwnerSums& sums) {
  if (s.deployedFighters > 0) sums.sum[Slot(s.fighterOwner)] += Term(w.deployedFighters, s.deployedFighters);
  if (s.deployedArmidMines > 0) sums.sum[Slot(s.mineOwner)] += Term(w.deployedArmidMines, s.deployedArmidMines);
  if (s.deployedLimpetMines > 0) sums.sum[Slot(s.mineOwner)] += Term(w.deployedLimpetMines, s.deployedLimpetMines);
}

void AddShip(const ShipRecord& s, const ObjectWeights& w, OwnerSums& sums) {
  if (s.active != 1) return;
  const auto q = ShipQuantities(s);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < q.size(); ++i) v += Term(w.ship[i], q[i]);
  sums.sum[Slot(s.owner)] += v;
}

void AddPlanet(const PlanetRecord& p, const ObjectWeights& w, OwnerSums& sums) {
  if (p.active != 1) return;
  const auto q = PlanetQuantities(p);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < q.size(); ++i) v += Term(w.planet[i], q[i]);
  sums.sum[Slot(p.owner)] += v;
}

std::int32_t OwnedTerms(const OwnerSums& sums, std::uint16_t n, const UserRecord& user) {
  std::uint32_t v = 0;
  // An owner field is a signed 16-bit number: higher user numbers own nothing.
  if (n <= 32767) v += sums.sum[n];
  if (user.corpNumber != 0) v += sums.sum[Slot(static_cast<std::int16_t>(-user.corpNumber))];
  return static_cast<std::int32_t>(v);
}

void CalculateValue(std::uint16_t n, const UserRecord& user) {
  std::uint32_t v = static_cast<std::uint32_t>(OwnTerms(user, Config.sectorCount));
  if (!SumsRead) ReadOwnerSums();
  v += static_cast<std::uint32_t>(OwnedTerms(Sums, n, user));
  if (n >= 1 && n <= RankPositions) RankTable[n - 1].value = static_cast<std::int32_t>(v);
}

void ResetCalculation() {
  SumsRead = false;
}
