// Single records of the open game read by their number, for the tests that
// check a calculation or a file against the records themselves; the
// program reads these files in blocks (ForEachRecord).
#pragma once
#include <array>
#include <cstdint>

#include "host/datafiles.h"

inline GameFileFailure ReadPlanetRecord(const Game& game, std::uint16_t n, PlanetRecord& r) {
  std::array<std::uint8_t, PlanetRecordSize> bytes{};
  if (GameFileFailure failure = ReadRecordBytes(game, HostFile::Planets, n, bytes.data())) return failure;
  DecodePlanet(bytes.data(), r);
  return {};
}

inline GameFileFailure ReadSectorRecord(const Game& game, std::uint16_t n, SectorRecord& r) {
  std::array<std::uint8_t, SectorRecordSize> bytes{};
  if (GameFileFailure failure = ReadRecordBytes(game, HostFile::Sectors, n, bytes.data())) return failure;
  DecodeSector(bytes.data(), r);
  return {};
}

inline GameFileFailure ReadLogRecord(const Game& game, std::uint32_t n, LogRecord& r) {
  std::array<std::uint8_t, LogRecordSize> bytes{};
  if (GameFileFailure failure = ReadRecordBytes(game, HostFile::DailyLog, n, bytes.data())) return failure;
  DecodeLog(bytes.data(), r);
  return {};
}
