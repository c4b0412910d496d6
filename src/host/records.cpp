#include "host/records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

double GetDouble(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return std::bit_cast<double>(v);
}

namespace {
constexpr std::uint64_t Real48FractionTop = std::uint64_t{1} << 39;  // the hidden bit's place
constexpr std::uint64_t Real48FractionMask = Real48FractionTop - 1;
}  // namespace

double GetReal48(const std::uint8_t* p) {
  int e = p[0];
  if (e == 0) return 0.0;
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | p[i];
  bool negative = (m >> 39) & 1;
  std::uint64_t f = m & Real48FractionMask;
  double value = std::ldexp(static_cast<double>(Real48FractionTop | f), e - 129 - 39);
  return negative ? -value : value;
}

void PutWord(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutInteger(std::uint8_t* p, std::int16_t v) { PutWord(p, static_cast<std::uint16_t>(v)); }

void PutLongInt(std::uint8_t* p, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void PutDouble(std::uint8_t* p, double v) {
  std::uint64_t u = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Real48 has no infinities, NaNs or denormals: zero, NaN and anything below
// the smallest normal (2^-128) become 0; values past the largest Real48
// (infinities included) saturate to it with their sign. Otherwise the
// fraction is rounded to the nearest 39 bits, ties to even.
void PutReal48(std::uint8_t* p, double v) {
  std::memset(p, 0, 6);
  if (v == 0.0 || std::isnan(v)) return;
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  int e = 255;
  std::uint64_t f = Real48FractionMask;
  if (!std::isinf(a)) {
    int ex = 0;
    double fr = std::frexp(a, &ex);  // a = fr * 2^ex, fr in [0.5, 1)
    std::uint64_t m = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(fr, 40)));
    e = ex + 128;
    if (m == (Real48FractionTop << 1)) {
      m = Real48FractionTop;
      ++e;
    }
    if (e < 1) return;
    if (e <= 255) {
      f = m & Real48FractionMask;
    } else {
      e = 255;
      f = Real48FractionMask;
    }
  }
  std::uint64_t bits = f | (negative ? Real48FractionTop : 0);
  p[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * (i - 1)));
}

namespace {
// Into a text that may keep its room from the record decoded before.
void AssignText(const std::uint8_t* p, std::size_t maxLength, std::string& text) {
  std::size_t length = std::min<std::size_t>(p[0], maxLength);
  text.assign(reinterpret_cast<const char*>(p + 1), length);
}
}  // namespace

std::string GetText(const std::uint8_t* p, std::size_t maxLength) {
  std::string text;
  AssignText(p, maxLength, text);
  return text;
}

void PutText(std::uint8_t* p, const std::string& text, std::size_t capacity) {
  std::size_t length = std::min({text.size(), capacity, std::size_t{255}});
  std::memset(p, 0, capacity + 1);
  p[0] = static_cast<std::uint8_t>(length);
  std::memcpy(p + 1, text.data(), length);
}

// Each record's offsets, taken from its field table by name at compile time.
namespace ConfigAt {
constexpr std::size_t fallbackDay = FieldOffset(ConfigRecordFields, "fallbackDay");
constexpr std::size_t sectorCount = FieldOffset(ConfigRecordFields, "sectorCount");
constexpr std::size_t userCount = FieldOffset(ConfigRecordFields, "userCount");
constexpr std::size_t shipCount = FieldOffset(ConfigRecordFields, "shipCount");
constexpr std::size_t planetCount = FieldOffset(ConfigRecordFields, "planetCount");
constexpr std::size_t gameDay = FieldOffset(ConfigRecordFields, "gameDay");
}  // namespace ConfigAt

void DecodeConfig(const std::uint8_t* bytes, ConfigRecord& r) {
  std::memcpy(r.bytes.data(), bytes, ConfigRecordSize);
  r.fallbackDay = GetInteger(bytes + ConfigAt::fallbackDay);
  r.sectorCount = GetWord(bytes + ConfigAt::sectorCount);
  r.userCount = GetWord(bytes + ConfigAt::userCount);
  r.shipCount = GetWord(bytes + ConfigAt::shipCount);
  r.planetCount = GetWord(bytes + ConfigAt::planetCount);
  r.gameDay = GetInteger(bytes + ConfigAt::gameDay);
}

void EncodeConfig(const ConfigRecord& r, std::uint8_t* bytes) {
  std::memcpy(bytes, r.bytes.data(), ConfigRecordSize);
  PutInteger(bytes + ConfigAt::fallbackDay, r.fallbackDay);
  PutWord(bytes + ConfigAt::sectorCount, r.sectorCount);
  PutWord(bytes + ConfigAt::userCount, r.userCount);
  PutWord(bytes + ConfigAt::shipCount, r.shipCount);
  PutWord(bytes + ConfigAt::planetCount, r.planetCount);
  PutInteger(bytes + ConfigAt::gameDay, r.gameDay);
}

namespace UserAt {
constexpr std::size_t name = FieldOffset(UserRecordFields, "name");
constexpr std::size_t explored = FieldOffset(UserRecordFields, "explored");
constexpr std::size_t bountyAmount = FieldOffset(UserRecordFields, "bountyAmount");
constexpr std::size_t numberOfBounties = FieldOffset(UserRecordFields, "numberOfBounties");
constexpr std::size_t contractAmount = FieldOffset(UserRecordFields, "contractAmount");
constexpr std::size_t numberOfContracts = FieldOffset(UserRecordFields, "numberOfContracts");
constexpr std::size_t bankBalance = FieldOffset(UserRecordFields, "bankBalance");
constexpr std::size_t timesBlownUp = FieldOffset(UserRecordFields, "timesBlownUp");
constexpr std::size_t corpNumber = FieldOffset(UserRecordFields, "corpNumber");
constexpr std::size_t active = FieldOffset(UserRecordFields, "active");
constexpr std::size_t alignment = FieldOffset(UserRecordFields, "alignment");
constexpr std::size_t experience = FieldOffset(UserRecordFields, "experience");
constexpr std::size_t shipNumber = FieldOffset(UserRecordFields, "shipNumber");
constexpr std::size_t creditsOnHand = FieldOffset(UserRecordFields, "creditsOnHand");
constexpr std::size_t nameCapacity = FieldCapacity(UserRecordFields, "name");
}  // namespace UserAt

void DecodeUser(const std::uint8_t* b, UserRecord& r) {
  using namespace UserAt;
  AssignText(b + name, nameCapacity, r.name);
  std::memcpy(r.exploredSectors.data(), b + explored, r.exploredSectors.size());
  r.bountyAmount = GetDouble(b + bountyAmount);
  r.numberOfBounties = GetWord(b + numberOfBounties);
  r.contractAmount = GetDouble(b + contractAmount);
  r.numberOfContracts = GetWord(b + numberOfContracts);
  r.bankBalance = GetDouble(b + bankBalance);
  r.timesBlownUp = b[timesBlownUp];
  r.corpNumber = b[corpNumber];
  r.active = b[active];
  r.alignment = GetLongInt(b + alignment);
  r.experience = GetLongInt(b + experience);
  r.shipNumber = GetWord(b + shipNumber);
  r.creditsOnHand = GetReal48(b + creditsOnHand);
}

void EncodeUser(const UserRecord& r, std::uint8_t* b) {
  using namespace UserAt;
  std::memset(b, 0, UserRecordSize);
  PutText(b + name, r.name, nameCapacity);
  std::memcpy(b + explored, r.exploredSectors.data(), r.exploredSectors.size());
  PutDouble(b + bountyAmount, r.bountyAmount);
  PutWord(b + numberOfBounties, r.numberOfBounties);
  PutDouble(b + contractAmount, r.contractAmount);
  PutWord(b + numberOfContracts, r.numberOfContracts);
  PutDouble(b + bankBalance, r.bankBalance);
  b[timesBlownUp] = r.timesBlownUp;
  b[corpNumber] = r.corpNumber;
  b[active] = r.active;
  PutLongInt(b + alignment, r.alignment);
  PutLongInt(b + experience, r.experience);
  PutWord(b + shipNumber, r.shipNumber);
  PutReal48(b + creditsOnHand, r.creditsOnHand);
}

namespace ShipAt {
constexpr std::size_t active = FieldOffset(ShipRecordFields, "active");
constexpr std::size_t shields = FieldOffset(ShipRecordFields, "shields");
constexpr std::size_t fighters = FieldOffset(ShipRecordFields, "fighters");
constexpr std::size_t holds = FieldOffset(ShipRecordFields, "holds");
constexpr std::size_t oreInventory = FieldOffset(ShipRecordFields, "oreInventory");
constexpr std::size_t organicsInventory = FieldOffset(ShipRecordFields, "organicsInventory");
constexpr std::size_t equipmentInventory = FieldOffset(ShipRecordFields, "equipmentInventory");
constexpr std::size_t colonists = FieldOffset(ShipRecordFields, "colonists");
constexpr std::size_t owner = FieldOffset(ShipRecordFields, "owner");
constexpr std::size_t shipType = FieldOffset(ShipRecordFields, "shipType");
constexpr std::size_t transwarpAvailable = FieldOffset(ShipRecordFields, "transwarpAvailable");
constexpr std::size_t cloakingDevices = FieldOffset(ShipRecordFields, "cloakingDevices");
constexpr std::size_t cloaked = FieldOffset(ShipRecordFields, "cloaked");
constexpr std::size_t longRangeScanner = FieldOffset(ShipRecordFields, "longRangeScanner");
constexpr std::size_t genesisTorpedos = FieldOffset(ShipRecordFields, "genesisTorpedos");
constexpr std::size_t armidMines = FieldOffset(ShipRecordFields, "armidMines");
constexpr std::size_t limpetMines = FieldOffset(ShipRecordFields, "limpetMines");
constexpr std::size_t kills = FieldOffset(ShipRecordFields, "kills");
constexpr std::size_t beacons = FieldOffset(ShipRecordFields, "beacons");
constexpr std::size_t photons = FieldOffset(ShipRecordFields, "photons");
constexpr std::size_t detonators = FieldOffset(ShipRecordFields, "detonators");
constexpr std::size_t corbomiteLevel = FieldOffset(ShipRecordFields, "corbomiteLevel");
constexpr std::size_t etherProbes = FieldOffset(ShipRecordFields, "etherProbes");
constexpr std::size_t mineDisruptors = FieldOffset(ShipRecordFields, "mineDisruptors");
constexpr std::size_t psychicProbes = FieldOffset(ShipRecordFields, "psychicProbes");
constexpr std::size_t planetScanner = FieldOffset(ShipRecordFields, "planetScanner");
constexpr std::size_t attachedLimpets = FieldOffset(ShipRecordFields, "attachedLimpets");
constexpr std::size_t interdictorOn = FieldOffset(ShipRecordFields, "interdictorOn");
}  // namespace ShipAt

void DecodeShip(const std::uint8_t* b, ShipRecord& r) {
  using namespace ShipAt;
  r.active = b[active];
  r.shields = GetLongInt(b + shields);
  r.fighters = GetLongInt(b + fighters);
  r.holds = b[holds];
  r.oreInventory = b[oreInventory];
  r.organicsInventory = b[organicsInventory];
  r.equipmentInventory = b[equipmentInventory];
  r.colonists = b[colonists];
  r.owner = GetInteger(b + owner);
  r.shipType = b[shipType];
  r.transwarpAvailable = b[transwarpAvailable];
  r.cloakingDevices = b[cloakingDevices];
  r.cloaked = b[cloaked];
  r.longRangeScanner = b[longRangeScanner];
  r.genesisTorpedos = b[genesisTorpedos];
  r.armidMines = b[armidMines];
  r.limpetMines = b[limpetMines];
  r.kills = GetWord(b + kills);
  r.beacons = GetWord(b + beacons);
  r.photons = b[photons];
  r.detonators = b[detonators];
  r.corbomiteLevel = GetWord(b + corbomiteLevel);
  r.etherProbes = GetWord(b + etherProbes);
  r.mineDisruptors = GetWord(b + mineDisruptors);
  r.psychicProbes = b[psychicProbes];
  r.planetScanner = b[planetScanner];
  r.attachedLimpets = GetWord(b + attachedLimpets);
  r.interdictorOn = b[interdictorOn];
}

void EncodeShip(const ShipRecord& r, std::uint8_t* b) {
  using namespace ShipAt;
  std::memset(b, 0, ShipRecordSize);
  b[active] = r.active;
  PutLongInt(b + shields, r.shields);
  PutLongInt(b + fighters, r.fighters);
  b[holds] = r.holds;
  b[oreInventory] = r.oreInventory;
  b[organicsInventory] = r.organicsInventory;
  b[equipmentInventory] = r.equipmentInventory;
  b[colonists] = r.colonists;
  PutInteger(b + owner, r.owner);
  b[shipType] = r.shipType;
  b[transwarpAvailable] = r.transwarpAvailable;
  b[cloakingDevices] = r.cloakingDevices;
  b[cloaked] = r.cloaked;
  b[longRangeScanner] = r.longRangeScanner;
  b[genesisTorpedos] = r.genesisTorpedos;
  b[armidMines] = r.armidMines;
  b[limpetMines] = r.limpetMines;
  PutWord(b + kills, r.kills);
  PutWord(b + beacons, r.beacons);
  b[photons] = r.photons;
  b[detonators] = r.detonators;
  PutWord(b + corbomiteLevel, r.corbomiteLevel);
  PutWord(b + etherProbes, r.etherProbes);
  PutWord(b + mineDisruptors, r.mineDisruptors);
  b[psychicProbes] = r.psychicProbes;
  b[planetScanner] = r.planetScanner;
  PutWord(b + attachedLimpets, r.attachedLimpets);
  b[interdictorOn] = r.interdictorOn;
}

namespace PlanetAt {
constexpr std::size_t colonistsInOre = FieldOffset(PlanetRecordFields, "colonistsInOre");
constexpr std::size_t colonistsInOrganics = FieldOffset(PlanetRecordFields, "colonistsInOrganics");
constexpr std::size_t colonistsInEquipment = FieldOffset(PlanetRecordFields, "colonistsInEquipment");
constexpr std::size_t oreOnHand = FieldOffset(PlanetRecordFields, "oreOnHand");
constexpr std::size_t organicsOnHand = FieldOffset(PlanetRecordFields, "organicsOnHand");
constexpr std::size_t equipmentOnHand = FieldOffset(PlanetRecordFields, "equipmentOnHand");
constexpr std::size_t fightersOnHand = FieldOffset(PlanetRecordFields, "fightersOnHand");
constexpr std::size_t citadelLevel = FieldOffset(PlanetRecordFields, "citadelLevel");
constexpr std::size_t active = FieldOffset(PlanetRecordFields, "active");
constexpr std::size_t owner = FieldOffset(PlanetRecordFields, "owner");
constexpr std::size_t shieldLevel = FieldOffset(PlanetRecordFields, "shieldLevel");
constexpr std::size_t treasuryCredits = FieldOffset(PlanetRecordFields, "treasuryCredits");
constexpr std::size_t transporterLevel = FieldOffset(PlanetRecordFields, "transporterLevel");
constexpr std::size_t interdictorGeneratorOn = FieldOffset(PlanetRecordFields, "interdictorGeneratorOn");
}  // namespace PlanetAt

void DecodePlanet(const std::uint8_t* b, PlanetRecord& r) {
  using namespace PlanetAt;
  r.colonistsInOre = GetLongInt(b + colonistsInOre);
  r.colonistsInOrganics = GetLongInt(b + colonistsInOrganics);
  r.colonistsInEquipment = GetLongInt(b + colonistsInEquipment);
  r.oreOnHand = GetLongInt(b + oreOnHand);
  r.organicsOnHand = GetLongInt(b + organicsOnHand);
  r.equipmentOnHand = GetLongInt(b + equipmentOnHand);
  r.fightersOnHand = GetLongInt(b + fightersOnHand);
  r.citadelLevel = b[citadelLevel];
  r.active = b[active];
  r.owner = GetInteger(b + owner);
  r.shieldLevel = GetWord(b + shieldLevel);
  r.treasuryCredits = GetDouble(b + treasuryCredits);
  r.transporterLevel = GetWord(b + transporterLevel);
  r.interdictorGeneratorOn = b[interdictorGeneratorOn];
}

void EncodePlanet(const PlanetRecord& r, std::uint8_t* b) {
  using namespace PlanetAt;
  std::memset(b, 0, PlanetRecordSize);
  PutLongInt(b + colonistsInOre, r.colonistsInOre);
  PutLongInt(b + colonistsInOrganics, r.colonistsInOrganics);
  PutLongInt(b + colonistsInEquipment, r.colonistsInEquipment);
  PutLongInt(b + oreOnHand, r.oreOnHand);
  PutLongInt(b + organicsOnHand, r.organicsOnHand);
  PutLongInt(b + equipmentOnHand, r.equipmentOnHand);
  PutLongInt(b + fightersOnHand, r.fightersOnHand);
  b[citadelLevel] = r.citadelLevel;
  b[active] = r.active;
  PutInteger(b + owner, r.owner);
  PutWord(b + shieldLevel, r.shieldLevel);
  PutDouble(b + treasuryCredits, r.treasuryCredits);
  PutWord(b + transporterLevel, r.transporterLevel);
  b[interdictorGeneratorOn] = r.interdictorGeneratorOn;
}

namespace SectorAt {
constexpr std::size_t deployedFighters = FieldOffset(SectorRecordFields, "deployedFighters");
constexpr std::size_t fighterOwner = FieldOffset(SectorRecordFields, "fighterOwner");
constexpr std::size_t deployedArmidMines = FieldOffset(SectorRecordFields, "deployedArmidMines");
constexpr std::size_t deployedLimpetMines = FieldOffset(SectorRecordFields, "deployedLimpetMines");
constexpr std::size_t mineOwner = FieldOffset(SectorRecordFields, "mineOwner");
}  // namespace SectorAt

void DecodeSector(const std::uint8_t* b, SectorRecord& r) {
  using namespace SectorAt;
  r.deployedFighters = GetLongInt(b + deployedFighters);
  r.fighterOwner = GetInteger(b + fighterOwner);
  r.deployedArmidMines = b[deployedArmidMines];
  r.deployedLimpetMines = b[deployedLimpetMines];
  r.mineOwner = GetInteger(b + mineOwner);
}

void EncodeSector(const SectorRecord& r, std::uint8_t* b) {
  using namespace SectorAt;
  std::memset(b, 0, SectorRecordSize);
  PutLongInt(b + deployedFighters, r.deployedFighters);
  PutInteger(b + fighterOwner, r.fighterOwner);
  b[deployedArmidMines] = r.deployedArmidMines;
  b[deployedLimpetMines] = r.deployedLimpetMines;
  PutInteger(b + mineOwner, r.mineOwner);
}

namespace MessageAt {
constexpr std::size_t text = FieldOffset(MessageRecordFields, "text");
constexpr std::size_t toUser = FieldOffset(MessageRecordFields, "toUser");
constexpr std::size_t kind = FieldOffset(MessageRecordFields, "kind");
constexpr std::size_t timeText = FieldOffset(MessageRecordFields, "timeText");
constexpr std::size_t dateText = FieldOffset(MessageRecordFields, "dateText");
constexpr std::size_t textCapacity = FieldCapacity(MessageRecordFields, "text");
constexpr std::size_t timeCapacity = FieldCapacity(MessageRecordFields, "timeText");
constexpr std::size_t dateCapacity = FieldCapacity(MessageRecordFields, "dateText");
}  // namespace MessageAt

void DecodeMessage(const std::uint8_t* b, MessageRecord& r) {
  using namespace MessageAt;
  r.text = GetText(b + text, textCapacity);
  r.toUser = GetInteger(b + toUser);
  r.kind = GetInteger(b + kind);
  r.timeText = GetText(b + timeText, timeCapacity);
  r.dateText = GetText(b + dateText, dateCapacity);
}

void EncodeMessage(const MessageRecord& r, std::uint8_t* b) {
  using namespace MessageAt;
  std::memset(b, 0, MessageRecordSize);
  PutText(b + text, r.text, textCapacity);
  PutInteger(b + toUser, r.toUser);
  PutInteger(b + kind, r.kind);
  PutText(b + timeText, r.timeText, timeCapacity);
  PutText(b + dateText, r.dateText, dateCapacity);
}

namespace LogAt {
constexpr std::size_t text = FieldOffset(LogRecordFields, "text");
constexpr std::size_t textCapacity = FieldCapacity(LogRecordFields, "text");
}  // namespace LogAt

void DecodeLog(const std::uint8_t* b, LogRecord& r) { AssignText(b + LogAt::text, LogAt::textCapacity, r.text); }

std::string_view LogText(const std::uint8_t* b) {
  const std::uint8_t* p = b + LogAt::text;
  return {reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], LogAt::textCapacity)};
}

void EncodeLog(const LogRecord& r, std::uint8_t* b) { PutText(b + LogAt::text, r.text, LogAt::textCapacity); }

bool SectorExplored(const UserRecord& user, std::uint16_t s) {
  if (s == 0 || s > 5000) return false;
  std::size_t k = (s + 7u) / 8u;  // the bitmap's byte k, counting from 1
  int bit = 7 - ((s - 1) % 8);
  return (user.exploredSectors[k - 1] >> bit) & 1;
}

bool OwnedBy(std::int16_t owner, std::uint16_t userNumber, const UserRecord& user) {
  if (owner == 0) return false;
  if (owner == static_cast<std::int32_t>(userNumber)) return true;
  return user.corpNumber != 0 && owner == -static_cast<std::int32_t>(user.corpNumber);
}
