// The calculated value of a player: weighted terms of the user record and
// of every sector, ship and planet the player or the player's corporation
// owns.
#pragma once
#include <array>
#include <cstdint>
#include <iterator>

#include "host/datafiles.h"
#include "host/records.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"

namespace scoring {

// The keys of the ship and planet terms: the SLV_TERM lines of their
// records, in order.
#define SLV_FIELD(name, type, offset, capacity)
#define SLV_TERM(name, type, offset, key) key,
inline constexpr const char* ShipTermKeys[] = {
#include "host/ship.def"
};
#define SLV_FIELD(name, type, offset, capacity)
#define SLV_TERM(name, type, offset, key) key,
inline constexpr const char* PlanetTermKeys[] = {
#include "host/planet.def"
};
inline constexpr std::size_t ShipTermCount = std::size(ShipTermKeys);
inline constexpr std::size_t PlanetTermCount = std::size(PlanetTermKeys);

// The weights of the terms that come from sectors, ships and planets,
// looked up once.
struct ObjectWeights {
  std::int32_t deployedFighters = 0, deployedArmidMines = 0, deployedLimpetMines = 0;
  std::array<std::int32_t, ShipTermCount> ship{};      // in the order of the ship terms
  std::array<std::int32_t, PlanetTermCount> planet{};  // in the order of the planet terms
};
ObjectWeights LookupObjectWeights(const WeightLines& weights);

// Wrapped sums of the object terms per owner that a value takes them from:
// corporation c (owner -c, 1 to 255), owner 0 and the ranked players 1 to
// 500, owner o at o - FirstOwner. What any other owner owns counts for no
// one ranked: it goes to the last sum, which nothing reads.
struct OwnerSums {
  static constexpr std::int32_t FirstOwner = -255, LastOwner = RankPositions;
  static constexpr std::int32_t OwnerCount = LastOwner - FirstOwner + 1;
  static constexpr std::size_t Unranked = std::size_t{OwnerCount};
  std::array<std::uint32_t, Unranked + 1> sum{};
};

// A real amount as a score quantity: nearest integer, halves to even;
// NaN gives 0, amounts beyond 32 bits the nearest 32-bit bound.
std::int32_t RoundAmount(double amount);

std::int32_t CountExploredSectors(const host::UserRecord& user, std::uint16_t sectorCount);

// The weights of the eleven terms of the user record, looked up once.
struct UserWeights {
  std::int32_t sectorsExplored = 0, bountyAmount = 0, numberOfBounties = 0, contractAmount = 0, numberOfContracts = 0,
               bankBalance = 0, timesBlownUp = 0, inCorp = 0, alignment = 0, experience = 0, creditsOnHand = 0;
};
UserWeights LookupUserWeights(const WeightLines& weights);
// The eleven terms of the user record itself.
std::int32_t OwnTerms(const host::UserRecord& user, std::uint16_t sectorCount, const UserWeights& w);
// The terms of one encoded sector, ship or planet record to its owner's
// sum. Only the fields that weigh are read, and nothing of an inactive ship
// or planet but its active byte: the records are not decoded whole.
void AddSector(const std::uint8_t* sector, const ObjectWeights& w, OwnerSums& sums);
void AddShip(const std::uint8_t* ship, const ObjectWeights& w, OwnerSums& sums);
void AddPlanet(const std::uint8_t* planet, const ObjectWeights& w, OwnerSums& sums);
// What the owner sums give the player n (0 to 500): his own number and his
// corporation's.
std::int32_t OwnedTerms(const OwnerSums& sums, std::uint16_t n, const host::UserRecord& user);

// What one run's values are calculated from: the weights of the user
// terms and the owner sums of the open game's sectors, ships and planets.
struct ValueCalculation {
  UserWeights userWeights;
  OwnerSums sums;
  std::uint16_t sectorCount = 0;  // of the game, for the sectors explored
};
// Looks the weights up and reads the sector, ship and planet files, in
// that order, each once and in blocks, into calculation; stops at a
// failure of one of them and returns it.
host::GameFileFailure StartValueCalculation(const host::Game& game, const WeightLines& weights,
                                            ValueCalculation& calculation);
// The value of user n (1 to 500), whose record has just been read.
std::int32_t CalculatedValue(const ValueCalculation& calculation, std::uint16_t n, const host::UserRecord& user);

}  // namespace scoring
