#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "scoring/calculate.h"
#include "support/files.h"
#include "support/readers.h"
#include "support/testgame.h"

using namespace scoring;

namespace {

using testgame::ActiveUser;
using testgame::Game;

TEST(RoundAmount, HalvesGoToEvenAndOutOfRangeSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double amount;
    std::int32_t rounded;
  };
  for (Case c : {Case{2.5, 2},
                 {3.5, 4},
                 {-2.5, -2},
                 {1234.5, 1234},
                 {1235.5, 1236},
                 {0.49, 0},
                 {-7.6, -8},
                 {2147483647.0, INT32_MAX},
                 {2147483647.5, INT32_MAX},
                 {1e20, INT32_MAX},
                 {inf, INT32_MAX},
                 {-2147483648.0, INT32_MIN},
                 {-2147483648.5, INT32_MIN},
                 {-inf, INT32_MIN},
                 {nan, 0}})
    EXPECT_EQ(RoundAmount(c.amount), c.rounded) << c.amount;
}

TEST(CountExploredSectors, BitsOfSectorsOneToTheCountAndAtMost5000) {
  host::UserRecord u;
  u.explored[0] = 128;
  EXPECT_EQ(CountExploredSectors(u, 1), 1);
  EXPECT_EQ(CountExploredSectors(u, 0), 0);
  u.explored[0] = 1;
  EXPECT_EQ(CountExploredSectors(u, 7), 0);
  EXPECT_EQ(CountExploredSectors(u, 8), 1);
  u.explored[1] = 0xC0;  // sectors 9 and 10
  EXPECT_EQ(CountExploredSectors(u, 9), 2);
  EXPECT_EQ(CountExploredSectors(u, 10), 3);
  u.explored.fill(0xFF);
  EXPECT_EQ(CountExploredSectors(u, 4999), 4999);
  EXPECT_EQ(CountExploredSectors(u, 5000), 5000);
  EXPECT_EQ(CountExploredSectors(u, 65535), 5000);
}

// The calculation as described, one record read per term family and
// player, with every weight looked up anew.
std::int32_t ValueByRecords(const host::Game& game, const WeightLines& weights, std::uint16_t n,
                            const host::UserRecord& u) {
  std::uint32_t v = 0;
  auto add = [&](const char* key, std::int64_t q) {
    v += static_cast<std::uint32_t>(LookupWeight(weights, key)) * static_cast<std::uint32_t>(q);
  };
  int explored = 0;
  for (std::uint32_t s = 1; s <= game.config.sectorCount; ++s)
    if (host::SectorExplored(u, static_cast<std::uint16_t>(s))) ++explored;
  add("SectorsExplored", explored);
  add("BountyAmount", RoundAmount(u.bountyAmount));
  add("NumberOfBounties", u.numberOfBounties);
  add("ContractAmount", RoundAmount(u.contractAmount));
  add("NumberOfContracts", u.numberOfContracts);
  add("BankBalance", RoundAmount(u.bankBalance));
  add("TimesBlownUp", u.timesBlownUp);
  if (u.corpNumber != 0) add("InCorp", 1);
  const std::int64_t alignment = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(LookupWeight(weights, "Alignment")) * static_cast<std::uint32_t>(u.alignment));
  v += static_cast<std::uint32_t>(alignment < 0 ? -alignment : alignment);
  add("Experience", u.experience);
  add("CreditsOnHand", RoundAmount(u.creditsOnHand));
  for (std::uint32_t s = 1; s <= game.config.sectorCount; ++s) {
    host::SectorRecord r;
    EXPECT_FALSE(ReadSectorRecord(game, static_cast<std::uint16_t>(s), r));
    if (r.deployedFighters > 0 && host::OwnedBy(r.fighterOwner, n, u)) add("DeployedFighters", r.deployedFighters);
    if (r.deployedArmidMines > 0 && host::OwnedBy(r.mineOwner, n, u)) add("DeployedArmidMines", r.deployedArmidMines);
    if (r.deployedLimpetMines > 0 && host::OwnedBy(r.mineOwner, n, u))
      add("DeployedLimpetMines", r.deployedLimpetMines);
  }
  for (std::uint32_t k = 1; k <= game.config.shipCount; ++k) {
    host::ShipRecord s;
    EXPECT_FALSE(host::ReadShipRecord(game, static_cast<std::uint16_t>(k), s));
    if (s.active != 1 || !host::OwnedBy(s.owner, n, u)) continue;
    add("Kills", s.kills);
    add("Shields", s.shields);
    add("Fighters", s.fighters);
    add("Holds", s.holds);
    add("OreInventory", s.oreInventory);
    add("OrganicsInventory", s.organicsInventory);
    add("EquipmentInventory", s.equipmentInventory);
    add("Colonists", s.colonists);
    add("TranswarpAvailable", s.transwarpAvailable);
    add("CloakingDevices", s.cloakingDevices);
    add("Cloaked", s.cloaked);
    add("LongRangeScanner", s.longRangeScanner);
    add("GenesisTorpedos", s.genesisTorpedos);
    add("ArmidMines", s.armidMines);
    add("LimpetMines", s.limpetMines);
    add("Beacons", s.beacons);
    add("Photons", s.photons);
    add("Detonators", s.detonators);
    add("CorbomiteLevel", s.corbomiteLevel);
    add("EtherProbes", s.etherProbes);
    add("MineDisruptors", s.mineDisruptors);
    add("PsychicProbes", s.psychicProbes);
    add("PlanetScanner", s.planetScanner);
    add("AttachedLimpets", s.attachedLimpets);
    add("InterdictorOn", s.interdictorOn);
  }
  for (std::uint32_t k = 1; k <= game.config.planetCount; ++k) {
    host::PlanetRecord p;
    EXPECT_FALSE(ReadPlanetRecord(game, static_cast<std::uint16_t>(k), p));
    if (p.active != 1 || !host::OwnedBy(p.owner, n, u)) continue;
    add("ColonistsInOre", p.colonistsInOre);
    add("ColonistsInOrganics", p.colonistsInOrganics);
    add("ColonistsInEquipment", p.colonistsInEquipment);
    add("OreOnHand", p.oreOnHand);
    add("OrganicsOnHand", p.organicsOnHand);
    add("EquipmentOnHand", p.equipmentOnHand);
    add("FightersOnHand", p.fightersOnHand);
    add("CitadelLevel", p.citadelLevel);
    add("ShieldLevel", p.shieldLevel);
    add("TreasuryCredits", RoundAmount(p.treasuryCredits));
    add("TransporterLevel", p.transporterLevel);
    add("InterdictorGeneratorOn", p.interdictorGeneratorOn);
  }
  return static_cast<std::int32_t>(v);
}

class CalculateTest : public testgame::ScoringGameTest {
 protected:
  // As a run calculates: the files are read at the first value only.
  std::int32_t Value(std::uint16_t n, const host::UserRecord& u) {
    if (!calculation) {
      calculation.emplace();
      EXPECT_FALSE(StartValueCalculation(game, weights, *calculation));
    }
    return CalculatedValue(*calculation, n, u);
  }
  void ResetCalculation() { calculation.reset(); }
  std::optional<ValueCalculation> calculation;
};

TEST_F(CalculateTest, UserTermsWithTheDefaultWeights) {
  Game g;
  g.users.assign(4, ActiveUser());
  g.sectors.resize(3);
  Install(g);
  UseDefaultWeights();
  host::UserRecord plain = ActiveUser();
  plain.experience = 50;
  const std::int32_t base = Value(1, plain);
  EXPECT_EQ(base, 50);

  host::UserRecord u = plain;
  u.timesBlownUp = 3;
  EXPECT_EQ(Value(1, u), base - 15);
  u = plain;
  u.numberOfBounties = 2;
  EXPECT_EQ(Value(1, u), base - 10);
  u = plain;
  u.numberOfContracts = 1;
  EXPECT_EQ(Value(1, u), base - 10);
  u = plain;
  u.alignment = -200;
  EXPECT_EQ(Value(1, u), base + 200);
  u.alignment = 200;
  EXPECT_EQ(Value(1, u), base + 200);
  u = plain;
  u.corpNumber = 2;
  EXPECT_EQ(Value(1, u), base + 10);
  u = plain;
  u.explored[0] = 0xFF;  // sectors 1 to 8, of which 3 exist
  EXPECT_EQ(Value(1, u), base + 3);
  u = plain;
  u.bankBalance = 1e9;  // weight 0 by default
  u.creditsOnHand = 77;
  EXPECT_EQ(Value(1, u), base);
}

TEST_F(CalculateTest, RealAmountsAreRoundedHalvesToEven) {
  Game g;
  g.users.assign(1, ActiveUser());
  Install(g);
  weights[0] = "BankBalance=1";
  host::UserRecord u = ActiveUser();
  u.bankBalance = 1234.5;
  EXPECT_EQ(Value(1, u), 1234);
  u.bankBalance = 1235.5;
  EXPECT_EQ(Value(1, u), 1236);
}

TEST_F(CalculateTest, OwnedThingsWithTheDefaultWeights) {
  Game g;
  g.users.assign(5, ActiveUser());
  host::ShipRecord ship;
  ship.active = 1;
  ship.owner = 1;
  ship.fighters = 100;
  ship.holds = 20;
  g.ships.push_back(ship);  // 1: user 1, 1200
  ship.active = 0;
  g.ships.push_back(ship);  // 2: destroyed
  ship.active = 1;
  ship.owner = 0;
  g.ships.push_back(ship);  // 3: nobody's
  host::PlanetRecord planet;
  planet.active = 1;
  planet.owner = -4;
  planet.citadelLevel = 2;
  planet.oreOnHand = 7;
  g.planets.push_back(planet);  // corporation 4: 107
  host::SectorRecord sector;
  sector.deployedFighters = 500;
  sector.fighterOwner = 1;
  sector.deployedArmidMines = 3;
  sector.mineOwner = 2;
  g.sectors.push_back(sector);
  sector.deployedFighters = -5;  // only more than 0 counts
  sector.deployedArmidMines = 0;
  sector.deployedLimpetMines = 4;
  sector.mineOwner = 1;
  g.sectors.push_back(sector);
  Install(g);
  UseDefaultWeights();

  const host::UserRecord loner = ActiveUser();
  EXPECT_EQ(Value(1, loner), 1200 + 5000 + 40);
  EXPECT_EQ(Value(2, loner), 30);
  EXPECT_EQ(Value(3, loner), 0);
  host::UserRecord member = ActiveUser();
  member.corpNumber = 4;
  EXPECT_EQ(Value(3, member), 10 + 107);
  EXPECT_EQ(Value(5, member), 10 + 107);
  // Corporation 4 does not own what user 4 owns, nor the other way round.
  host::UserRecord other = ActiveUser();
  other.corpNumber = 1;
  EXPECT_EQ(Value(4, other), 10);
}

TEST_F(CalculateTest, SameValuesAsRecordByRecordOnRandomGamesWithOverflow) {
  std::mt19937 rng(20240611);
  auto any32 = [&] { return static_cast<std::int32_t>(rng()); };
  auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  auto qty32 = [&] { return pick(0, 3) == 0 ? any32() : pick(-100, 100000); };
  auto owner = [&] { return static_cast<std::int16_t>(pick(0, 4) == 0 ? pick(-6, 0) : pick(0, 45)); };
  auto amount = [&] {
    switch (pick(0, 3)) {
      case 0: return pick(-1000, 1000) + 0.5;
      case 1: return std::ldexp(static_cast<double>(any32()), pick(0, 40));
      default: return static_cast<double>(pick(-100000, 100000)) / 4;
    }
  };
  Game g;
  for (int n = 0; n < 40; ++n) {
    host::UserRecord u = ActiveUser();
    u.active = pick(0, 5) == 0 ? 0 : 1;
    u.corpNumber = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 0 : pick(1, 6));
    for (auto& b : u.explored) b = static_cast<std::uint8_t>(rng());
    u.bountyAmount = amount();
    u.contractAmount = amount();
    u.bankBalance = amount();
    u.creditsOnHand = amount();
    u.numberOfBounties = static_cast<std::uint16_t>(rng());
    u.numberOfContracts = static_cast<std::uint16_t>(rng());
    u.timesBlownUp = static_cast<std::uint8_t>(rng());
    u.alignment = qty32();
    u.experience = qty32();
    g.users.push_back(u);
  }
  for (int k = 0; k < 700; ++k) {
    host::SectorRecord s;
    s.deployedFighters = qty32();
    s.fighterOwner = owner();
    s.deployedArmidMines = static_cast<std::uint8_t>(rng());
    s.deployedLimpetMines = static_cast<std::uint8_t>(rng());
    s.mineOwner = owner();
    g.sectors.push_back(s);
  }
  for (int k = 0; k < 300; ++k) {
    host::ShipRecord s;
    s.active = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 2) : 1);
    s.owner = owner();
    s.shields = qty32();
    s.fighters = qty32();
    // Every field, so that a field paired with the wrong weight shows.
    for (std::uint8_t* b :
         {&s.holds, &s.oreInventory, &s.organicsInventory, &s.equipmentInventory, &s.colonists, &s.transwarpAvailable,
          &s.cloakingDevices, &s.cloaked, &s.longRangeScanner, &s.genesisTorpedos, &s.armidMines, &s.limpetMines,
          &s.photons, &s.detonators, &s.psychicProbes, &s.planetScanner, &s.interdictorOn})
      *b = static_cast<std::uint8_t>(rng());
    for (std::uint16_t* w :
         {&s.kills, &s.beacons, &s.corbomiteLevel, &s.etherProbes, &s.mineDisruptors, &s.attachedLimpets})
      *w = static_cast<std::uint16_t>(rng());
    g.ships.push_back(s);
  }
  for (int k = 0; k < 200; ++k) {
    host::PlanetRecord p;
    p.active = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 2) : 1);
    p.owner = owner();
    for (std::int32_t* q : {&p.colonistsInOre, &p.colonistsInOrganics, &p.colonistsInEquipment, &p.oreOnHand,
                            &p.organicsOnHand, &p.equipmentOnHand, &p.fightersOnHand})
      *q = qty32();
    p.citadelLevel = static_cast<std::uint8_t>(rng());
    p.shieldLevel = static_cast<std::uint16_t>(rng());
    p.treasuryCredits = amount();
    p.transporterLevel = static_cast<std::uint16_t>(rng());
    p.interdictorGeneratorOn = static_cast<std::uint8_t>(rng());
    g.planets.push_back(p);
  }
  Install(g);
  // Weights both small and large enough to overflow every sum.
  std::size_t i = 0;
  for (const char* line : DefaultValueLines) {
    const std::string text = line;
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    const std::int32_t w = pick(0, 2) == 0 ? any32() : pick(-50, 50);
    weights[i++] = text.substr(0, eq) + "=" + std::to_string(w);
  }
  int overflowing = 0;
  for (std::size_t k = 1; k <= g.users.size(); ++k) {
    const auto n = static_cast<std::uint16_t>(k);
    host::UserRecord u;
    ASSERT_FALSE(host::ReadUserRecord(game, n, u));
    const std::int32_t expected = ValueByRecords(game, weights, n, u);
    EXPECT_EQ(Value(n, u), expected) << "user " << n;
    if (std::abs(static_cast<double>(expected)) > 1e9) ++overflowing;
  }
  EXPECT_GT(overflowing, 0);
}

TEST_F(CalculateTest, FilesAreReadOnceAtTheFirstCalculation) {
  Game g;
  g.users.assign(2, ActiveUser());
  host::ShipRecord ship;
  ship.active = 1;
  ship.owner = 2;
  ship.kills = 3;
  g.ships.push_back(ship);
  Install(g);
  weights[0] = "Kills=10";
  EXPECT_EQ(Value(1, ActiveUser()), 0);
  // A later change of the file is not seen within the run; a new run sees it.
  ASSERT_FALSE(host::CloseHostFiles(game));
  std::filesystem::remove(dir / "SLSHIP.DAT");
  testsupport::WriteFile(dir / "SLSHIP.DAT", std::string(2 * host::ShipRecordSize, '\0'));
  ASSERT_FALSE(host::OpenHostFiles(game));
  EXPECT_EQ(Value(2, ActiveUser()), 30);
  ResetCalculation();
  EXPECT_EQ(Value(2, ActiveUser()), 0);
}

TEST_F(CalculateTest, ShortFileIsReportedAndReturnedWithItsExitCode) {
  Game g;
  g.users.assign(1, ActiveUser());
  g.sectors.resize(5000);
  g.ships.resize(3);
  g.planets.resize(2);
  Install(g);
  game.config.shipCount = 4;  // record 4 is missing
  game.config.planetCount = 2;
  ValueCalculation c;
  const host::GameFileFailure failure = StartValueCalculation(game, weights, c);
  EXPECT_EQ(failure.exitCode, host::InfoOf(host::HostFile::Ships).exitCode);
  EXPECT_EQ(failure.status.code, platform::dos::DiskReadError);
  EXPECT_EQ(failure.operation.rfind("READING Record #4, ", 0), 0u) << failure.operation;
  // Reported where it failed (the screen's line cuts a long path).
  EXPECT_NE(testgame::ScreenText().find("This error occurred: READING Record #4, "), std::string::npos);
}

}  // namespace
