// Single records of the open game read by their number, for the tests that
// check a calculation or a file against the records themselves; the
// program reads these files in blocks (ForEachRecord).
#pragma once
#include <array>
#include <cstdint>

#include "host/datafiles.h"

inline void ReadPlanetRecord(const Game& game, std::uint16_t n, PlanetRecord& r) {
  std::array<std::uint8_t, PlanetRecordSize> bytes{};
  ReadRecordBytes(game, HostFile::Planets, n, bytes.data());
  DecodePlanet(bytes.data(), r);
}

inline void ReadSectorRecord(const Game& game, std::uint16_t n, SectorRecord& r) {
  std::array<std::uint8_t, SectorRecordSize> bytes{};
  ReadRecordBytes(game, HostFile::Sectors, n, bytes.data());
  DecodeSector(bytes.data(), r);
}

inline void ReadLogRecord(const Game& game, std::uint32_t n, LogRecord& r) {
  std::array<std::uint8_t, LogRecordSize> bytes{};
  ReadRecordBytes(game, HostFile::DailyLog, n, bytes.data());
  DecodeLog(bytes.data(), r);
}
