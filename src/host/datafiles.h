// The game's data files: the data path, the configuration record, opening
// and closing, reading records by number, appending messages, and the
// two-line error report that ends a run on a failed file operation.
#pragma once
#include <cstdint>
#include <string>

#include "host/records.h"

extern ConfigRecord Config;

enum class HostFile { Config, Users, Ships, Messages, Planets, Corporations, Sectors, DailyLog };
struct HostFileInfo {
  const char* name;
  std::size_t recordSize;
  int exitCode;  // the daily log's read failure ends with 1, see ReadLogRecord
};
const HostFileInfo& InfoOf(HostFile file);
std::string HostPath(HostFile file);  // dataPath + file name, as the program spells it

std::string IoErrorText(int code);

// Start-up: dataPath from /DP, then LoadConfig; exits 99 on failure.
void HostDataStartUp();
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

// Reads records first .. first + count - 1 of a game file in one pass into
// buffer (count * record size bytes). A failure is reported and ends the
// run exactly as reading the records one by one would: the report names
// the first record that cannot be read whole.
void ReadRecordBlock(HostFile file, std::uint16_t first, std::uint32_t count, std::uint8_t* buffer);
// Reads as many of the records first .. first + count - 1 as can be read
// whole into buffer and returns how many; reports nothing. A caller that
// gets fewer reads the next record with its one-record reader, which
// reports a failure exactly as record-by-record reading does.
std::uint32_t ReadWholeRecords(HostFile file, std::uint32_t first, std::uint32_t count, std::uint8_t* buffer);
