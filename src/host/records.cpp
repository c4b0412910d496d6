#include "host/records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace host {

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

namespace {

// One field of each FieldType from its bytes at p into its member, and back.
template <FieldType type, std::size_t capacity>
void DecodeField(const std::uint8_t* p, FieldValue<type, capacity>& v) {
  if constexpr (type == FieldType::Byte)
    v = p[0];
  else if constexpr (type == FieldType::Word)
    v = GetWord(p);
  else if constexpr (type == FieldType::Integer)
    v = GetInteger(p);
  else if constexpr (type == FieldType::LongInt)
    v = GetLongInt(p);
  else if constexpr (type == FieldType::Double)
    v = GetDouble(p);
  else if constexpr (type == FieldType::Real48)
    v = GetReal48(p);
  else if constexpr (type == FieldType::Text)
    AssignText(p, capacity, v);
  else
    std::memcpy(v.data(), p, capacity);
}

template <FieldType type, std::size_t capacity>
void EncodeField(const FieldValue<type, capacity>& v, std::uint8_t* p) {
  if constexpr (type == FieldType::Byte)
    p[0] = v;
  else if constexpr (type == FieldType::Word)
    PutWord(p, v);
  else if constexpr (type == FieldType::Integer)
    PutInteger(p, v);
  else if constexpr (type == FieldType::LongInt)
    PutLongInt(p, v);
  else if constexpr (type == FieldType::Double)
    PutDouble(p, v);
  else if constexpr (type == FieldType::Real48)
    PutReal48(p, v);
  else if constexpr (type == FieldType::Text)
    PutText(p, v, capacity);
  else
    std::memcpy(p, v.data(), capacity);
}

}  // namespace

// Each decoder and encoder is one straight line of loads or stores, a field
// of the record's .def file each.
#define SLV_DECODE(name, type, offset, capacity) DecodeField<FieldType::type, capacity>(b + (offset), r.name);
#define SLV_ENCODE(name, type, offset, capacity) EncodeField<FieldType::type, capacity>(r.name, b + (offset));

void DecodeConfig(const std::uint8_t* b, ConfigRecord& r) {
  std::memcpy(r.bytes.data(), b, ConfigRecordSize);
#define SLV_FIELD SLV_DECODE
#include "host/config.def"
}

void EncodeConfig(const ConfigRecord& r, std::uint8_t* b) {
  std::memcpy(b, r.bytes.data(), ConfigRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/config.def"
}

void DecodeUser(const std::uint8_t* b, UserRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/user.def"
}

void EncodeUser(const UserRecord& r, std::uint8_t* b) {
  std::memset(b, 0, UserRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/user.def"
}

void DecodeShip(const std::uint8_t* b, ShipRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/ship.def"
}

void EncodeShip(const ShipRecord& r, std::uint8_t* b) {
  std::memset(b, 0, ShipRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/ship.def"
}

void DecodePlanet(const std::uint8_t* b, PlanetRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/planet.def"
}

void EncodePlanet(const PlanetRecord& r, std::uint8_t* b) {
  std::memset(b, 0, PlanetRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/planet.def"
}

void DecodeSector(const std::uint8_t* b, SectorRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/sector.def"
}

void EncodeSector(const SectorRecord& r, std::uint8_t* b) {
  std::memset(b, 0, SectorRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/sector.def"
}

void DecodeMessage(const std::uint8_t* b, MessageRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/message.def"
}

void EncodeMessage(const MessageRecord& r, std::uint8_t* b) {
  std::memset(b, 0, MessageRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/message.def"
}

void DecodeLog(const std::uint8_t* b, LogRecord& r) {
#define SLV_FIELD SLV_DECODE
#include "host/log.def"
}

void EncodeLog(const LogRecord& r, std::uint8_t* b) {
  std::memset(b, 0, LogRecordSize);
#define SLV_FIELD SLV_ENCODE
#include "host/log.def"
}

#undef SLV_DECODE
#undef SLV_ENCODE

std::string_view LogText(const std::uint8_t* b) {
  constexpr RecordField text = FindField(LogRecordFields, "text");
  const std::uint8_t* p = b + text.offset;
  return {reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], text.capacity)};
}

bool SectorExplored(const UserRecord& user, std::uint16_t s) {
  if (s == 0 || s > 5000) return false;
  std::size_t k = (s + 7u) / 8u;  // the bitmap's byte k, counting from 1
  int bit = 7 - ((s - 1) % 8);
  return (user.explored[k - 1] >> bit) & 1;
}

bool OwnedBy(std::int16_t owner, std::uint16_t userNumber, const UserRecord& user) {
  if (owner == 0) return false;
  if (owner == static_cast<std::int32_t>(userNumber)) return true;
  return user.corpNumber != 0 && owner == -static_cast<std::int32_t>(user.corpNumber);
}

}  // namespace host
