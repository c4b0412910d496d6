#include "scoring/calculate.h"

#include <cmath>
#include <cstring>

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

std::uint16_t Slot(std::int16_t owner) { return static_cast<std::uint16_t>(owner); }

// The per-run weights and owner sums, read at the first calculation of a run.
UserWeights UserTermWeights;
OwnerSums Sums;
bool SumsRead = false;

// Each file is read once per run, in order and in blocks.
template <typename Record, typename Decode, typename Add>
void ReadAll(HostFile file, std::uint16_t count, Decode decode, Add add) {
  // One record for all: decoding sets every field, and initialising a
  // fresh one per record costs as much as decoding it.
  Record r;
  ForEachRecord(file, 1, count, [&](const std::uint8_t* bytes) {
    decode(bytes, r);
    add(r);
  });
}

void ReadOwnerSums() {
  UserTermWeights = LookupUserWeights();
  Sums = OwnerSums{};
  const ObjectWeights w = LookupObjectWeights();
  ReadAll<SectorRecord>(HostFile::Sectors, Config.sectorCount, DecodeSector,
                        [&](const SectorRecord& r) { AddSector(r, w, Sums); });
  ReadAll<ShipRecord>(HostFile::Ships, Config.shipCount, DecodeShip,
                      [&](const ShipRecord& r) { AddShip(r, w, Sums); });
  ReadAll<PlanetRecord>(HostFile::Planets, Config.planetCount, DecodePlanet,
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

namespace {

// Bits set in a word, without the library call a plain popcount may become.
int BitsSet(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

std::int32_t CountExploredSectors(const UserRecord& user, std::uint16_t sectorCount) {
  const unsigned m = std::min<unsigned>(sectorCount, 5000);
  const unsigned whole = m / 8, rest = m % 8;
  int count = 0;
  // The count of bits does not depend on their order: eight bytes at a time.
  unsigned k = 0;
  for (; k + 8 <= whole; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, user.exploredSectors.data() + k, 8);  // any byte order will do
    count += BitsSet(word);
  }
  for (; k < whole; ++k) count += BitsSet(user.exploredSectors[k]);
  // Sector 1 is the top bit of the first byte.
  if (rest != 0) count += BitsSet(user.exploredSectors[whole] & (0xFF00u >> rest));
  return count;
}

UserWeights LookupUserWeights() {
  UserWeights w;
  w.sectorsExplored = LookupWeight("SectorsExplored");
  w.bountyAmount = LookupWeight("BountyAmount");
  w.numberOfBounties = LookupWeight("NumberOfBounties");
  w.contractAmount = LookupWeight("ContractAmount");
  w.numberOfContracts = LookupWeight("NumberOfContracts");
  w.bankBalance = LookupWeight("BankBalance");
  w.timesBlownUp = LookupWeight("TimesBlownUp");
  w.inCorp = LookupWeight("InCorp");
  w.alignment = LookupWeight("Alignment");
  w.experience = LookupWeight("Experience");
  w.creditsOnHand = LookupWeight("CreditsOnHand");
  return w;
}

std::int32_t OwnTerms(const UserRecord& user, std::uint16_t sectorCount, const UserWeights& w) {
  std::uint32_t v = 0;
  v += Term(w.sectorsExplored, CountExploredSectors(user, sectorCount));
  v += Term(w.bountyAmount, RoundAmount(user.bountyAmount));
  v += Term(w.numberOfBounties, user.numberOfBounties);
  v += Term(w.contractAmount, RoundAmount(user.contractAmount));
  v += Term(w.numberOfContracts, user.numberOfContracts);
  v += Term(w.bankBalance, RoundAmount(user.bankBalance));
  v += Term(w.timesBlownUp, user.timesBlownUp);
  if (user.corpNumber != 0) v += static_cast<std::uint32_t>(w.inCorp);
  std::uint32_t alignment = Term(w.alignment, user.alignment);
  if (static_cast<std::int32_t>(alignment) < 0) alignment = 0u - alignment;
  v += alignment;
  v += Term(w.experience, user.experience);
  v += Term(w.creditsOnHand, RoundAmount(user.creditsOnHand));
  return static_cast<std::int32_t>(v);
}

void AddSector(const SectorRecord& s, const ObjectWeights& w, OwnerSums& sums) {
  if (s.deployedFighters > 0) sums.sum[Slot(s.fighterOwner)] += Term(w.deployedFighters, s.deployedFighters);
  if (s.deployedArmidMines > 0) sums.sum[Slot(s.mineOwner)] += Term(w.deployedArmidMines, s.deployedArmidMines);
  if (s.deployedLimpetMines > 0) sums.sum[Slot(s.mineOwner)] += Term(w.deployedLimpetMines, s.deployedLimpetMines);
}

// Term by term: gathering the fields into a table first costs more than
// the products.
void AddShip(const ShipRecord& s, const ObjectWeights& w, OwnerSums& sums) {
  if (s.active != 1) return;
  const auto& k = w.ship;
  std::uint32_t v = Term(k[0], s.kills) + Term(k[1], s.shields) + Term(k[2], s.fighters) + Term(k[3], s.holds) +
                    Term(k[4], s.oreInventory) + Term(k[5], s.organicsInventory) +
                    Term(k[6], s.equipmentInventory) + Term(k[7], s.colonists) + Term(k[8], s.transwarpAvailable) +
                    Term(k[9], s.cloakingDevices) + Term(k[10], s.cloaked) + Term(k[11], s.longRangeScanner);
  v += Term(k[12], s.genesisTorpedos) + Term(k[13], s.armidMines) + Term(k[14], s.limpetMines) +
       Term(k[15], s.beacons) + Term(k[16], s.photons) + Term(k[17], s.detonators) + Term(k[18], s.corbomiteLevel) +
       Term(k[19], s.etherProbes) + Term(k[20], s.mineDisruptors) + Term(k[21], s.psychicProbes) +
       Term(k[22], s.planetScanner) + Term(k[23], s.attachedLimpets) + Term(k[24], s.interdictorOn);
  sums.sum[Slot(s.owner)] += v;
}

void AddPlanet(const PlanetRecord& p, const ObjectWeights& w, OwnerSums& sums) {
  if (p.active != 1) return;
  const auto& k = w.planet;
  std::uint32_t v = Term(k[0], p.colonistsInOre) + Term(k[1], p.colonistsInOrganics) +
                    Term(k[2], p.colonistsInEquipment) + Term(k[3], p.oreOnHand) + Term(k[4], p.organicsOnHand) +
                    Term(k[5], p.equipmentOnHand) + Term(k[6], p.fightersOnHand) + Term(k[7], p.citadelLevel) +
                    Term(k[8], p.shieldLevel) + Term(k[10], p.transporterLevel) +
                    Term(k[11], p.interdictorGeneratorOn);
  // The rounding costs more than the other terms together; a zero weight needs none.
  if (k[9] != 0) v += Term(k[9], RoundAmount(p.treasuryCredits));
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
  if (!SumsRead) ReadOwnerSums();
  std::uint32_t v = static_cast<std::uint32_t>(OwnTerms(user, Config.sectorCount, UserTermWeights));
  v += static_cast<std::uint32_t>(OwnedTerms(Sums, n, user));
  if (n >= 1 && n <= RankPositions) RankTable[n - 1].value = static_cast<std::int32_t>(v);
}

void ResetCalculation() {
  SumsRead = false;
}
