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
Bytes Canonical(const Bytes& in, std::span<const RecordField> fields) {
  Bytes out(in.size(), 0);
  for (const RecordField& f : fields) {
    switch (f.type) {
      case FieldType::Text: {
        std::size_t length = std::min<std::size_t>(in[f.offset], f.capacity);
        out[f.offset] = static_cast<std::uint8_t>(length);
        std::copy_n(in.begin() + f.offset + 1, length, out.begin() + f.offset + 1);
        break;
      }
      case FieldType::Real48:
        if (in[f.offset] != 0) std::copy_n(in.begin() + f.offset, FieldSize(f), out.begin() + f.offset);
        break;
      default: std::copy_n(in.begin() + f.offset, FieldSize(f), out.begin() + f.offset); break;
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
                    void (*encode)(const Record&, std::uint8_t*), std::span<const RecordField> fields) {
  Record r;
  decode(in.data(), r);
  Bytes out(in.size(), 0xA5);
  encode(r, out.data());
  FUZZ_CHECK(out == Canonical(in, fields), what);
}

void CheckConfig(const Bytes& b) {
  ConfigRecord r;
  DecodeConfig(b.data(), r);
  auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  constexpr std::size_t gameDayAt = FieldOffset(ConfigRecordFields, "gameDay");
  FUZZ_CHECK(r.fallbackDay == static_cast<std::int16_t>(word(FieldOffset(ConfigRecordFields, "fallbackDay"))),
             "config fallbackDay");
  FUZZ_CHECK(r.sectorCount == word(FieldOffset(ConfigRecordFields, "sectorCount")), "config sectorCount");
  FUZZ_CHECK(r.userCount == word(FieldOffset(ConfigRecordFields, "userCount")), "config userCount");
  FUZZ_CHECK(r.shipCount == word(FieldOffset(ConfigRecordFields, "shipCount")), "config shipCount");
  FUZZ_CHECK(r.planetCount == word(FieldOffset(ConfigRecordFields, "planetCount")), "config planetCount");
  FUZZ_CHECK(r.gameDay == static_cast<std::int16_t>(word(gameDayAt)), "config gameDay");
  Bytes out(ConfigRecordSize, 0);
  EncodeConfig(r, out.data());
  FUZZ_CHECK(out == b, "config written back as read");
  // A repaired game day changes those two bytes only.
  r.gameDay = static_cast<std::int16_t>(r.gameDay + 1);
  EncodeConfig(r, out.data());
  for (std::size_t i = 0; i < ConfigRecordSize; ++i)
    if (i != gameDayAt && i != gameDayAt + 1) FUZZ_CHECK(out[i] == b[i], "config byte kept beside gameDay");
}

void CheckUser(const Bytes& b) {
  CheckRoundTrip<UserRecord>("user", b, DecodeUser, EncodeUser, UserRecordFields);
  UserRecord user;
  DecodeUser(b.data(), user);
  constexpr std::size_t bitmapAt = FieldOffset(UserRecordFields, "explored");
  constexpr std::size_t bitmapEnd = bitmapAt + FieldCapacity(UserRecordFields, "explored");
  auto checkSector = [&](int s) {
    bool want = false;
    if (s >= 1 && s <= 5000) want = (b[bitmapAt + (s - 1) / 8] >> (7 - (s - 1) % 8)) & 1;
    if (SectorExplored(user, static_cast<std::uint16_t>(s)) != want) fuzz::Fail("SectorExplored", std::to_string(s));
  };
  for (int s : {0, 1, 8, 9, 4993, 5000, 5001, 32768, 65535}) checkSector(s);
  // Sectors the input names (in the unused bytes after the bitmap), so
  // every byte of the bitmap gets its turn.
  for (std::size_t at = bitmapEnd; at + 2 <= bitmapEnd + 22; at += 2) checkSector(GetWord(b.data() + at));
  // Any two numbers of the input.
  const auto owner = static_cast<std::int16_t>(user.shipNumber);
  const std::uint16_t userNumber = user.numberOfBounties;
  const bool want = owner != 0 && (owner == userNumber || (user.corpNumber != 0 && owner == -user.corpNumber));
  FUZZ_CHECK(OwnedBy(owner, userNumber, user) == want, "OwnedBy");
}

void CheckShip(const Bytes& b) { CheckRoundTrip<ShipRecord>("ship", b, DecodeShip, EncodeShip, ShipRecordFields); }

void CheckPlanet(const Bytes& b) {
  CheckRoundTrip<PlanetRecord>("planet", b, DecodePlanet, EncodePlanet, PlanetRecordFields);
}

void CheckSector(const Bytes& b) {
  CheckRoundTrip<SectorRecord>("sector", b, DecodeSector, EncodeSector, SectorRecordFields);
}

void CheckMessage(const Bytes& b) {
  CheckRoundTrip<MessageRecord>("message", b, DecodeMessage, EncodeMessage, MessageRecordFields);
}

void CheckLog(const Bytes& b) { CheckRoundTrip<LogRecord>("log", b, DecodeLog, EncodeLog, LogRecordFields); }

// Texts longer than their field are cut to it, never past it.
void CheckLongTexts(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 300));
  auto cut = [&](std::size_t capacity) { return text.substr(0, capacity); };

  MessageRecord m;
  m.text = text;
  m.timeText = text;
  m.dateText = text;
  Bytes mb(MessageRecordSize);
  EncodeMessage(m, mb.data());
  MessageRecord back;
  DecodeMessage(mb.data(), back);
  FUZZ_CHECK(back.text == cut(FieldCapacity(MessageRecordFields, "text")) &&
                 back.timeText == cut(FieldCapacity(MessageRecordFields, "timeText")) &&
                 back.dateText == cut(FieldCapacity(MessageRecordFields, "dateText")),
             "message texts cut");

  LogRecord l{text};
  Bytes lb(LogRecordSize);
  EncodeLog(l, lb.data());
  LogRecord lback;
  DecodeLog(lb.data(), lback);
  FUZZ_CHECK(lback.text == cut(FieldCapacity(LogRecordFields, "text")), "log text cut");

  UserRecord u;
  u.name = text;
  Bytes ub(UserRecordSize);
  EncodeUser(u, ub.data());
  UserRecord uback;
  DecodeUser(ub.data(), uback);
  FUZZ_CHECK(uback.name == cut(FieldCapacity(UserRecordFields, "name")), "user name cut");
}

const double Real48Max = std::ldexp(static_cast<double>((std::uint64_t{1} << 40) - 1), 126 - 39);
const double Real48Min = std::ldexp(1.0, -128);

void CheckReal48Bytes(const std::uint8_t* p) {
  const double v = GetReal48(p);
  const int e = p[0];
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | p[i];
  const double magnitude =
      std::ldexp(1.0 + std::ldexp(static_cast<double>(m & ((std::uint64_t{1} << 39) - 1)), -39), e - 129);
  const double want = e == 0 ? 0.0 : ((m >> 39) & 1 ? -magnitude : magnitude);
  if (v != want || !std::isfinite(v)) fuzz::Fail("Real48 value", std::to_string(e));
  std::uint8_t out[6];
  PutReal48(out, v);
  if (e == 0) {
    FUZZ_CHECK(std::all_of(out, out + 6, [](std::uint8_t x) { return x == 0; }), "Real48 zero");
  } else {
    if (!std::equal(out, out + 6, p)) fuzz::Fail("Real48 round trip", std::to_string(e));
  }
}

void CheckPutReal48(double v) {
  std::uint8_t out[6];
  PutReal48(out, v);
  const double r = GetReal48(out);
  std::uint8_t again[6];
  PutReal48(again, r);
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
  CheckConfig(RecordFrom(data, size, ConfigRecordSize));
  CheckUser(RecordFrom(data, size, UserRecordSize));
  CheckShip(RecordFrom(data, size, ShipRecordSize));
  CheckPlanet(RecordFrom(data, size, PlanetRecordSize));
  CheckSector(RecordFrom(data, size, SectorRecordSize));
  CheckMessage(RecordFrom(data, size, MessageRecordSize));
  CheckLog(RecordFrom(data, size, LogRecordSize));
  CheckLongTexts(data, size);

  // Every exponent with the fraction and sign of the input's first Real48.
  Bytes real = RecordFrom(data, size, 6);
  for (int e = 0; e <= 255; ++e) {
    real[0] = static_cast<std::uint8_t>(e);
    CheckReal48Bytes(real.data());
  }
  // Any double, and the doubles a user record holds, as Real48.
  for (std::size_t at = 0; at + 8 <= size && at < 64; at += 8) CheckPutReal48(GetDouble(data + at));
  for (double special : {HUGE_VAL, -HUGE_VAL, std::nan(""), Real48Max, -Real48Min, Real48Min * (1 - 0x1p-42)})
    CheckPutReal48(special);
  return 0;
}
