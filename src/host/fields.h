// The byte layout of every record: one table of fields per record, the only
// place their offsets and capacities are written. The decoders and encoders
// look their fields up by name at compile time; slgame walks the tables to
// print and read its descriptions.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

constexpr std::size_t ConfigRecordSize = 354;
constexpr std::size_t UserRecordSize = 1426;
constexpr std::size_t ShipRecordSize = 156;
constexpr std::size_t PlanetRecordSize = 172;
constexpr std::size_t SectorRecordSize = 128;
constexpr std::size_t MessageRecordSize = 186;
constexpr std::size_t LogRecordSize = 182;
constexpr std::size_t CorpRecordSize = 110;

// Little-endian integers, an IEEE double, a Real48, a length-prefixed text
// or a bitmap of explored sectors.
enum class FieldType { Byte, Word, Integer, LongInt, Double, Real48, Text, Bitmap };

struct RecordField {
  const char* name;
  FieldType type;
  std::size_t offset;
  std::size_t capacity = 0;  // characters of a text, bytes of a bitmap
};

// The bytes a field takes in its record (a text's length byte included).
constexpr std::size_t FieldSize(const RecordField& f) {
  switch (f.type) {
    case FieldType::Byte: return 1;
    case FieldType::Word:
    case FieldType::Integer: return 2;
    case FieldType::LongInt: return 4;
    case FieldType::Double: return 8;
    case FieldType::Real48: return 6;
    case FieldType::Text: return f.capacity + 1;
    case FieldType::Bitmap: return f.capacity;
  }
  return 0;
}

// Each table lists its fields in the order slgame's canonical description
// prints them; that order is part of slgame's output.
inline constexpr auto ConfigRecordFields = std::to_array<RecordField>({
    {"fallbackDay", FieldType::Integer, 61},
    {"gameDay", FieldType::Integer, 148},
    {"sectorCount", FieldType::Word, 124},
    {"userCount", FieldType::Word, 127},
    {"shipCount", FieldType::Word, 129},
    {"planetCount", FieldType::Word, 133},
});

inline constexpr auto UserRecordFields = std::to_array<RecordField>({
    {"name", FieldType::Text, 0, 92},  // the room before the bitmap
    {"active", FieldType::Byte, 1405},
    {"corpNumber", FieldType::Byte, 1404},
    {"alignment", FieldType::LongInt, 1410},
    {"experience", FieldType::LongInt, 1414},
    {"shipNumber", FieldType::Word, 1418},
    {"explored", FieldType::Bitmap, 93, 625},  // sectors 1 to 5000, a bit each
    {"bountyAmount", FieldType::Double, 1343},
    {"numberOfBounties", FieldType::Word, 1351},
    {"contractAmount", FieldType::Double, 1353},
    {"numberOfContracts", FieldType::Word, 1361},
    {"bankBalance", FieldType::Double, 1363},
    {"timesBlownUp", FieldType::Byte, 1403},
    {"creditsOnHand", FieldType::Real48, 1420},
});

inline constexpr auto ShipRecordFields = std::to_array<RecordField>({
    {"active", FieldType::Byte, 88},
    {"owner", FieldType::Integer, 106},
    {"shipType", FieldType::Byte, 112},
    {"shields", FieldType::LongInt, 89},
    {"fighters", FieldType::LongInt, 93},
    {"holds", FieldType::Byte, 97},
    {"oreInventory", FieldType::Byte, 98},
    {"organicsInventory", FieldType::Byte, 99},
    {"equipmentInventory", FieldType::Byte, 100},
    {"colonists", FieldType::Byte, 101},
    {"transwarpAvailable", FieldType::Byte, 114},
    {"cloakingDevices", FieldType::Byte, 115},
    {"cloaked", FieldType::Byte, 116},
    {"longRangeScanner", FieldType::Byte, 117},
    {"genesisTorpedos", FieldType::Byte, 118},
    {"armidMines", FieldType::Byte, 119},
    {"limpetMines", FieldType::Byte, 120},
    {"kills", FieldType::Word, 127},
    {"beacons", FieldType::Word, 129},
    {"photons", FieldType::Byte, 131},
    {"detonators", FieldType::Byte, 132},
    {"corbomiteLevel", FieldType::Word, 133},
    {"etherProbes", FieldType::Word, 135},
    {"mineDisruptors", FieldType::Word, 137},
    {"psychicProbes", FieldType::Byte, 139},
    {"planetScanner", FieldType::Byte, 140},
    {"attachedLimpets", FieldType::Word, 142},
    {"interdictorOn", FieldType::Byte, 152},
});

inline constexpr auto PlanetRecordFields = std::to_array<RecordField>({
    {"active", FieldType::Byte, 123},
    {"owner", FieldType::Integer, 126},
    {"colonistsInOre", FieldType::LongInt, 88},
    {"colonistsInOrganics", FieldType::LongInt, 92},
    {"colonistsInEquipment", FieldType::LongInt, 96},
    {"oreOnHand", FieldType::LongInt, 100},
    {"organicsOnHand", FieldType::LongInt, 104},
    {"equipmentOnHand", FieldType::LongInt, 108},
    {"fightersOnHand", FieldType::LongInt, 116},
    {"citadelLevel", FieldType::Byte, 120},
    {"shieldLevel", FieldType::Word, 128},
    {"treasuryCredits", FieldType::Double, 130},
    {"transporterLevel", FieldType::Word, 138},
    {"interdictorGeneratorOn", FieldType::Byte, 140},
});

inline constexpr auto SectorRecordFields = std::to_array<RecordField>({
    {"deployedFighters", FieldType::LongInt, 99},
    {"fighterOwner", FieldType::Integer, 103},
    {"deployedArmidMines", FieldType::Byte, 105},
    {"deployedLimpetMines", FieldType::Byte, 106},
    {"mineOwner", FieldType::Integer, 113},
});

inline constexpr auto LogRecordFields = std::to_array<RecordField>({
    {"text", FieldType::Text, 0, 181},  // the whole record
});

inline constexpr auto MessageRecordFields = std::to_array<RecordField>({
    {"toUser", FieldType::Integer, 161},
    {"kind", FieldType::Integer, 163},
    {"text", FieldType::Text, 0, 160},
    {"timeText", FieldType::Text, 165, 11},
    {"dateText", FieldType::Text, 177, 8},
});

// A field by its name; at compile time only, so that a misspelt name is a
// build error rather than a wrong offset.
template <std::size_t N>
consteval const RecordField& FindField(const std::array<RecordField, N>& fields, std::string_view name) {
  for (const RecordField& f : fields)
    if (name == f.name) return f;
  throw "no record field of that name";  // reached only for a name not in the table: no constant
}

template <std::size_t N>
consteval std::size_t FieldOffset(const std::array<RecordField, N>& fields, std::string_view name) {
  return FindField(fields, name).offset;
}

template <std::size_t N>
consteval std::size_t FieldCapacity(const std::array<RecordField, N>& fields, std::string_view name) {
  return FindField(fields, name).capacity;
}
