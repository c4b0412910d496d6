// Record decoders and encoders on any bytes: every record type, Real48
// with every exponent, and encode-decode round trips.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support.h"
#include "host/records.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The used fields of a layout: kept byte for byte, a length-prefixed text
// of a capacity, or a Real48 (whose fraction means nothing at exponent 0).
enum class Kind { Raw, Text, Real48 };
struct Field {
  std::size_t offset, size;  // size: bytes for Raw, capacity for Text
  Kind kind = Kind::Raw;
};

// What encoding a decoded record must give: the used fields of the input,
// texts clipped to their capacity, and zero everywhere else.
Bytes Canonical(const Bytes& in, std::initializer_list<Field> fields) {
  Bytes out(in.size(), 0);
  for (const Field& f : fields) {
    switch (f.kind) {
      case Kind::Raw:
        std::copy_n(in.begin() + f.offset, f.size, out.begin() + f.offset);
        break;
      case Kind::Text: {
        std::size_t length = std::min<std::size_t>(in[f.offset], f.size);
        out[f.offset] = static_cast<std::uint8_t>(length);
        std::copy_n(in.begin() + f.offset + 1, length, out.begin() + f.offset + 1);
        break;
      }
      case Kind::Real48:
        if (in[f.offset] != 0) std::copy_n(in.begin() + f.offset, 6, out.begin() + f.offset);
        break;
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
                    void (*encode)(const Record&, std::uint8_t*), std::initializer_list<Field> fields) {
  Record r;
  decode(in.data(), r);
  Bytes out(in.size(), 0xA5);
  encode(r, out.data());
  FUZZ_CHECK(out == Canonical(in, fields), what);
}

void CheckConfig(const Bytes& b) {
  ConfigRecord r;
  DecodeConfig(b.data(), r);
  FUZZ_CHECK(r.fallbackDay == static_cast<std::int16_t>(b[61] | b[62] << 8), "config fallbackDay");
  FUZZ_CHECK(r.sectorCount == (b[124] | b[125] << 8), "config sectorCount");
  FUZZ_CHECK(r.userCount == (b[127] | b[128] << 8), "config userCount");
  FUZZ_CHECK(r.shipCount == (b[129] | b[130] << 8), "config shipCount");
  FUZZ_CHECK(r.planetCount == (b[133] | b[134] << 8), "config planetCount");
  FUZZ_CHECK(r.gameDay == static_cast<std::int16_t>(b[148] | b[149] << 8), "config gameDay");
  Bytes out(ConfigRecordSize, 0);
  EncodeConfig(r, out.data());
  FUZZ_CHECK(out == b, "config written back as read");
  // A repaired game day changes those two bytes only.
  r.gameDay = static_cast<std::int16_t>(r.gameDay + 1);
  EncodeConfig(r, out.data());
  for (std::size_t i = 0; i < ConfigRecordSize; ++i)
    if (i != 148 && i != 149) FUZZ_CHECK(out[i] == b[i], "config byte kept beside gameDay");
}

void CheckUser(const Bytes& b) {
  CheckRoundTrip<UserRecord>("user", b, DecodeUser, EncodeUser,
                             {{0, 92, Kind::Text}, {93, 625}, {1343, 8}, {1351, 2}, {1353, 8},
                              {1361, 2}, {1363, 8}, {1403, 3}, {1410, 4}, {1414, 4}, {1418, 2},
                              {1420, 6, Kind::Real48}});
  UserRecord user;
  DecodeUser(b.data(), user);
  auto checkSector = [&](int s) {
    bool want = false;
    if (s >= 1 && s <= 5000) want = (b[92 + (s + 7) / 8] >> (7 - (s - 1) % 8)) & 1;
    if (SectorExplored(user, static_cast<std::uint16_t>(s)) != want) fuzz::Fail("SectorExplored", std::to_string(s));
  };
  for (int s : {0, 1, 8, 9, 4993, 5000, 5001, 32768, 65535}) checkSector(s);
  // Sectors the input names, so every byte of the bitmap gets its turn.
  for (std::size_t at = 718; at + 2 <= 740; at += 2) checkSector(GetWord(b.data() + at));
  const std::int16_t owner = GetInteger(b.data() + 1418);
  const std::uint16_t userNumber = GetWord(b.data() + 1351);
  const bool want = owner != 0 && (owner == userNumber || (user.corpNumber != 0 && owner == -user.corpNumber));
  FUZZ_CHECK(OwnedBy(owner, userNumber, user) == want, "OwnedBy");
}

void CheckShip(const Bytes& b) {
  CheckRoundTrip<ShipRecord>("ship", b, DecodeShip, EncodeShip,
                             {{88, 1}, {89, 4}, {93, 4}, {97, 5}, {106, 2}, {112, 1}, {114, 7},
                              {127, 2}, {129, 2}, {131, 1}, {132, 1}, {133, 2}, {135, 2}, {137, 2},
                              {139, 1}, {140, 1}, {142, 2}, {152, 1}});
}

void CheckPlanet(const Bytes& b) {
  CheckRoundTrip<PlanetRecord>("planet", b, DecodePlanet, EncodePlanet,
                               {{88, 24}, {116, 4}, {120, 1}, {123, 1}, {126, 2}, {128, 2}, {130, 8},
                                {138, 2}, {140, 1}});
}

void CheckSector(const Bytes& b) {
  CheckRoundTrip<SectorRecord>("sector", b, DecodeSector, EncodeSector,
                               {{99, 4}, {103, 2}, {105, 1}, {106, 1}, {113, 2}});
}

void CheckMessage(const Bytes& b) {
  CheckRoundTrip<MessageRecord>("message", b, DecodeMessage, EncodeMessage,
                                {{0, 160, Kind::Text}, {161, 2}, {163, 2}, {165, 11, Kind::Text},
                                 {177, 8, Kind::Text}});
}

void CheckLog(const Bytes& b) {
  CheckRoundTrip<LogRecord>("log", b, DecodeLog, EncodeLog, {{0, 181, Kind::Text}});
}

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
  FUZZ_CHECK(back.text == cut(160) && back.timeText == cut(11) && back.dateText == cut(8), "message texts cut");

  LogRecord l{text};
  Bytes lb(LogRecordSize);
  EncodeLog(l, lb.data());
  LogRecord lback;
  DecodeLog(lb.data(), lback);
  FUZZ_CHECK(lback.text == cut(181), "log text cut");

  UserRecord u;
  u.name = text;
  Bytes ub(UserRecordSize);
  EncodeUser(u, ub.data());
  UserRecord uback;
  DecodeUser(ub.data(), uback);
  FUZZ_CHECK(uback.name == cut(92), "user name cut");
}

const double Real48Max = std::ldexp(static_cast<double>((std::uint64_t{1} << 40) - 1), 126 - 39);
const double Real48Min = std::ldexp(1.0, -128);

void CheckReal48Bytes(const std::uint8_t* p) {
  const double v = GetReal48(p);
  const int e = p[0];
  std::uint64_t m = 0;
  for (int i = 5; i >= 1; --i) m = (m << 8) | p[i];
  const double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(m & ((std::uint64_t{1} << 39) - 1)), -39),
                                      e - 129);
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
