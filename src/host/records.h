// The game's records, decoded and encoded byte by byte at the offsets of
// their field tables (host/fields.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/fields.h"

// Little-endian fields and reals. The integers are inline: a pass over
// every record of a file reads its few fields straight from the bytes.
inline std::uint16_t GetWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::int16_t GetInteger(const std::uint8_t* p) { return static_cast<std::int16_t>(GetWord(p)); }
inline std::int32_t GetLongInt(const std::uint8_t* p) {
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}
double GetDouble(const std::uint8_t* p);
double GetReal48(const std::uint8_t* p);
void PutWord(std::uint8_t* p, std::uint16_t v);
void PutInteger(std::uint8_t* p, std::int16_t v);
void PutLongInt(std::uint8_t* p, std::int32_t v);
void PutDouble(std::uint8_t* p, double v);
void PutReal48(std::uint8_t* p, double v);  // nearest Real48; 0 for 0, tiny, NaN
// An integer field (a byte, word, integer or long integer, at offset) of an
// encoded record, as its decoder reads it, without decoding the rest.
template <FieldType type, std::size_t offset>
std::int32_t IntegerField(const std::uint8_t* record) {
  const std::uint8_t* p = record + offset;
  if constexpr (type == FieldType::Byte)
    return p[0];
  else if constexpr (type == FieldType::Word)
    return GetWord(p);
  else if constexpr (type == FieldType::Integer)
    return GetInteger(p);
  else {
    static_assert(type == FieldType::LongInt, "an integer field");
    return GetLongInt(p);
  }
}
// Length-prefixed text of at most maxLength characters (longer length bytes clipped).
std::string GetText(const std::uint8_t* p, std::size_t maxLength);
void PutText(std::uint8_t* p, const std::string& text, std::size_t capacity);  // rest zero

struct ConfigRecord {
  std::array<std::uint8_t, ConfigRecordSize> bytes{};  // all of it, as read
  std::int16_t fallbackDay = 0;
  std::uint16_t sectorCount = 0;
  std::uint16_t userCount = 0;
  std::uint16_t shipCount = 0;
  std::uint16_t planetCount = 0;
  std::int16_t gameDay = 0;
};
void DecodeConfig(const std::uint8_t* bytes, ConfigRecord& r);
void EncodeConfig(const ConfigRecord& r, std::uint8_t* bytes);  // the kept bytes with the fields over them

struct UserRecord {
  std::string name;
  std::array<std::uint8_t, FieldCapacity(UserRecordFields, "explored")> exploredSectors{};
  double bountyAmount = 0;
  std::uint16_t numberOfBounties = 0;
  double contractAmount = 0;
  std::uint16_t numberOfContracts = 0;
  double bankBalance = 0;
  std::uint8_t timesBlownUp = 0;
  std::uint8_t corpNumber = 0;
  std::uint8_t active = 0;
  std::int32_t alignment = 0;
  std::int32_t experience = 0;
  std::uint16_t shipNumber = 0;
  double creditsOnHand = 0;
};
void DecodeUser(const std::uint8_t* bytes, UserRecord& r);
// The active byte of an encoded user record is 1, as DecodeUser would give.
inline bool IsActiveUser(const std::uint8_t* bytes) { return bytes[FieldOffset(UserRecordFields, "active")] == 1; }
void EncodeUser(const UserRecord& r, std::uint8_t* bytes);  // unused bytes zero

struct ShipRecord {
  std::uint8_t active = 0;
  std::int32_t shields = 0;
  std::int32_t fighters = 0;
  std::uint8_t holds = 0;
  std::uint8_t oreInventory = 0;
  std::uint8_t organicsInventory = 0;
  std::uint8_t equipmentInventory = 0;
  std::uint8_t colonists = 0;
  std::int16_t owner = 0;
  std::uint8_t shipType = 0;
  std::uint8_t transwarpAvailable = 0;
  std::uint8_t cloakingDevices = 0;
  std::uint8_t cloaked = 0;
  std::uint8_t longRangeScanner = 0;
  std::uint8_t genesisTorpedos = 0;
  std::uint8_t armidMines = 0;
  std::uint8_t limpetMines = 0;
  std::uint16_t kills = 0;
  std::uint16_t beacons = 0;
  std::uint8_t photons = 0;
  std::uint8_t detonators = 0;
  std::uint16_t corbomiteLevel = 0;
  std::uint16_t etherProbes = 0;
  std::uint16_t mineDisruptors = 0;
  std::uint8_t psychicProbes = 0;
  std::uint8_t planetScanner = 0;
  std::uint16_t attachedLimpets = 0;
  std::uint8_t interdictorOn = 0;
};
void DecodeShip(const std::uint8_t* bytes, ShipRecord& r);
void EncodeShip(const ShipRecord& r, std::uint8_t* bytes);

struct PlanetRecord {
  std::int32_t colonistsInOre = 0;
  std::int32_t colonistsInOrganics = 0;
  std::int32_t colonistsInEquipment = 0;
  std::int32_t oreOnHand = 0;
  std::int32_t organicsOnHand = 0;
  std::int32_t equipmentOnHand = 0;
  std::int32_t fightersOnHand = 0;
  std::uint8_t citadelLevel = 0;
  std::uint8_t active = 0;
  std::int16_t owner = 0;
  std::uint16_t shieldLevel = 0;
  double treasuryCredits = 0;
  std::uint16_t transporterLevel = 0;
  std::uint8_t interdictorGeneratorOn = 0;
};
void DecodePlanet(const std::uint8_t* bytes, PlanetRecord& r);
void EncodePlanet(const PlanetRecord& r, std::uint8_t* bytes);

struct SectorRecord {
  std::int32_t deployedFighters = 0;
  std::int16_t fighterOwner = 0;
  std::uint8_t deployedArmidMines = 0;
  std::uint8_t deployedLimpetMines = 0;
  std::int16_t mineOwner = 0;
};
void DecodeSector(const std::uint8_t* bytes, SectorRecord& r);
void EncodeSector(const SectorRecord& r, std::uint8_t* bytes);

struct MessageRecord {
  std::string text;  // each text at most its field's capacity
  std::int16_t toUser = 0;
  std::int16_t kind = 0;
  std::string timeText;
  std::string dateText;
};
void DecodeMessage(const std::uint8_t* bytes, MessageRecord& r);
void EncodeMessage(const MessageRecord& r, std::uint8_t* bytes);  // bytes after texts zero

struct LogRecord {
  std::string text;  // at most its field's capacity
};
void DecodeLog(const std::uint8_t* bytes, LogRecord& r);
// The text DecodeLog gives, in the record's own bytes (valid as long as they are).
std::string_view LogText(const std::uint8_t* bytes);
void EncodeLog(const LogRecord& r, std::uint8_t* bytes);

bool SectorExplored(const UserRecord& user, std::uint16_t s);
bool OwnedBy(std::int16_t owner, std::uint16_t userNumber, const UserRecord& user);
