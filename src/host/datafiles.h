// The game's data files: the data path, the configuration record, opening
// and closing, reading records by number, appending messages, and the
// two-line error report that ends a run on a failed file operation.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "host/records.h"
#include "platform/files.h"

namespace host {

enum class HostFile { Configuration, Users, Ships, Messages, Planets, Corporations, Sectors, DailyLog };
struct HostFileInfo {
  const char* name;
  std::size_t recordSize;
  int exitCode;  // the daily log's read failure ends with 1 instead, see ReadRecordBytes
};
const HostFileInfo& InfoOf(HostFile file);

// A failed operation on a game file, reported already where it failed (the
// two lines of ReportIoError, and a hint where one helps): the run is to
// end with exitCode, that file's code. Host returns it instead of ending
// the program, so that only run/ ends it; exitCode 0 is no failure.
struct [[nodiscard]] GameFileFailure {
  int exitCode = 0;
  platform::Status status;  // the DOS error code and the system's error behind it
  std::string operation;    // what failed, as the report's second line names it
  explicit operator bool() const { return exitCode != 0; }
};

// An open game: its configuration record, its data path and the handles of
// its open files. The run makes one and hands it down; only host/ changes
// it (opening and closing files, loading and repairing the configuration).
struct Game {
  ConfigRecord config;
  std::string dataPath;       // DOS spelling, "" or ending in "\"
  std::string dataDirectory;  // the data path as a host path, once looked up
  bool dataDirectoryKnown = false;
  std::array<platform::File, 8> files{};  // by HostFile
};

std::string HostPath(const Game& game, HostFile file);  // the data path + file name, as the program spells it

// The data path a /DP value names: at most 79 characters, ending in "\".
std::string DataPathOf(const std::string& option);
void SetDataPath(Game& game, const std::string& dataPath);
// Start-up: the data path ("" for the working directory), then LoadConfig;
// a failure ends the run with 99.
GameFileFailure HostDataStartUp(Game& game, const std::string& dataPath);
bool LoadConfig(Game& game);
void SaveConfig(Game& game);

// The message file read-write only when writeMessages (the game-over
// messages may be sent); every other game file read only.
// Each of these stops at its first failure and returns it.
GameFileFailure OpenHostFiles(Game& game, bool writeMessages = true);
GameFileFailure CloseHostFiles(Game& game);
GameFileFailure ReadUserRecord(const Game& game, std::uint16_t n, UserRecord& r);
GameFileFailure ReadShipRecord(const Game& game, std::uint16_t n, ShipRecord& r);
GameFileFailure AppendMessage(const Game& game, const MessageRecord& r);
// The bytes at the end of a game file that make no whole record (a record
// cut short: Linux ends a write between two pages when its process is
// killed); empty when the file holds whole records only or cannot be read.
std::string PartialRecordAtEnd(const Game& game, HostFile file);
// Cuts those bytes off again, but only while the file still ends with
// exactly them (no one has appended behind them meanwhile).
bool CutPartialRecord(const Game& game, HostFile file, const std::string& partial);
GameFileFailure OpenLogFile(Game& game);
GameFileFailure CloseLogFile(Game& game);
std::uint32_t LogRecordCount(const Game& game);

// Reports a failed file operation with its two lines; false, reporting
// nothing, for success. reason: the program's words for a failure the
// system gave none for.
bool ReportIoError(const platform::Status& failure, const std::string& operation, const std::string& reason = {});

// Reads record n of a game file into buffer (one record size); a record
// that cannot be read whole is reported and returned as the file's failure.
GameFileFailure ReadRecordBytes(const Game& game, HostFile file, std::uint32_t n, std::uint8_t* buffer);
// How many whole records the open file holds now (0 when that is unknown):
// reading record n, counting from 0, succeeds unless n is that many or more.
std::uint32_t WholeRecordCount(const Game& game, HostFile file);
// Reads up to count bytes of a game file from offset into buffer and
// returns how many arrived (fewer at the file's end or at a failure);
// reports nothing.
std::size_t ReadFileBytes(const Game& game, HostFile file, std::uint64_t offset, std::size_t count,
                          std::uint8_t* buffer);

// Hands the bytes of records first .. first + count - 1 of a game file to
// visit, in order, reading them in blocks of 128 KiB (small enough to stay
// in the cache). A record that a block does not bring whole is read by
// itself after the records before it have been visited, so a failure is
// reported, and returned, exactly where reading one by one would. A visit
// may fail in turn (one that reads another file): it then returns a
// GameFileFailure, and its failure stops the visits and is returned.
//
// The blocks are read from page boundaries into a buffer on a 64-byte
// boundary, which the kernel copies fastest (into a buffer that is not, it
// copies several times slower). A record cut by the end of a block is
// completed by the next: its first part moves to just before the buffer.
template <typename Visit>
GameFileFailure ForEachRecord(const Game& game, HostFile file, std::uint32_t first, std::uint32_t count, Visit visit) {
  constexpr bool visitMayFail = std::is_same_v<std::invoke_result_t<Visit&, const std::uint8_t*>, GameFileFailure>;
  if (count == 0) return {};
  constexpr std::size_t Block = 128 * 1024, Page = 4096, Alignment = 64;
  const std::size_t size = InfoOf(file).recordSize;
  const std::uint64_t begin = static_cast<std::uint64_t>(first) * size;
  const std::uint64_t end = begin + static_cast<std::uint64_t>(count) * size;
  std::uint64_t offset = begin / Page * Page;                               // of the next block
  const std::size_t lead = (size + Alignment - 1) / Alignment * Alignment;  // room for a record's first part
  const std::size_t blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(Block, end - offset));
  // Not cleared: every byte visited is read first.
  const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(lead + blockSize + Alignment);
  std::uint8_t* const start = storage.get() + lead;
  std::uint8_t* const block = start + (Alignment - reinterpret_cast<std::uintptr_t>(start) % Alignment) % Alignment;
  std::size_t carried = 0;                                      // of record n, just before the block
  std::size_t skip = static_cast<std::size_t>(begin - offset);  // the bytes of the first block before record first
  for (std::uint32_t n = first, last = first + count; n < last;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, end - offset));
    const std::size_t got = ReadFileBytes(game, file, offset, wanted, block);
    const std::uint8_t* record = block + skip - carried;
    const std::uint8_t* const brought = block + got;
    for (; n < last && got >= skip && static_cast<std::size_t>(brought - record) >= size; ++n, record += size) {
      if constexpr (visitMayFail) {
        if (GameFileFailure failure = visit(record)) return failure;
      } else {
        visit(record);
      }
    }
    if (n == last) return {};
    if (got < wanted) {
      if (GameFileFailure failure = ReadRecordBytes(game, file, n, block)) return failure;
      if constexpr (visitMayFail) {
        if (GameFileFailure failure = visit(block)) return failure;
      } else {
        visit(block);
      }
      ++n;
      // On from the next record, as from the first.
      const std::uint64_t next = static_cast<std::uint64_t>(n) * size;
      offset = next / Page * Page;
      skip = static_cast<std::size_t>(next - offset);
      carried = 0;
      continue;
    }
    carried = static_cast<std::size_t>(brought - record);
    std::memmove(block - carried, record, carried);
    skip = 0;
    offset += got;
  }
  return {};
}

}  // namespace host
