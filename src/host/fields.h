// The byte layout of every record: one table of fields per record, made
// from the record's .def file (host/ship.def and its like), the only place
// a field's name, type, offset and capacity are written. The records'
// structs, decoders and encoders are made from the same files; slgame
// walks the tables to print and read its descriptions.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace host {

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

// Each table lists its fields in the order of its record's .def file, the
// order slgame's canonical description prints them; that order is part of
// slgame's output.
#define SLV_TABLE_ROW(name, type, offset, capacity) RecordField{#name, FieldType::type, offset, capacity},

#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto ConfigRecordFields = std::to_array<RecordField>({
#include "host/config.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto UserRecordFields = std::to_array<RecordField>({
#include "host/user.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto ShipRecordFields = std::to_array<RecordField>({
#include "host/ship.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto PlanetRecordFields = std::to_array<RecordField>({
#include "host/planet.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto SectorRecordFields = std::to_array<RecordField>({
#include "host/sector.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto LogRecordFields = std::to_array<RecordField>({
#include "host/log.def"
});
#define SLV_FIELD SLV_TABLE_ROW
inline constexpr auto MessageRecordFields = std::to_array<RecordField>({
#include "host/message.def"
});
#undef SLV_TABLE_ROW

// Every field inside its record and over no other, a text's capacity one
// its length byte can hold: checked as the tables are compiled.
template <std::size_t N>
consteval bool FieldsFit(const std::array<RecordField, N>& fields, std::size_t recordSize) {
  for (const RecordField& f : fields) {
    if (f.offset + FieldSize(f) > recordSize) return false;
    if (f.type == FieldType::Text && (f.capacity < 1 || f.capacity > 255)) return false;
    if (f.type == FieldType::Bitmap && f.capacity == 0) return false;
    for (const RecordField& g : fields)
      if (&f != &g && f.offset < g.offset + FieldSize(g) && g.offset < f.offset + FieldSize(f)) return false;
  }
  return true;
}
static_assert(FieldsFit(ConfigRecordFields, ConfigRecordSize));
static_assert(FieldsFit(UserRecordFields, UserRecordSize));
static_assert(FieldsFit(ShipRecordFields, ShipRecordSize));
static_assert(FieldsFit(PlanetRecordFields, PlanetRecordSize));
static_assert(FieldsFit(SectorRecordFields, SectorRecordSize));
static_assert(FieldsFit(LogRecordFields, LogRecordSize));
static_assert(FieldsFit(MessageRecordFields, MessageRecordSize));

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

}  // namespace host
