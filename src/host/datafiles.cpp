#include "host/datafiles.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "console/report.h"
#include "platform/files.h"

namespace host {

namespace {

constexpr std::array<HostFileInfo, 8> FileTable{{
    {"SLCFIG.DAT", ConfigRecordSize, 99},
    {"SLUSER.DAT", UserRecordSize, 9},
    {"SLSHIP.DAT", ShipRecordSize, 8},
    {"SLSMF.DAT", MessageRecordSize, 4},
    {"SLPLAN.DAT", PlanetRecordSize, 5},
    {"SLCORP.DAT", CorpRecordSize, 2},
    {"SLSECT.DAT", SectorRecordSize, 7},
    {"SLOPENG.DAT", LogRecordSize, 11},
}};

// A failure for want of the right to write (not a device or a full disk).
bool MayNotWrite(const platform::Status& failure) {
  return (failure == platform::dos::WriteProtected || failure == platform::dos::AccessDenied) &&
         platform::WasPermission(failure);
}

constexpr int DailyLogReadExit = 1;

// The data directory as a host path is looked up once per data path, at
// the first file opened in it: a data path that differs in case from the
// directories on the disk is not searched again for every file.
const std::string& DataDirectoryOf(Game& game) {
  if (!game.dataDirectoryKnown) {
    game.dataDirectory = platform::ResolveDosName(game.dataPath);
    game.dataDirectoryKnown = true;
  }
  return game.dataDirectory;
}

// The host path of a game file, for opening it; reports name it as HostPath does.
std::string ResolvedPathOf(Game& game, HostFile file) {
  return platform::ResolveDosNameIn(DataDirectoryOf(game), InfoOf(file).name);
}
// The same for a file of a game whose directory has been looked up (a file
// of it is open).
std::string ResolvedPathOf(const Game& game, HostFile file) {
  return platform::ResolveDosNameIn(
      game.dataDirectoryKnown ? game.dataDirectory : platform::ResolveDosName(game.dataPath), InfoOf(file).name);
}

platform::File& HandleOf(Game& game, HostFile file) { return game.files[static_cast<std::size_t>(file)]; }
const platform::File& HandleOf(const Game& game, HostFile file) { return game.files[static_cast<std::size_t>(file)]; }

int ReadExitCode(HostFile file) { return file == HostFile::DailyLog ? DailyLogReadExit : InfoOf(file).exitCode; }

// Reports a failed operation (code not 0) and gives it back as the failure
// of the file whose exit code is exitCode; nothing for 0. reason: the
// program's words for a failure the system gives none for.
GameFileFailure Failure(const platform::Status& status, const std::string& operation, int exitCode,
                        const std::string& reason = {}) {
  if (!ReportIoError(status, operation, reason)) return {};
  return {exitCode, status, operation};
}

// A read that ends short has no system error, only the DOS code of a disk
// that cannot be read: the sysop is told the file is cut short instead.
std::string ShortReadReason(const platform::Status& status, const std::string& what) {
  if (status != platform::dos::DiskReadError || status.systemError != 0) return {};
  return "the file is shorter than its " + what;
}

// Opens an existing game file (a host path); when it is missing, creates it
// empty first. Creating never truncates: another node may create and fill
// it meanwhile.
platform::Status OpenOrCreate(const std::string& hostPath, platform::OpenMode mode, platform::File& file) {
  platform::Status code = platform::OpenHostFile(hostPath, mode, file);
  if (code != platform::dos::FileNotFound) return code;
  platform::File created;
  code = platform::OpenHostFile(hostPath, platform::OpenMode::CreateExclusive, created);
  if (code == 0) {
    static_cast<void>(platform::CloseFile(created));
  } else if (code != platform::dos::FileExists) {
    return code;
  }
  return platform::OpenHostFile(hostPath, mode, file);
}

// Only the message file is ever written, and only when the run may send
// the game-over messages: a game on a read-only mount or in a mirror can be
// ranked in every other case.
GameFileFailure OpenGameFile(Game& game, HostFile which, bool writeMessages) {
  platform::File& file = HandleOf(game, which);
  const std::string hostPath = ResolvedPathOf(game, which);
  const platform::OpenMode mode =
      which == HostFile::Messages && writeMessages ? platform::OpenMode::ReadWrite : platform::OpenMode::ReadOnly;
  const platform::Status code =
      which == HostFile::Messages ? OpenOrCreate(hostPath, mode, file) : platform::OpenHostFile(hostPath, mode, file);
  GameFileFailure failure = Failure(code, "OPENING " + hostPath, InfoOf(which).exitCode);
  if (failure && which == HostFile::Messages && writeMessages && MayNotWrite(code))
    console::WarningLine("/SENDMSG needs write access to " + hostPath +
                         ": the game-over messages are appended to it...");
  return failure;
}

GameFileFailure CloseGameFile(Game& game, HostFile which) {
  const platform::Status code = platform::CloseFile(HandleOf(game, which));
  HandleOf(game, which) = platform::File{};
  return Failure(code, "CLOSING " + ResolvedPathOf(game, which), InfoOf(which).exitCode);
}

GameFileFailure ReadConfig(Game& game) {
  const std::string path = ResolvedPathOf(game, HostFile::Configuration);
  const int exitCode = InfoOf(HostFile::Configuration).exitCode;
  platform::File file;
  // Read only: the repair of game day 0 replaces the file whole, by name.
  if (GameFileFailure failure =
          Failure(platform::OpenHostFile(path, platform::OpenMode::ReadOnly, file), "Opening " + path, exitCode))
    return failure;
  std::array<std::uint8_t, ConfigRecordSize> bytes{};
  const platform::Status code = platform::ReadAt(file, 0, bytes.data(), bytes.size());
  GameFileFailure failure = Failure(code, "Reading " + path, exitCode,
                                    ShortReadReason(code, std::to_string(ConfigRecordSize) + "-byte record"));
  static_cast<void>(platform::CloseFile(file));
  if (failure) return failure;
  DecodeConfig(bytes.data(), game.config);
  if (game.config.gameDay == 0) {
    game.config.gameDay = game.config.fallbackDay;
    SaveConfig(game);
  }
  return {};
}

}  // namespace

const HostFileInfo& InfoOf(HostFile file) { return FileTable[static_cast<std::size_t>(file)]; }

std::string HostPath(const Game& game, HostFile file) { return game.dataPath + InfoOf(file).name; }

std::string DataPathOf(const std::string& option) {
  constexpr std::size_t MaxDataPath = 79;
  std::string path = option.substr(0, MaxDataPath);
  if (path.empty() || path.back() != '\\') path = (path + '\\').substr(0, MaxDataPath);
  return path;
}

void SetDataPath(Game& game, const std::string& dataPath) {
  game.dataPath = dataPath;
  game.dataDirectoryKnown = false;
}

GameFileFailure HostDataStartUp(Game& game, const std::string& dataPath) {
  SetDataPath(game, dataPath);
  return ReadConfig(game);
}

bool LoadConfig(Game& game) { return !ReadConfig(game); }

// The file is replaced as a whole (new contents beside it, then renamed into
// place), so a failure leaves the old configuration intact instead of an
// empty or half-written file.
void SaveConfig(Game& game) {
  const std::string path = ResolvedPathOf(game, HostFile::Configuration);
  std::array<std::uint8_t, ConfigRecordSize> bytes{};
  EncodeConfig(game.config, bytes.data());
  const platform::Status code = platform::ReplaceFileContents(path, bytes.data(), bytes.size());
  const bool writeFailed = code == platform::dos::DiskWriteError;
  if (ReportIoError(code, (writeFailed ? "Writing " : "Creating ") + path) && MayNotWrite(code))
    console::WarningLine("Game day 0 was not repaired: that needs write access to " + path + " and its directory...");
}

GameFileFailure OpenHostFiles(Game& game, bool writeMessages) {
  console::ProgressLine(1, "Opening Star Lanes Data files...");
  for (HostFile f : {HostFile::Users, HostFile::Ships, HostFile::Messages, HostFile::Planets, HostFile::Corporations,
                     HostFile::Sectors})
    if (GameFileFailure failure = OpenGameFile(game, f, writeMessages)) return failure;
  return {};
}

GameFileFailure CloseHostFiles(Game& game) {
  console::ProgressLine(1, "Closing Star Lanes Data files...");
  for (HostFile f : {HostFile::Users, HostFile::Ships, HostFile::Planets, HostFile::Messages, HostFile::Corporations,
                     HostFile::Sectors})
    if (GameFileFailure failure = CloseGameFile(game, f)) return failure;
  return {};
}

GameFileFailure ReadRecordBytes(const Game& game, HostFile which, std::uint32_t n, std::uint8_t* buffer) {
  const HostFileInfo& info = InfoOf(which);
  const platform::File& file = HandleOf(game, which);
  // The texts of a report are made only for a failure.
  auto where = [&] { return std::to_string(n) + ", " + ResolvedPathOf(game, which); };
  if (!platform::IsOpen(file))
    return Failure(platform::dos::FileNotOpen, "SEEKING During READ, Record #" + where(), ReadExitCode(which));
  const platform::Status code =
      platform::ReadAt(file, static_cast<std::uint64_t>(n) * info.recordSize, buffer, info.recordSize);
  if (code != 0)
    return Failure(code, "READING Record #" + where(), ReadExitCode(which),
                   ShortReadReason(code, "records: record #" + std::to_string(n) + " is not whole"));
  return {};
}

GameFileFailure ReadUserRecord(const Game& game, std::uint16_t n, UserRecord& r) {
  std::array<std::uint8_t, UserRecordSize> bytes{};
  if (GameFileFailure failure = ReadRecordBytes(game, HostFile::Users, n, bytes.data())) return failure;
  DecodeUser(bytes.data(), r);
  return {};
}

GameFileFailure ReadShipRecord(const Game& game, std::uint16_t n, ShipRecord& r) {
  std::array<std::uint8_t, ShipRecordSize> bytes{};
  if (GameFileFailure failure = ReadRecordBytes(game, HostFile::Ships, n, bytes.data())) return failure;
  DecodeShip(bytes.data(), r);
  return {};
}

std::size_t ReadFileBytes(const Game& game, HostFile which, std::uint64_t offset, std::size_t count,
                          std::uint8_t* buffer) {
  const platform::File& file = HandleOf(game, which);
  if (!platform::IsOpen(file) || count == 0) return 0;
  std::size_t got = 0;
  static_cast<void>(platform::ReadSome(file, offset, buffer, count, got));  // a failure shows as bytes missing
  return got;
}

GameFileFailure AppendMessage(const Game& game, const MessageRecord& r) {
  const std::string path = ResolvedPathOf(game, HostFile::Messages);
  const platform::File& file = HandleOf(game, HostFile::Messages);
  std::uint64_t size = 0;
  if (GameFileFailure failure =
          Failure(!platform::IsOpen(file) ? platform::dos::FileNotOpen : platform::FileSize(file, size),
                  "SEEKING During WRITE, End Of File, " + path, InfoOf(HostFile::Messages).exitCode))
    return failure;
  std::array<std::uint8_t, MessageRecordSize> bytes{};
  EncodeMessage(r, bytes.data());
  return Failure(platform::AppendRecord(file, bytes.data(), bytes.size()), "WRITING " + path,
                 InfoOf(HostFile::Messages).exitCode);
}

std::string PartialRecordAtEnd(const Game& game, HostFile which) {
  const platform::File& file = HandleOf(game, which);
  std::uint64_t size = 0;
  if (!platform::IsOpen(file) || platform::FileSize(file, size) != 0) return {};
  std::string partial(static_cast<std::size_t>(size % InfoOf(which).recordSize), '\0');
  if (partial.empty() || platform::ReadAt(file, size - partial.size(), partial.data(), partial.size()) != 0) return {};
  return partial;
}

bool CutPartialRecord(const Game& game, HostFile which, const std::string& partial) {
  if (partial.empty() || PartialRecordAtEnd(game, which) != partial) return false;
  std::uint64_t size = 0;
  const platform::File& file = HandleOf(game, which);
  return platform::FileSize(file, size) == 0 && platform::SetFileSize(file, size - partial.size()) == 0;
}

GameFileFailure OpenLogFile(Game& game) {
  const std::string path = ResolvedPathOf(game, HostFile::DailyLog);
  return Failure(OpenOrCreate(path, platform::OpenMode::ReadOnly, HandleOf(game, HostFile::DailyLog)),
                 "OPENING " + path, InfoOf(HostFile::DailyLog).exitCode);
}

GameFileFailure CloseLogFile(Game& game) { return CloseGameFile(game, HostFile::DailyLog); }

std::uint32_t WholeRecordCount(const Game& game, HostFile which) {
  const platform::File& file = HandleOf(game, which);
  std::uint64_t size = 0;
  if (!platform::IsOpen(file) || platform::FileSize(file, size) != 0) return 0;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(size / InfoOf(which).recordSize, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t LogRecordCount(const Game& game) { return WholeRecordCount(game, HostFile::DailyLog); }

bool ReportIoError(const platform::Status& failure, const std::string& operation, const std::string& reason) {
  if (failure.code == 0) return false;
  console::IoFailureReport(failure, operation, reason);
  return true;
}

}  // namespace host
