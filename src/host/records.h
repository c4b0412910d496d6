// The game's records: their structs, and their decoders and encoders,
// byte by byte at the offsets of their .def files (host/fields.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/fields.h"

namespace host {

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

// The type a field of each FieldType is decoded into (a text of at most
// capacity characters, a bitmap of capacity bytes).
template <FieldType type, std::size_t capacity>
auto FieldValueSample() {
  if constexpr (type == FieldType::Byte)
    return std::uint8_t{};
  else if constexpr (type == FieldType::Word)
    return std::uint16_t{};
  else if constexpr (type == FieldType::Integer)
    return std::int16_t{};
  else if constexpr (type == FieldType::LongInt)
    return std::int32_t{};
  else if constexpr (type == FieldType::Double || type == FieldType::Real48)
    return double{};
  else if constexpr (type == FieldType::Text)
    return std::string{};
  else {
    static_assert(type == FieldType::Bitmap, "a field type");
    return std::array<std::uint8_t, capacity>{};
  }
}
template <FieldType type, std::size_t capacity>
using FieldValue = decltype(FieldValueSample<type, capacity>());

// Each record's members are its fields, by the names, types and order of
// its .def file.
// NOLINTNEXTLINE(bugprone-macro-parentheses): name is a member's name, no expression
#define SLV_RECORD_MEMBER(name, type, offset, capacity) FieldValue<FieldType::type, capacity> name{};

struct ConfigRecord {
  std::array<std::uint8_t, ConfigRecordSize> bytes{};  // all of it, as read
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/config.def"
};
void DecodeConfig(const std::uint8_t* bytes, ConfigRecord& r);
void EncodeConfig(const ConfigRecord& r, std::uint8_t* bytes);  // the kept bytes with the fields over them

struct UserRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/user.def"
};
void DecodeUser(const std::uint8_t* bytes, UserRecord& r);
// The active byte of an encoded user record is 1, as DecodeUser would give.
inline bool IsActiveUser(const std::uint8_t* bytes) { return bytes[FieldOffset(UserRecordFields, "active")] == 1; }
void EncodeUser(const UserRecord& r, std::uint8_t* bytes);  // unused bytes zero

struct ShipRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/ship.def"
};
void DecodeShip(const std::uint8_t* bytes, ShipRecord& r);
void EncodeShip(const ShipRecord& r, std::uint8_t* bytes);

struct PlanetRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/planet.def"
};
void DecodePlanet(const std::uint8_t* bytes, PlanetRecord& r);
void EncodePlanet(const PlanetRecord& r, std::uint8_t* bytes);

struct SectorRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/sector.def"
};
void DecodeSector(const std::uint8_t* bytes, SectorRecord& r);
void EncodeSector(const SectorRecord& r, std::uint8_t* bytes);

struct MessageRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/message.def"
};
void DecodeMessage(const std::uint8_t* bytes, MessageRecord& r);
void EncodeMessage(const MessageRecord& r, std::uint8_t* bytes);  // bytes after texts zero

struct LogRecord {
#define SLV_FIELD SLV_RECORD_MEMBER
#include "host/log.def"
};
void DecodeLog(const std::uint8_t* bytes, LogRecord& r);
// The text DecodeLog gives, in the record's own bytes (valid as long as they are).
std::string_view LogText(const std::uint8_t* bytes);
void EncodeLog(const LogRecord& r, std::uint8_t* bytes);
#undef SLV_RECORD_MEMBER

// An owner is a user number or minus a corporation's: a signed field.
static_assert(std::is_same_v<decltype(ShipRecord::owner), std::int16_t> &&
              std::is_same_v<decltype(PlanetRecord::owner), std::int16_t> &&
              std::is_same_v<decltype(SectorRecord::fighterOwner), std::int16_t> &&
              std::is_same_v<decltype(SectorRecord::mineOwner), std::int16_t>);

bool SectorExplored(const UserRecord& user, std::uint16_t s);
bool OwnedBy(std::int16_t owner, std::uint16_t userNumber, const UserRecord& user);

}  // namespace host
