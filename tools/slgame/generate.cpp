#include <algorithm>
#include <cstring>

#include "host/records.h"
#include "slgame.h"

namespace slgame {

namespace {

// splitmix64: the same game for the same seed on every machine.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n - 1
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint64_t>(percent); }
};

const char* const FirstParts[] = {"Zed", "Kira", "Vox",  "Talon", "Nyx",  "Orin", "Sable", "Quill", "Rhea",
                                  "Dax", "Luma", "Brak", "Cyra",  "Moss", "Juno", "Fenn",  "Ilsa",  "Kord"};
const char* const LastParts[] = {"Starfall", "Voidrunner", "Blackwell", "Ironhand", "Quasar", "Hale",
                                 "Drift",    "Novak",      "Ember",     "Corsair",  "Vance",  "Orbit"};

std::string TraderName(Random& r, std::size_t n) {
  // One draw a statement: the operands of one expression are evaluated in
  // an order the compiler chooses, which differs between machines.
  const std::string first = FirstParts[r.Below(std::size(FirstParts))];
  const std::string last = LastParts[r.Below(std::size(LastParts))];
  std::string name = first + " " + last;
  if (r.Chance(3)) name += " the Magnificent Terror of the Outer Rim";
  return (name + " " + std::to_string(n)).substr(0, host::FieldCapacity(host::UserRecordFields, "name"));
}

std::int16_t OwnerOf(Random& r, std::uint32_t users, std::size_t corporations) {
  if (corporations > 0 && r.Chance(35))
    return static_cast<std::int16_t>(-r.Between(1, static_cast<std::int64_t>(corporations)));
  if (users > 0 && r.Chance(85)) return static_cast<std::int16_t>(std::min<std::int64_t>(r.Between(1, users), 32767));
  return 0;
}

const char* const LogTemplates[] = {
    "~c%1 ~Bdestroyed~c the ship of ~E%2~c in sector ~F%s",
    "~5%1~c colonised a planet in sector ~G%s",
    "~Z~B ALERT ~c%1 hit a mine field in sector ~F%s",
    "~2%1~h traded ~~ore~~ with ~3%2",
    "~0%1 ~6was blown up~h by ~b%2~h's fighters",
    "~K Corporation news ~h: ~C%1~h joined a corporation",
    "~A%1 ~hreached sector ~q%s~h first",
    "   ~i%1 went bankrupt   ",
};

std::string LogLine(Random& r, const std::string& a, const std::string& b, std::uint32_t sectors) {
  std::string line = LogTemplates[r.Below(std::size(LogTemplates))];
  auto replace = [&](const std::string& key, const std::string& value) {
    std::size_t at = line.find(key);
    if (at != std::string::npos) line.replace(at, key.size(), value);
  };
  replace("%1", a);
  replace("%2", b);
  replace("%s", std::to_string(r.Between(1, std::max<std::uint32_t>(sectors, 1))));
  return line.substr(0, host::FieldCapacity(host::LogRecordFields, "text"));
}

void SetExplored(std::uint8_t* bitmap, std::uint32_t s) {
  bitmap[(s - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((s - 1) % 8));
}

}  // namespace

void GenerateGame(const GenerateOptions& o, Game& game) {
  game = Game{};
  Random r{o.seed};
  const std::uint32_t users = std::min<std::uint32_t>(o.users, 65535);
  const std::uint32_t active = static_cast<std::uint32_t>(
      std::min<std::int64_t>(o.active < 0 ? std::min<std::uint32_t>(users, 500) : o.active, users));
  const std::uint32_t sectors = std::min<std::uint32_t>(o.sectors, 65535);
  const std::uint32_t ships = std::min<std::uint32_t>(o.ships, 65535);
  const std::uint32_t planets = std::min<std::uint32_t>(o.planets, 65535);
  game.corporations = std::min<std::size_t>(255, std::max<std::size_t>(1, users / 6));

  host::ConfigRecord c;
  std::memset(c.bytes.data(), 0, c.bytes.size());
  c.fallbackDay = static_cast<std::int16_t>(366 + r.Below(1000));
  c.gameDay = static_cast<std::int16_t>(c.fallbackDay + static_cast<std::int64_t>(r.Below(400)));
  c.sectorCount = static_cast<std::uint16_t>(sectors);
  c.userCount = static_cast<std::uint16_t>(users);
  c.shipCount = static_cast<std::uint16_t>(ships);
  c.planetCount = static_cast<std::uint16_t>(planets);
  host::EncodeConfig(c, game.config.data());

  game.users.bytes.assign((users + 1) * host::UserRecordSize, 0);
  game.ships.bytes.assign((ships + 1) * host::ShipRecordSize, 0);
  game.planets.bytes.assign((planets + 1) * host::PlanetRecordSize, 0);
  game.sectors.bytes.assign((sectors + 1) * host::SectorRecordSize, 0);

  // Exactly `active` traders are active. The numbers the ranking has room
  // for (1 to 500) are filled first, spread over that range, so that a game
  // with 500 or more active users ranks 500 players; the rest are spread
  // over the higher numbers.
  std::vector<std::uint8_t> isActive(users + 1, 0);
  auto spread = [&](std::uint32_t from, std::uint32_t to, std::uint32_t wanted) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t n = from; n <= to; ++n) order.push_back(n);
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<std::size_t>(r.Below(i))]);
    for (std::uint32_t k = 0; k < wanted && k < order.size(); ++k) isActive[order[k]] = 1;
  };
  constexpr std::uint32_t Ranked = 500;
  const std::uint32_t low = std::min(users, Ranked);
  spread(1, low, std::min(active, low));
  if (active > low) spread(low + 1, users, active - low);

  std::vector<std::string> names(users + 1);
  const std::uint32_t exploredLimit = std::min<std::uint32_t>(sectors, 5000);
  std::int32_t lastExperience = 0;
  for (std::uint32_t n = 1; n <= users; ++n) {
    host::UserRecord u;
    names[n] = TraderName(r, n);
    u.name = names[n];
    u.active = isActive[n] ? 1 : static_cast<std::uint8_t>(r.Chance(50) ? 0 : 2);
    u.corpNumber =
        r.Chance(60) ? static_cast<std::uint8_t>(r.Between(1, static_cast<std::int64_t>(game.corporations))) : 0;
    u.alignment = r.Chance(10) ? 0 : static_cast<std::int32_t>(r.Between(-3000, 3000));
    u.experience =
        r.Chance(5) ? lastExperience : static_cast<std::int32_t>(r.Below(std::uint64_t{1} << r.Between(0, 23)));
    lastExperience = u.experience;
    u.shipNumber = ships == 0 ? 0 : static_cast<std::uint16_t>(n <= ships ? n : r.Between(1, ships));
    u.timesBlownUp = static_cast<std::uint8_t>(r.Below(6));
    u.bankBalance = static_cast<double>(r.Below(2000000)) / 2;
    u.creditsOnHand = static_cast<double>(r.Below(200000)) / 4;
    if (r.Chance(10)) {
      u.bountyAmount = static_cast<double>(r.Below(50000));
      u.numberOfBounties = static_cast<std::uint16_t>(r.Between(1, 5));
    }
    if (r.Chance(10)) {
      u.contractAmount = static_cast<double>(r.Below(80000));
      u.numberOfContracts = static_cast<std::uint16_t>(r.Between(1, 4));
    }
    for (int ranges = static_cast<int>(r.Below(5)); ranges > 0 && exploredLimit > 0; --ranges) {
      std::uint32_t from = static_cast<std::uint32_t>(r.Between(1, exploredLimit));
      std::uint32_t to = std::min<std::uint32_t>(exploredLimit, from + static_cast<std::uint32_t>(r.Below(80)));
      for (std::uint32_t s = from; s <= to; ++s) SetExplored(u.explored.data(), s);
    }
    host::EncodeUser(u, game.users.At(n));
  }

  for (std::uint32_t n = 1; n <= ships; ++n) {
    host::ShipRecord s;
    s.active = r.Chance(93) ? 1 : 0;
    s.owner = n <= users ? static_cast<std::int16_t>(std::min<std::uint32_t>(n, 32767))
                         : OwnerOf(r, users, game.corporations);
    s.shipType = static_cast<std::uint8_t>(r.Chance(2) ? r.Between(20, 30) : static_cast<std::int64_t>(r.Below(20)));
    s.shields = static_cast<std::int32_t>(r.Below(5000));
    s.fighters = static_cast<std::int32_t>(r.Below(20000));
    s.holds = static_cast<std::uint8_t>(r.Between(10, 250));
    s.oreInventory = static_cast<std::uint8_t>(r.Below(s.holds / 3 + 1));
    s.organicsInventory = static_cast<std::uint8_t>(r.Below(s.holds / 3 + 1));
    s.equipmentInventory = static_cast<std::uint8_t>(r.Below(s.holds / 3 + 1));
    s.colonists = static_cast<std::uint8_t>(r.Below(50));
    s.transwarpAvailable = r.Chance(20);
    s.cloakingDevices = static_cast<std::uint8_t>(r.Below(4));
    s.cloaked = s.cloakingDevices > 0 && r.Chance(30);
    s.longRangeScanner = r.Chance(50);
    s.genesisTorpedos = static_cast<std::uint8_t>(r.Below(6));
    s.armidMines = static_cast<std::uint8_t>(r.Below(30));
    s.limpetMines = static_cast<std::uint8_t>(r.Below(30));
    s.kills = static_cast<std::uint16_t>(r.Below(200));
    s.beacons = static_cast<std::uint16_t>(r.Below(20));
    s.photons = static_cast<std::uint8_t>(r.Below(10));
    s.detonators = static_cast<std::uint8_t>(r.Below(5));
    s.corbomiteLevel = static_cast<std::uint16_t>(r.Below(1000));
    s.etherProbes = static_cast<std::uint16_t>(r.Below(30));
    s.mineDisruptors = static_cast<std::uint16_t>(r.Below(30));
    s.psychicProbes = r.Chance(20);
    s.planetScanner = r.Chance(30);
    s.attachedLimpets = static_cast<std::uint16_t>(r.Chance(10) ? r.Below(5) : 0);
    s.interdictorOn = r.Chance(5);
    host::EncodeShip(s, game.ships.At(n));
  }

  for (std::uint32_t n = 1; n <= planets; ++n) {
    host::PlanetRecord p;
    p.active = r.Chance(90) ? 1 : 0;
    p.owner = OwnerOf(r, users, game.corporations);
    p.colonistsInOre = static_cast<std::int32_t>(r.Below(30000));
    p.colonistsInOrganics = static_cast<std::int32_t>(r.Below(30000));
    p.colonistsInEquipment = static_cast<std::int32_t>(r.Below(30000));
    p.oreOnHand = static_cast<std::int32_t>(r.Below(100000));
    p.organicsOnHand = static_cast<std::int32_t>(r.Below(100000));
    p.equipmentOnHand = static_cast<std::int32_t>(r.Below(100000));
    p.fightersOnHand = static_cast<std::int32_t>(r.Below(50000));
    p.citadelLevel = static_cast<std::uint8_t>(r.Below(7));
    p.shieldLevel = static_cast<std::uint16_t>(r.Below(500));
    p.treasuryCredits = static_cast<double>(r.Below(10000000)) / 2;
    p.transporterLevel = static_cast<std::uint16_t>(r.Below(10));
    p.interdictorGeneratorOn = r.Chance(5);
    host::EncodePlanet(p, game.planets.At(n));
  }

  for (std::uint32_t n = 1; n <= sectors; ++n) {
    if (!r.Chance(20)) continue;
    host::SectorRecord s;
    s.deployedFighters = static_cast<std::int32_t>(r.Below(10000));
    s.fighterOwner = OwnerOf(r, users, game.corporations);
    if (r.Chance(40)) {
      s.deployedArmidMines = static_cast<std::uint8_t>(r.Below(256));
      s.deployedLimpetMines = static_cast<std::uint8_t>(r.Below(256));
      s.mineOwner = OwnerOf(r, users, game.corporations);
    }
    host::EncodeSector(s, game.sectors.At(n));
  }

  game.logs.bytes.assign(static_cast<std::size_t>(o.logLines) * host::LogRecordSize, 0);
  for (std::uint32_t n = 0; n < o.logLines; ++n) {
    host::LogRecord l;
    std::string a = users ? names[static_cast<std::size_t>(r.Between(1, users))] : "Nobody";
    std::string b = users ? names[static_cast<std::size_t>(r.Between(1, users))] : "Nobody";
    l.text = LogLine(r, a, b, sectors);
    host::EncodeLog(l, game.logs.At(n));
  }
}

}  // namespace slgame
