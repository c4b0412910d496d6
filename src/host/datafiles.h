// The game's data files: the data path, the configuration record, opening
// and closing, reading records by number, appending messages, and the
// two-line error report that ends a run on a failed file operation.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/records.h"

extern ConfigRecord Config;

enum class HostFile { Config, Users, Ships, Messages, Planets, Corporations, Sectors, DailyLog };
struct HostFileInfo {
  const char* name;
  std::size_t recordSize;
  int exitCode;  // the daily log's read failure ends with 1, see ReadLogRecord
};
const HostFileInfo& InfoOf(HostFile file);
std::string HostPath(HostFile file);  // the data path + file name, as the program spells it

// The data path a /DP value names: at most 79 characters, ending in "\".
std::string DataPathOf(const std::string& option);
void SetDataPath(const std::string& dataPath);
// Start-up: the data path ("" for the working directory), then LoadConfig;
// exits 99 on failure.
void HostDataStartUp(const std::string& dataPath);
bool LoadConfig();
void SaveConfig();

void OpenHostFiles();
void CloseHostFiles();
void ReadUserRecord(std::uint16_t n, UserRecord& r);
void ReadShipRecord(std::uint16_t n, ShipRecord& r);
void ReadPlanetRecord(std::uint16_t n, PlanetRecord& r);
void ReadSectorRecord(std::uint16_t n, SectorRecord& r);
void ReadLogRecord(std::uint32_t n, LogRecord& r);
void AppendMessage(MessageRecord r);
void OpenLogFile();
void CloseLogFile();
std::uint32_t LogRecordCount();

// The result of the last file operation (0 = success), taken by ReportIoError.
extern int LastIoResult;
bool ReportIoError(const std::string& operation);

// Reads record n of a game file into buffer (one record size), ending the
// run with the file's report when it cannot be read whole.
void ReadRecordBytes(HostFile file, std::uint32_t n, std::uint8_t* buffer);
// Reads as many of the records first .. first + count - 1 as can be read
// whole into buffer and returns how many; reports nothing.
std::uint32_t ReadWholeRecords(HostFile file, std::uint32_t first, std::uint32_t count, std::uint8_t* buffer);

// Hands the bytes of records first .. first + count - 1 of a game file to
// visit, in order, reading them in blocks of about 128 KiB (small enough to
// stay in the cache). A record that a block does not bring whole is read by
// itself after the records before it have been visited, so a failure is
// reported, and ends the run, exactly where reading one by one would.
template <typename Visit>
void ForEachRecord(HostFile file, std::uint32_t first, std::uint32_t count, Visit visit) {
  const std::size_t size = InfoOf(file).recordSize;
  const std::uint32_t blockRecords = static_cast<std::uint32_t>(std::max<std::size_t>(1, (128 * 1024) / size));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(count, blockRecords)) * size);
  for (std::uint32_t n = first, end = first + count; n < end;) {
    const std::uint32_t wanted = std::min(end - n, blockRecords);
    const std::uint32_t got = ReadWholeRecords(file, n, wanted, block.data());
    for (std::uint32_t k = 0; k < got; ++k, ++n) visit(block.data() + static_cast<std::size_t>(k) * size);
    if (got < wanted) {
      ReadRecordBytes(file, n, block.data());
      visit(block.data());
      ++n;
    }
  }
}
