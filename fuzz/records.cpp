// Record decoders and encoders on any bytes: every record type, Real48
// with every exponent, and encode-decode round trips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "host/records.h"
#include "support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What encoding a decoded record must give: every field of the record's
// table as in the input, texts clipped to their capacity, a Real48 zero
// whole at exponent 0 (its fraction means nothing there), and zero
// everywhere else. So a field the table has and a decoder or encoder
// misses, or handles at another width, shows.
Bytes Canonical(const Bytes& in, std::span<const host::RecordField> fields) {
  Bytes out(in.size(), 0);
  for (const host::RecordField& f : fields) {
    switch (f.type) {
      case host::FieldType::Text: {
        std::size_t length = std::min<std::size_t>(in[f.offset], f.capacity);
        out[f.offset] = static_cast<std::uint8_t>(length);
        std::copy_n(in.begin() + f.offset + 1, length, out.begin() + f.offset + 1);
        break;
      }
      case host::FieldType::Real48:
        if (in[f.offset] != 0) std::copy_n(in.begin() + f.offset, host::FieldSize(f), out.begin() + f.offset);
        break;
      default: std::copy_n(in.begin() + f.offset, host::FieldSize(f), out.begin() + f.offset); break;
    }
  }
  return out;
}

// Exactly one record's bytes on the heap, so a read past it is caught.
Bytes RecordFrom(const std::uint8_t* data, std::size_t size, std::size_t recordSize) {
  Bytes b(recordSize, 0);
  std::copy_n(data, std::min(size, recordSize), b.begin());
  return b;
}

template <typename Record>
void CheckRoundTrip(const char* what, const Bytes& in, void (*decode)(const std::uint8_t*, Record&),
                    void (*encode)(const Record&, std::uint8_t*), std::span<const host::RecordField> fields) {
  Record r;
  decode(in.data(), r);
  Bytes out(in.size(), 0xA5);
  encode(r, out.data());
  FUZZ_CHECK(out == Canonical(in, fields), what);
}

void CheckConfig(const Bytes& b) {
  host::ConfigRecord r;
  host::DecodeConfig(b.data(), r);
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  constexpr std::size_t gameDayAt = host::FieldOffset(host::ConfigRecordFields, "gameDay");
  FUZZ_CHECK(
      r.fallbackDay == static_cast<std::int16_t>(word(host::FieldOffset(host::ConfigRecordFields, "fallbackDay"))),
      "config fallbackDay");
  FUZZ_CHECK(r.sectorCount == word(host::FieldOffset(host::ConfigRecordFields, "sectorCount")), "config sectorCount");
  FUZZ_CHECK(r.userCount == word(host::FieldOffset(host::ConfigRecordFields, "userCount")), "config userCount");
  FUZZ_CHECK(r.shipCount == word(host::FieldOffset(host::ConfigRecordFields, "shipCount")), "config shipCount");
  FUZZ_CHECK(r.planetCount == word(host::FieldOffset(host::ConfigRecordFields, "planetCount")), "config planetCount");
  FUZZ_CHECK(r.gameDay == static_cast<std::int16_t>(word(gameDayAt)), "config gameDay");
  Bytes out(host::ConfigRecordSize, 0);
  host::EncodeConfig(r, out.data());
  FUZZ_CHECK(out == b, "config written back as read");
  // A repaired game day changes those two bytes only.
  r.gameDay = static_cast<std::int16_t>(r.gameDay + 1);
  host::EncodeConfig(r, out.data());
  for (std::size_t i = 0; i < host::ConfigRecordSize; ++i)
    if (i != gameDayAt && i != gameDayAt + 1) FUZZ_CHECK(out[i] == b[i], "config byte kept beside gameDay");
}

void CheckUser(const Bytes& b) {
  CheckRoundTrip<host::UserRecord>("user", b, host::DecodeUser, host::EncodeUser, host::UserRecordFields);
  host::UserRecord user;
  host::DecodeUser(b.data(), user);
  constexpr std::size_t bitmapAt = host::FieldOffset(host::UserRecordFields, "explored");
  constexpr std::size_t bitmapEnd = bitmapAt + host::FieldCapacity(host::UserRecordFields, "explored");
  auto checkSector = [&](int s) {
    bool want = false;
    if (s >= 1 && s <= 5000) want = (b[bitmapAt + (s - 1) / 8] >> (7 - (s - 1) % 8)) & 1;
    if (host::SectorExplored(user, static_cast<std::uint16_t>(s)) != want)
      fuzz::Fail("SectorExplored", std::to_string(s));
  };
  for (int s : {0, 1, 8, 9, 4993, 5000, 5001, 32768, 65535}) checkSector(s);
  // Sectors the input names (in the unused bytes after the bitmap), so
  // every byte of the bitmap gets its turn.
  for (std::size_t at = bitmapEnd; at + 2 <= bitmapEnd + 22; at += 2) checkSector(host::GetWord(b.data() + at));
  // Any two numbers of the input.
  const auto owner = static_cast<std::int16_t>(user.shipNumber);
  const std::uint16_t userNumber = user.numberOfBounties;
  const bool want = owner != 0 && (owner == userNumber || (user.corpNumber != 0 && owner == -user.corpNumber));
  FUZZ_CHECK(host::OwnedBy(owner, userNumber, user) == want, "OwnedBy");
}

void CheckShip(const Bytes& b) {
  CheckRoundTrip<host::ShipRecord>("ship", b, host::DecodeShip, host::EncodeShip, host::ShipRecordFields);
}

void CheckPlanet(const Bytes& b) {
  CheckRoundTrip<host::PlanetRecord>("planet", b, host::DecodePlanet, host::EncodePlanet, host::PlanetRecordFields);
}

void CheckSector(const Bytes& b) {
  CheckRoundTrip<host::SectorRecord>("sector", b, host::DecodeSector, host::EncodeSector, host::SectorRecordFields);
}

void CheckMessage(const Bytes& b) {
  CheckRoundTrip<host::MessageRecord>("message", b, host::DecodeMessage, host::EncodeMessage,
                                      host::MessageRecordFields);
}

void CheckLog(const Bytes& b) {
  CheckRoundTrip<host::LogRecord>("log", b, host::DecodeLog, host::EncodeLog, host::LogRecordFields);
}

// Texts longer than their field are cut to it, never past it.
void CheckLongTexts(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 300));
  auto cut = [&](std::size_t capacity) { return text.substr(0, capacity); };

  host::MessageRecord m;
  m.text = text;
  m.timeText = text;
  m.dateText = text;
  Bytes mb(host::MessageRecordSize);
  host::EncodeMessage(m, mb.data());
  host::MessageRecord back;
  host::DecodeMessage(mb.data(), back);
  FUZZ_CHECK(back.text == cut(host::FieldCapacity(host::MessageRecordFields, "text")) &&
                 back.timeText == cut(host::FieldCapacity(host::MessageRecordFields, "timeText")) &&
                 back.dateText == cut(host::FieldCapacity(host::MessageRecordFields, "dateText")),
             "message texts cut");

  host::LogRecord l{text};
  Bytes lb(host::LogRecordSize);
  host::EncodeLog(l, lb.data());
  host::LogRecord lback;
  host::DecodeLog(lb.data(), lback);
  FUZZ_CHECK(lback.text == cut(host::FieldCapacity(host::LogRecordFields, "text")), "log text cut");

  host::UserRecord u;
  u.name = text;
  Bytes ub(host::UserRecordSize);
  host::EncodeUser(u, ub.data());
  host::UserRecord uback;
  host::DecodeUser(ub.data(), uback);
  FUZZ_CHECK(uback.name == cut(host::FieldCapacity(host::UserRecordFields, "name")), "user name cut");
}

const double Real48Max = std::ldexp(static_cast<double>((std::uint64_t{1} << 40) - 1), 126 - 39);
const double Real48Min = std::ldexp(1.0, -128);

void CheckReal48Bytes(const std::uint8_t* p) {
  const double v = host::GetReal48(p);
  const int e = p[0];
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | p[i];
  const double magnitude =
      std::ldexp(1.0 + std::ldexp(static_cast<double>(m & ((std::uint64_t{1} << 39) - 1)), -39), e - 129);
  const double want = e == 0 ? 0.0 : ((m >> 39) & 1 ? -magnitude : magnitude);
  if (v != want || !std::isfinite(v)) fuzz::Fail("Real48 value", std::to_string(e));
  std::uint8_t out[6];
  host::PutReal48(out, v);
  if (e == 0) {
    FUZZ_CHECK(std::all_of(out, out + 6, [](std::uint8_t x) { return x == 0; }), "Real48 zero");
  } else {
    if (!std::equal(out, out + 6, p)) fuzz::Fail("Real48 round trip", std::to_string(e));
  }
}

void CheckPutReal48(double v) {
  std::uint8_t out[6];
  host::PutReal48(out, v);
  const double r = host::GetReal48(out);
  std::uint8_t again[6];
  host::PutReal48(again, r);
  FUZZ_CHECK(std::equal(out, out + 6, again), "Real48 of its own value");
  if (std::isnan(v) || v == 0.0) {
    FUZZ_CHECK(r == 0.0, "Real48 of NaN or zero");
    return;
  }
  const double a = std::fabs(v);
  if (r == 0.0) {
    FUZZ_CHECK(a < Real48Min, "Real48 zero only below the smallest");
    return;
  }
  FUZZ_CHECK(std::signbit(r) == std::signbit(v), "Real48 sign");
  if (a > Real48Max) {
    FUZZ_CHECK(std::fabs(r) == Real48Max, "Real48 saturates");
  } else {
    FUZZ_CHECK(std::fabs(r - v) <= std::ldexp(a, -40), "Real48 nearest");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckConfig(RecordFrom(data, size, host::ConfigRecordSize));
  CheckUser(RecordFrom(data, size, host::UserRecordSize));
  CheckShip(RecordFrom(data, size, host::ShipRecordSize));
  CheckPlanet(RecordFrom(data, size, host::PlanetRecordSize));
  CheckSector(RecordFrom(data, size, host::SectorRecordSize));
  CheckMessage(RecordFrom(data, size, host::MessageRecordSize));
  CheckLog(RecordFrom(data, size, host::LogRecordSize));
  CheckLongTexts(data, size);

  // Every exponent with the fraction and sign of the input's first Real48.
  Bytes real = RecordFrom(data, size, 6);
  for (int e = 0; e <= 255; ++e) {
    real[0] = static_cast<std::uint8_t>(e);
    CheckReal48Bytes(real.data());
  }
  // Any double, and the doubles a user record holds, as Real48.
  for (std::size_t at = 0; at + 8 <= size && at < 64; at += 8) CheckPutReal48(host::GetDouble(data + at));
  for (double special : {HUGE_VAL, -HUGE_VAL, std::nan(""), Real48Max, -Real48Min, Real48Min * (1 - 0x1p-42)})
    CheckPutReal48(special);
  return 0;
}
