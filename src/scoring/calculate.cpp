#include "scoring/calculate.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "host/datafiles.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"

namespace scoring {

namespace {

// Products and sums wrap as 32-bit two's complement; unsigned arithmetic
// gives exactly that without undefined behaviour.
std::uint32_t Term(std::int32_t weight, std::int64_t quantity) {
  return static_cast<std::uint32_t>(weight) * static_cast<std::uint32_t>(quantity);
}

// A term of a ship or planet: its key in the values file and the field of
// the record it weighs.
struct ObjectTerm {
  const char* key;
  host::RecordField field;
};

// The terms of each record are the SLV_TERM lines of its .def file.
#define SLV_FIELD(name, type, offset, capacity)
#define SLV_TERM(name, type, offset, key) ObjectTerm{key, host::FindField(host::ShipRecordFields, #name)},
constexpr auto ShipTerms = std::to_array<ObjectTerm>({
#include "host/ship.def"
});
#define SLV_FIELD(name, type, offset, capacity)
#define SLV_TERM(name, type, offset, key) ObjectTerm{key, host::FindField(host::PlanetRecordFields, #name)},
constexpr auto PlanetTerms = std::to_array<ObjectTerm>({
#include "host/planet.def"
});
static_assert(ShipTerms.size() == ShipTermCount && PlanetTerms.size() == PlanetTermCount);

// The fields read besides the weighted ones.
constexpr host::RecordField ShipActive = host::FindField(host::ShipRecordFields, "active");
constexpr host::RecordField ShipOwner = host::FindField(host::ShipRecordFields, "owner");
constexpr host::RecordField PlanetActive = host::FindField(host::PlanetRecordFields, "active");
constexpr host::RecordField PlanetOwner = host::FindField(host::PlanetRecordFields, "owner");
constexpr host::RecordField SectorFighters = host::FindField(host::SectorRecordFields, "deployedFighters");
constexpr host::RecordField SectorFighterOwner = host::FindField(host::SectorRecordFields, "fighterOwner");
constexpr host::RecordField SectorArmidMines = host::FindField(host::SectorRecordFields, "deployedArmidMines");
constexpr host::RecordField SectorLimpetMines = host::FindField(host::SectorRecordFields, "deployedLimpetMines");
constexpr host::RecordField SectorMineOwner = host::FindField(host::SectorRecordFields, "mineOwner");

// One of the fields above from a record's bytes.
template <const host::RecordField& f>
std::int32_t Read(const std::uint8_t* record) {
  return host::IntegerField<f.type, f.offset>(record);
}

// A term of a record, read straight from its bytes at the field's fixed
// offset: the integer terms, then the real ones. The rounding of a real
// costs more than the other terms together; a zero weight needs none.
template <host::FieldType type, std::size_t offset>
std::uint32_t IntegerTerm(const std::uint8_t* record, std::int32_t weight) {
  if constexpr (type == host::FieldType::Double)
    return 0u;
  else
    return Term(weight, host::IntegerField<type, offset>(record));
}

template <host::FieldType type, std::size_t offset>
std::uint32_t RealTerm(const std::uint8_t* record, std::int32_t weight) {
  if constexpr (type == host::FieldType::Double)
    return weight == 0 ? 0u : Term(weight, RoundAmount(host::GetDouble(record + offset)));
  else
    return 0u;
}

// The weighted sum of every term of a table: unrolled at compile time, the
// integer terms summed before any real is rounded.
template <const auto& terms, std::size_t... i>
std::uint32_t WeightedSum(const std::uint8_t* record, const std::int32_t* weights, std::index_sequence<i...>) {
  const std::uint32_t integers =
      (0u + ... + IntegerTerm<terms[i].field.type, terms[i].field.offset>(record, weights[i]));
  return integers + (0u + ... + RealTerm<terms[i].field.type, terms[i].field.offset>(record, weights[i]));
}

// The index of an owner field's sum in OwnerSums: OwnerSums::Unranked for
// an owner whose things count for no one ranked. Without a branch: owners
// come in no order a branch could foresee.
std::size_t SlotOf(std::int32_t owner) {
  const auto index = static_cast<std::uint32_t>(owner - OwnerSums::FirstOwner);
  return index < OwnerSums::Unranked ? index : OwnerSums::Unranked;
}

}  // namespace

ObjectWeights LookupObjectWeights(const WeightLines& weights) {
  ObjectWeights w;
  w.deployedFighters = LookupWeight(weights, "DeployedFighters");
  w.deployedArmidMines = LookupWeight(weights, "DeployedArmidMines");
  w.deployedLimpetMines = LookupWeight(weights, "DeployedLimpetMines");
  for (std::size_t i = 0; i < ShipTerms.size(); ++i) w.ship[i] = LookupWeight(weights, ShipTerms[i].key);
  for (std::size_t i = 0; i < PlanetTerms.size(); ++i) w.planet[i] = LookupWeight(weights, PlanetTerms[i].key);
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

std::int32_t CountExploredSectors(const host::UserRecord& user, std::uint16_t sectorCount) {
  const unsigned m = std::min<unsigned>(sectorCount, 5000);
  const unsigned whole = m / 8, rest = m % 8;
  int count = 0;
  // The count of bits does not depend on their order: eight bytes at a time.
  unsigned k = 0;
  for (; k + 8 <= whole; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, user.explored.data() + k, 8);  // any byte order will do
    count += BitsSet(word);
  }
  for (; k < whole; ++k) count += BitsSet(user.explored[k]);
  // Sector 1 is the top bit of the first byte.
  if (rest != 0) count += BitsSet(user.explored[whole] & (0xFF00u >> rest));
  return count;
}

UserWeights LookupUserWeights(const WeightLines& weights) {
  UserWeights w;
  w.sectorsExplored = LookupWeight(weights, "SectorsExplored");
  w.bountyAmount = LookupWeight(weights, "BountyAmount");
  w.numberOfBounties = LookupWeight(weights, "NumberOfBounties");
  w.contractAmount = LookupWeight(weights, "ContractAmount");
  w.numberOfContracts = LookupWeight(weights, "NumberOfContracts");
  w.bankBalance = LookupWeight(weights, "BankBalance");
  w.timesBlownUp = LookupWeight(weights, "TimesBlownUp");
  w.inCorp = LookupWeight(weights, "InCorp");
  w.alignment = LookupWeight(weights, "Alignment");
  w.experience = LookupWeight(weights, "Experience");
  w.creditsOnHand = LookupWeight(weights, "CreditsOnHand");
  return w;
}

std::int32_t OwnTerms(const host::UserRecord& user, std::uint16_t sectorCount, const UserWeights& w) {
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

// Every sector adds to two sums, most of them nothing: which sectors hold
// something follows no order a branch could foresee.
void AddSector(const std::uint8_t* sector, const ObjectWeights& w, OwnerSums& sums) {
  const std::int32_t fighters = Read<SectorFighters>(sector);
  sums.sum[SlotOf(Read<SectorFighterOwner>(sector))] += Term(w.deployedFighters, fighters > 0 ? fighters : 0);
  sums.sum[SlotOf(Read<SectorMineOwner>(sector))] += Term(w.deployedArmidMines, Read<SectorArmidMines>(sector)) +
                                                     Term(w.deployedLimpetMines, Read<SectorLimpetMines>(sector));
}

// The owner is looked at before the terms: most ships and planets of a
// large game belong to users who are not ranked.
void AddShip(const std::uint8_t* ship, const ObjectWeights& w, OwnerSums& sums) {
  if (Read<ShipActive>(ship) != 1) return;
  const std::size_t slot = SlotOf(Read<ShipOwner>(ship));
  if (slot == OwnerSums::Unranked) return;
  sums.sum[slot] += WeightedSum<ShipTerms>(ship, w.ship.data(), std::make_index_sequence<ShipTerms.size()>{});
}

void AddPlanet(const std::uint8_t* planet, const ObjectWeights& w, OwnerSums& sums) {
  if (Read<PlanetActive>(planet) != 1) return;
  const std::size_t slot = SlotOf(Read<PlanetOwner>(planet));
  if (slot == OwnerSums::Unranked) return;
  const std::uint32_t v =
      WeightedSum<PlanetTerms>(planet, w.planet.data(), std::make_index_sequence<PlanetTerms.size()>{});
  sums.sum[slot] += v;
}

std::int32_t OwnedTerms(const OwnerSums& sums, std::uint16_t n, const host::UserRecord& user) {
  std::uint32_t v = 0;
  if (n <= RankPositions) v += sums.sum[SlotOf(n)];
  if (user.corpNumber != 0) v += sums.sum[SlotOf(-static_cast<std::int32_t>(user.corpNumber))];
  return static_cast<std::int32_t>(v);
}

host::GameFileFailure StartValueCalculation(const host::Game& game, const WeightLines& weights, ValueCalculation& c) {
  c.sectorCount = game.config.sectorCount;
  c.userWeights = LookupUserWeights(weights);
  const ObjectWeights w = LookupObjectWeights(weights);
  OwnerSums& sums = c.sums;
  if (host::GameFileFailure failure = host::ForEachRecord(game, host::HostFile::Sectors, 1, game.config.sectorCount,
                                                          [&](const std::uint8_t* r) { AddSector(r, w, sums); }))
    return failure;
  if (host::GameFileFailure failure = host::ForEachRecord(game, host::HostFile::Ships, 1, game.config.shipCount,
                                                          [&](const std::uint8_t* r) { AddShip(r, w, sums); }))
    return failure;
  return host::ForEachRecord(game, host::HostFile::Planets, 1, game.config.planetCount,
                             [&](const std::uint8_t* r) { AddPlanet(r, w, sums); });
}

std::int32_t CalculatedValue(const ValueCalculation& c, std::uint16_t n, const host::UserRecord& user) {
  std::uint32_t v = static_cast<std::uint32_t>(OwnTerms(user, c.sectorCount, c.userWeights));
  v += static_cast<std::uint32_t>(OwnedTerms(c.sums, n, user));
  return static_cast<std::int32_t>(v);
}

}  // namespace scoring
