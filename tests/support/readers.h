// Single records of the open game read by their number, for the tests that
// check a calculation or a file against the records themselves; the
// program reads these files in blocks (ForEachRecord).
#pragma once
#include <array>
#include <cstdint>

#include "host/datafiles.h"

inline host::GameFileFailure ReadPlanetRecord(const host::Game& game, std::uint16_t n, host::PlanetRecord& r) {
  std::array<std::uint8_t, host::PlanetRecordSize> bytes{};
  if (host::GameFileFailure failure = host::ReadRecordBytes(game, host::HostFile::Planets, n, bytes.data()))
    return failure;
  host::DecodePlanet(bytes.data(), r);
  return {};
}

inline host::GameFileFailure ReadSectorRecord(const host::Game& game, std::uint16_t n, host::SectorRecord& r) {
  std::array<std::uint8_t, host::SectorRecordSize> bytes{};
  if (host::GameFileFailure failure = host::ReadRecordBytes(game, host::HostFile::Sectors, n, bytes.data()))
    return failure;
  host::DecodeSector(bytes.data(), r);
  return {};
}

inline host::GameFileFailure ReadLogRecord(const host::Game& game, std::uint32_t n, host::LogRecord& r) {
  std::array<std::uint8_t, host::LogRecordSize> bytes{};
  if (host::GameFileFailure failure = host::ReadRecordBytes(game, host::HostFile::DailyLog, n, bytes.data()))
    return failure;
  host::DecodeLog(bytes.data(), r);
  return {};
}
