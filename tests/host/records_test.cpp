#include "host/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "host/fields.h"

using namespace host;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian value of width bytes at offset, written without the code under test.
void Le(Bytes& b, std::size_t offset, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Raw(Bytes& b, std::size_t offset, Bytes raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) b[offset + i] = raw[i];
}

Bytes DoubleBytes(double v) {
  Bytes b(8);
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  Le(b, 0, u, 8);
  return b;
}

TEST(Real48, DecodesAndEncodesKnownValues) {
  struct Case {
    double value;
    Bytes bytes;
  };
  const Case cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0}},
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {1234.5, {0x8B, 0, 0, 0, 0x50, 0x1A}},
      {100.5, {0x87, 0, 0, 0, 0, 0x49}},
      {1e12, {0xA8, 0, 0x10, 0xA5, 0xD4, 0x68}},
      {-1e12, {0xA8, 0, 0x10, 0xA5, 0xD4, 0xE8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetReal48(c.bytes.data()), c.value) << c.value;
    Bytes out(6, 0xEE);
    PutReal48(out.data(), c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

TEST(Real48, ZeroExponentIsZeroWhateverTheFraction) {
  Bytes b{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(GetReal48(b.data()), 0.0);
}

TEST(Real48, EncodingEdgesGiveZeroOrSaturate) {
  Bytes out(6);
  const Bytes zero(6, 0);
  for (double v : {std::numeric_limits<double>::quiet_NaN(), 1e-60, -1e-60, -0.0}) {
    PutReal48(out.data(), v);
    EXPECT_EQ(out, zero) << v;
  }
  const Bytes largest{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  for (double v : {1e39, 1e300, std::numeric_limits<double>::infinity()}) {
    PutReal48(out.data(), v);
    EXPECT_EQ(out, largest) << v;
  }
  PutReal48(out.data(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_GT(GetReal48(largest.data()), 1.7e38);
}

TEST(Real48, RoundsToNearestAndCarriesIntoTheExponent) {
  Bytes out(6);
  // 1 + 2^-40 lies halfway between 1 and the next Real48: ties go to even.
  PutReal48(out.data(), 1.0 + std::ldexp(1.0, -40));
  EXPECT_EQ(out, (Bytes{0x81, 0, 0, 0, 0, 0}));
  // Just below 2: the fraction rounds up to 2.
  PutReal48(out.data(), 2.0 - std::ldexp(1.0, -45));
  EXPECT_EQ(out, (Bytes{0x82, 0, 0, 0, 0, 0}));
  PutReal48(out.data(), 0.1);
  EXPECT_NEAR(GetReal48(out.data()), 0.1, 1e-12);
}

TEST(Text, LengthByteIsClippedAndPutZeroesTheRest) {
  Bytes b(12, 'x');
  b[0] = 200;
  EXPECT_EQ(GetText(b.data(), 5), "xxxxx");
  PutText(b.data(), "abcdefgh", 5);
  EXPECT_EQ(b, (Bytes{5, 'a', 'b', 'c', 'd', 'e', 'x', 'x', 'x', 'x', 'x', 'x'}));
  PutText(b.data(), "ab", 5);
  EXPECT_EQ(b, (Bytes{2, 'a', 'b', 0, 0, 0, 'x', 'x', 'x', 'x', 'x', 'x'}));
}

TEST(Config, FieldsAtTheirOffsetsAndUnusedBytesKept) {
  Bytes b(ConfigRecordSize);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  Le(b, 61, 0xFF9C, 2);  // -100
  Le(b, 124, 5000, 2);
  Le(b, 127, 65535, 2);
  Le(b, 129, 300, 2);
  Le(b, 133, 400, 2);
  Le(b, 148, 0x8000, 2);  // -32768
  ConfigRecord r;
  DecodeConfig(b.data(), r);
  EXPECT_EQ(r.fallbackDay, -100);
  EXPECT_EQ(r.sectorCount, 5000);
  EXPECT_EQ(r.userCount, 65535);
  EXPECT_EQ(r.shipCount, 300);
  EXPECT_EQ(r.planetCount, 400);
  EXPECT_EQ(r.gameDay, -32768);

  Bytes out(ConfigRecordSize);
  EncodeConfig(r, out.data());
  EXPECT_EQ(out, b);

  r.gameDay = 400;
  EncodeConfig(r, out.data());
  Le(b, 148, 400, 2);
  EXPECT_EQ(out, b);  // only gameDay changed
}

TEST(User, FieldsAtTheirOffsets) {
  Bytes b(UserRecordSize);
  b[0] = 3;
  Raw(b, 1, {'Z', 'e', 'd'});
  b[93] = 0x80;
  b[717] = 0x01;
  Raw(b, 1343, DoubleBytes(1.5));
  Le(b, 1351, 65535, 2);
  Raw(b, 1353, DoubleBytes(-2.25));
  Le(b, 1361, 7, 2);
  Raw(b, 1363, DoubleBytes(1e15));
  b[1403] = 9;
  b[1404] = 3;
  b[1405] = 1;
  Le(b, 1410, static_cast<std::uint32_t>(-56), 4);
  Le(b, 1414, 0x7FFFFFFF, 4);
  Le(b, 1418, 12, 2);
  Raw(b, 1420, {0x8B, 0, 0, 0, 0x50, 0x1A});
  UserRecord r;
  DecodeUser(b.data(), r);
  EXPECT_EQ(r.name, "Zed");
  EXPECT_EQ(r.explored[0], 0x80);
  EXPECT_EQ(r.explored[624], 0x01);
  EXPECT_EQ(r.bountyAmount, 1.5);
  EXPECT_EQ(r.numberOfBounties, 65535);
  EXPECT_EQ(r.contractAmount, -2.25);
  EXPECT_EQ(r.numberOfContracts, 7);
  EXPECT_EQ(r.bankBalance, 1e15);
  EXPECT_EQ(r.timesBlownUp, 9);
  EXPECT_EQ(r.corpNumber, 3);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.alignment, -56);
  EXPECT_EQ(r.experience, 2147483647);
  EXPECT_EQ(r.shipNumber, 12);
  EXPECT_EQ(r.creditsOnHand, 1234.5);

  Bytes out(UserRecordSize, 0xEE);
  EncodeUser(r, out.data());
  EXPECT_EQ(out, b);
}

TEST(User, NameLengthByteClippedToTheRoomBeforeTheBitmap) {
  Bytes b(UserRecordSize, 'n');
  b[0] = 255;
  UserRecord r;
  DecodeUser(b.data(), r);
  EXPECT_EQ(r.name, std::string(92, 'n'));
}

TEST(Ship, FieldsAtTheirOffsets) {
  Bytes b(ShipRecordSize);
  b[88] = 1;
  Le(b, 89, static_cast<std::uint32_t>(-5), 4);
  Le(b, 93, 100000, 4);
  const std::size_t bytesAt[] = {97, 98, 99, 100, 101, 112, 114, 115, 116, 117, 118, 119, 120, 131, 132, 139, 140, 152};
  for (std::size_t k = 0; k < std::size(bytesAt); ++k) b[bytesAt[k]] = static_cast<std::uint8_t>(200 + k);
  Le(b, 106, 0xFFFD, 2);  // -3
  const std::size_t wordsAt[] = {127, 129, 133, 135, 137, 142};
  for (std::size_t k = 0; k < std::size(wordsAt); ++k) Le(b, wordsAt[k], 60000 + k, 2);
  ShipRecord r;
  DecodeShip(b.data(), r);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.shields, -5);
  EXPECT_EQ(r.fighters, 100000);
  const std::uint8_t bytes[] = {r.holds,         r.oreInventory,     r.organicsInventory,  r.equipmentInventory,
                                r.colonists,     r.shipType,         r.transwarpAvailable, r.cloakingDevices,
                                r.cloaked,       r.longRangeScanner, r.genesisTorpedos,    r.armidMines,
                                r.limpetMines,   r.photons,          r.detonators,         r.psychicProbes,
                                r.planetScanner, r.interdictorOn};
  for (std::size_t k = 0; k < std::size(bytes); ++k) EXPECT_EQ(bytes[k], 200 + k) << "byte at " << bytesAt[k];
  EXPECT_EQ(r.owner, -3);
  const std::uint16_t words[] = {r.kills,       r.beacons,        r.corbomiteLevel,
                                 r.etherProbes, r.mineDisruptors, r.attachedLimpets};
  for (std::size_t k = 0; k < std::size(words); ++k) EXPECT_EQ(words[k], 60000 + k) << "word at " << wordsAt[k];

  Bytes out(ShipRecordSize, 0xEE);
  EncodeShip(r, out.data());
  EXPECT_EQ(out, b);
}

TEST(Planet, FieldsAtTheirOffsets) {
  Bytes b(PlanetRecordSize);
  const std::size_t longsAt[] = {88, 92, 96, 100, 104, 108, 116};
  for (std::size_t k = 0; k < std::size(longsAt); ++k) Le(b, longsAt[k], 0x80000000u + k, 4);
  b[120] = 5;
  b[123] = 1;
  Le(b, 126, 0xFFFE, 2);
  Le(b, 128, 40000, 2);
  Raw(b, 130, DoubleBytes(12345.75));
  Le(b, 138, 9, 2);
  b[140] = 1;
  PlanetRecord r;
  DecodePlanet(b.data(), r);
  const std::int32_t longs[] = {r.colonistsInOre, r.colonistsInOrganics, r.colonistsInEquipment, r.oreOnHand,
                                r.organicsOnHand, r.equipmentOnHand,     r.fightersOnHand};
  for (std::size_t k = 0; k < std::size(longs); ++k)
    EXPECT_EQ(longs[k], std::numeric_limits<std::int32_t>::min() + static_cast<std::int32_t>(k));
  EXPECT_EQ(r.citadelLevel, 5);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.owner, -2);
  EXPECT_EQ(r.shieldLevel, 40000);
  EXPECT_EQ(r.treasuryCredits, 12345.75);
  EXPECT_EQ(r.transporterLevel, 9);
  EXPECT_EQ(r.interdictorGeneratorOn, 1);

  Bytes out(PlanetRecordSize, 0xEE);
  EncodePlanet(r, out.data());
  EXPECT_EQ(out, b);
}

TEST(Sector, FieldsAtTheirOffsets) {
  Bytes b(SectorRecordSize);
  Le(b, 99, 500, 4);
  Le(b, 103, 0xFFFF, 2);
  b[105] = 3;
  b[106] = 250;
  Le(b, 113, 2, 2);
  SectorRecord r;
  DecodeSector(b.data(), r);
  EXPECT_EQ(r.deployedFighters, 500);
  EXPECT_EQ(r.fighterOwner, -1);
  EXPECT_EQ(r.deployedArmidMines, 3);
  EXPECT_EQ(r.deployedLimpetMines, 250);
  EXPECT_EQ(r.mineOwner, 2);
  Bytes out(SectorRecordSize, 0xEE);
  EncodeSector(r, out.data());
  EXPECT_EQ(out, b);
}

TEST(Message, FieldsAtTheirOffsets) {
  Bytes b(MessageRecordSize);
  b[0] = 2;
  Raw(b, 1, {'h', 'i'});
  Le(b, 161, 7, 2);
  Le(b, 163, 0xFFFD, 2);
  b[165] = 11;
  Raw(b, 166, {' ', '1', ':', '0', '0', ':', '0', '0', ' ', 'P', 'M'});
  b[177] = 8;
  Raw(b, 178, {'0', '2', '/', '0', '1', '/', '0', '1'});
  MessageRecord r;
  DecodeMessage(b.data(), r);
  EXPECT_EQ(r.text, "hi");
  EXPECT_EQ(r.toUser, 7);
  EXPECT_EQ(r.kind, -3);
  EXPECT_EQ(r.timeText, " 1:00:00 PM");
  EXPECT_EQ(r.dateText, "02/01/01");
  Bytes out(MessageRecordSize, 0xEE);
  EncodeMessage(r, out.data());
  EXPECT_EQ(out, b);
}

TEST(Message, OverlongTextsAreCutToTheirFields) {
  MessageRecord r;
  r.text = std::string(300, 't');
  r.timeText = std::string(20, 'h');
  r.dateText = std::string(20, 'd');
  r.toUser = 0x0102;
  Bytes out(MessageRecordSize);
  EncodeMessage(r, out.data());
  EXPECT_EQ(out[0], 160);
  EXPECT_EQ(out[161], 0x02);  // toUser not overwritten by the text
  EXPECT_EQ(out[165], 11);
  EXPECT_EQ(out[177], 8);
  MessageRecord back;
  DecodeMessage(out.data(), back);
  EXPECT_EQ(back.text, std::string(160, 't'));
  EXPECT_EQ(back.timeText, std::string(11, 'h'));
  EXPECT_EQ(back.dateText, std::string(8, 'd'));
}

TEST(Log, TextUpTo181Characters) {
  Bytes b(LogRecordSize, 'L');
  b[0] = 255;
  LogRecord r;
  DecodeLog(b.data(), r);
  EXPECT_EQ(r.text, std::string(181, 'L'));
  b[0] = 0;
  DecodeLog(b.data(), r);
  EXPECT_EQ(r.text, "");
  r.text = "~cGreen";
  Bytes out(LogRecordSize, 0xEE);
  EncodeLog(r, out.data());
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[7], 'n');
  EXPECT_EQ(out[8], 0);
  EXPECT_EQ(out[181], 0);
}

// A field past its record or over another would be read from, or written
// over, the wrong bytes by both the decoders and slgame.
TEST(RecordFields, EveryFieldFitsItsRecordAndNoneOverlap) {
  struct Layout {
    const char* record;
    std::span<const RecordField> fields;
    std::size_t size;
  };
  const Layout layouts[] = {
      {"config", ConfigRecordFields, ConfigRecordSize},    {"user", UserRecordFields, UserRecordSize},
      {"ship", ShipRecordFields, ShipRecordSize},          {"planet", PlanetRecordFields, PlanetRecordSize},
      {"sector", SectorRecordFields, SectorRecordSize},    {"log", LogRecordFields, LogRecordSize},
      {"message", MessageRecordFields, MessageRecordSize},
  };
  for (const Layout& layout : layouts) {
    std::vector<RecordField> byOffset(layout.fields.begin(), layout.fields.end());
    std::sort(byOffset.begin(), byOffset.end(),
              [](const RecordField& a, const RecordField& b) { return a.offset < b.offset; });
    std::set<std::string_view> names;
    std::size_t freeFrom = 0;  // the first byte after the fields so far
    for (const RecordField& f : byOffset) {
      SCOPED_TRACE(std::string(layout.record) + " " + f.name);
      EXPECT_TRUE(names.insert(f.name).second) << "name given twice";
      EXPECT_GE(f.offset, freeFrom) << "overlaps the field before it";
      EXPECT_LE(f.offset + FieldSize(f), layout.size) << "runs past the record";
      if (f.type == FieldType::Text) {
        EXPECT_TRUE(f.capacity >= 1 && f.capacity <= 255) << "a capacity its length byte can hold";
      }
      if (f.type == FieldType::Bitmap) {
        EXPECT_GT(f.capacity, 0u);
      }
      freeFrom = f.offset + FieldSize(f);
    }
  }
}

TEST(SectorExplored, BitmapBitsAndLimits) {
  UserRecord u;
  u.explored[0] = 128;
  EXPECT_TRUE(SectorExplored(u, 1));
  for (std::uint16_t s = 2; s <= 16; ++s) EXPECT_FALSE(SectorExplored(u, s)) << s;
  u.explored[0] = 1;
  EXPECT_TRUE(SectorExplored(u, 8));
  EXPECT_FALSE(SectorExplored(u, 1));
  u.explored[1] = 128;
  EXPECT_TRUE(SectorExplored(u, 9));
  u.explored[624] = 1;
  EXPECT_TRUE(SectorExplored(u, 5000));
  EXPECT_FALSE(SectorExplored(u, 4999));

  u.explored.fill(0xFF);
  EXPECT_FALSE(SectorExplored(u, 0));
  EXPECT_FALSE(SectorExplored(u, 5001));
  EXPECT_FALSE(SectorExplored(u, 65535));
}

TEST(OwnedBy, TraderAndCorporationOwners) {
  UserRecord inCorp3;
  inCorp3.corpNumber = 3;
  UserRecord alone;
  struct Case {
    std::int16_t owner;
    std::uint16_t userNumber;
    const UserRecord& user;
    bool owned;
  };
  const Case cases[] = {
      {5, 5, alone, true},    {5, 6, alone, false},   {-3, 3, alone, false},   {-3, 7, inCorp3, true},
      {-3, 3, inCorp3, true}, {3, 7, inCorp3, false}, {-4, 7, inCorp3, false}, {0, 7, alone, false},
      {0, 0, alone, false},   {0, 7, inCorp3, false}, {-1, 1, alone, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OwnedBy(c.owner, c.userNumber, c.user), c.owned) << c.owner << " " << c.userNumber;
}

}  // namespace
