#include "host/datafiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "console/report.h"
#include "platform/files.h"
#include "platform/posix/syscalls.h"
#include "platform/screen.h"
#include "support/files.h"
#include "support/readers.h"
#include "support/tempdir.h"

using namespace host;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string ScreenRow(int row) {
  std::string text;
  for (int column = 1; column <= platform::ScreenColumns; ++column)
    text += static_cast<char>(platform::CellAt(column, row).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The screen's lines, a line that filled its row joined with the next.
std::string ScreenText() {
  std::string all;
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    std::string line = ScreenRow(row);
    all += line;
    if (!line.empty() && line.size() < static_cast<std::size_t>(platform::ScreenColumns)) all += "\n";
  }
  return all;
}

std::string Line(int k) {
  std::istringstream in(ScreenText());
  std::string line;
  for (int i = 0; i < k; ++i)
    if (!std::getline(in, line)) return {};
  return line;
}

// The exit code a failure ends the run with, or -1 for none.
int ExitCodeOf(const GameFileFailure& failure) { return failure ? failure.exitCode : -1; }

class HostFiles : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  const fs::path dir = temp.dir;
  const std::string dataPath = dir.string() + "/";
  Game game;

  void SetUp() override {
    SetDataPath(game, dataPath);
    game.config = ConfigRecord{};
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
  }
  void TearDown() override {
    platform::ResetSysCalls();
    // Open and close everything once, so no handle is left for the next test.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    WriteAllHostFiles();
    static_cast<void>(OpenHostFiles(game));
    static_cast<void>(CloseHostFiles(game));
    static_cast<void>(OpenLogFile(game));
    static_cast<void>(CloseLogFile(game));
  }

  std::string PathOf(const char* name) const { return dataPath + name; }
  int StartUpExitCode() { return ExitCodeOf(HostDataStartUp(game, dataPath)); }
  // count records of size bytes, record k filled with k + 1, plus extra bytes.
  void WriteRecords(const char* name, std::size_t size, std::size_t count, std::size_t extra = 0) const {
    std::string b(size * count + extra, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i / size + 1);
    WriteFile(dir / name, b);
  }
  void WriteAllHostFiles() const {
    for (const char* name : {"SLUSER.DAT", "SLSHIP.DAT", "SLSMF.DAT", "SLPLAN.DAT", "SLCORP.DAT", "SLSECT.DAT"})
      WriteFile(dir / name, "");
  }
  std::string ConfigBytes(std::int16_t fallbackDay, std::int16_t gameDay) const {
    std::string b(ConfigRecordSize, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 13 + 1);
    b[61] = static_cast<char>(fallbackDay);
    b[62] = static_cast<char>(fallbackDay >> 8);
    b[148] = static_cast<char>(gameDay);
    b[149] = static_cast<char>(gameDay >> 8);
    return b;
  }
};

TEST_F(HostFiles, ReportIoErrorWritesTwoLinesInConsoleColours) {
  EXPECT_TRUE(ReportIoError(2, "OPENING C:\\SL\\SLUSER.DAT"));
  EXPECT_EQ(Line(1), "**ERROR** [2] - File not found.");
  EXPECT_EQ(Line(2), "This error occurred: OPENING C:\\SL\\SLUSER.DAT");
  const int lightGreen = 10, green = 2;
  const int expected[] = {lightGreen, green, lightGreen, green, green, lightGreen};
  const int columns[] = {1, 11, 12, 13, 16, 17};  // "*", "[", "2", "]", " " before the text, "F"
  for (std::size_t k = 0; k < std::size(columns); ++k)
    EXPECT_EQ(platform::CellAt(columns[k], 1).attr & 0x0F, expected[k]) << "column " << columns[k];
  EXPECT_EQ(platform::CellAt(1, 2).attr & 0x0F, green);
  EXPECT_EQ(platform::TextAttr() & 0x0F, green);
  EXPECT_EQ(platform::WhereY(), 3);
  EXPECT_EQ(platform::WhereX(), 1);

  EXPECT_FALSE(ReportIoError(0, "anything"));
  EXPECT_EQ(Line(3), "");
}

TEST_F(HostFiles, ErrorTexts) {
  EXPECT_EQ(console::IoErrorText(100), "Disk read error.");
  EXPECT_EQ(console::IoErrorText(151), "Bad drive request struct length.");
  EXPECT_EQ(console::IoErrorText(216), "General Protection fault.");
  for (int code : {0, 7, 153, 155, 217, -1}) EXPECT_EQ(console::IoErrorText(code), "Unknown.") << code;
  ReportIoError(153, "X");
  EXPECT_EQ(Line(1), "**ERROR** [153] - Unknown.");
}

TEST_F(HostFiles, DataPathFromTheOption) {
  struct Case {
    const char* value;
    const char* path;
  };
  const Case cases[] = {{"C:\\GAMES\\SL", "C:\\GAMES\\SL\\"}, {"C:\\GAMES\\SL\\", "C:\\GAMES\\SL\\"}, {"", "\\"}};
  for (const Case& c : cases) EXPECT_EQ(DataPathOf(c.value), c.path) << c.value;
  // No configuration there: start-up ends with 99 and names the file on that path.
  EXPECT_EQ(ExitCodeOf(HostDataStartUp(game, "C:\\GAMES\\SL\\")), 99);
  // Named as the system spells the path, not as the option wrote it.
  EXPECT_NE(ScreenText().find("This error occurred: Opening C:/GAMES/SL/SLCFIG.DAT"), std::string::npos);
}

TEST_F(HostFiles, StartUpReadsTheConfigurationOnThePath) {
  WriteFile(dir / "SLCFIG.DAT", ConfigBytes(366, 400));
  ASSERT_FALSE(HostDataStartUp(game, dataPath));
  EXPECT_EQ(HostPath(game, HostFile::Users), dataPath + "SLUSER.DAT");
  EXPECT_EQ(game.config.gameDay, 400);
}

TEST_F(HostFiles, MissingEmptyOrDirectoryConfigurationEndsStartUp) {
  EXPECT_EQ(StartUpExitCode(), 99);
  EXPECT_EQ(ScreenText(), "**ERROR** [2] - File not found. (No such file or directory)\nThis error occurred: Opening " +
                              PathOf("SLCFIG.DAT") + "\n");

  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  WriteFile(dir / "SLCFIG.DAT", std::string(353, '\0'));
  EXPECT_FALSE(LoadConfig(game));
  EXPECT_EQ(ScreenText(),
            "**ERROR** [100] - Disk read error. (the file is shorter than its 354-byte record)\nThis error occurred: "
            "Reading " +
                PathOf("SLCFIG.DAT") + "\n");

  fs::remove(dir / "SLCFIG.DAT");
  fs::create_directory(dir / "SLCFIG.DAT");
  EXPECT_FALSE(LoadConfig(game));
}

TEST_F(HostFiles, ZeroGameDayIsRepairedKeepingEveryOtherByte) {
  std::string original = ConfigBytes(412, 0);
  std::string longer = original;
  longer.resize(ConfigRecordSize * 2 + 5, '\xAB');
  WriteFile(dir / "SLCFIG.DAT", longer);
  ASSERT_TRUE(LoadConfig(game));
  EXPECT_EQ(game.config.gameDay, 412);
  std::string expected = original;
  expected[148] = static_cast<char>(412 & 0xFF);
  expected[149] = 412 >> 8;
  EXPECT_EQ(ReadFile(dir / "SLCFIG.DAT"), expected);
  EXPECT_EQ(ScreenText(), "");
}

TEST_F(HostFiles, NonZeroGameDayLeavesTheFileAlone) {
  std::string longer = ConfigBytes(412, 500);
  longer.resize(ConfigRecordSize + 10, '\xAB');
  WriteFile(dir / "SLCFIG.DAT", longer);
  ASSERT_TRUE(LoadConfig(game));
  EXPECT_EQ(game.config.gameDay, 500);
  EXPECT_EQ(game.config.fallbackDay, 412);
  EXPECT_EQ(ReadFile(dir / "SLCFIG.DAT"), longer);
}

TEST_F(HostFiles, FailedSaveLeavesTheOldConfigurationIntact) {
  std::string original = ConfigBytes(412, 0);
  WriteFile(dir / "SLCFIG.DAT", original);
  fs::permissions(dir / "SLCFIG.DAT", fs::perms::owner_read | fs::perms::owner_write);
  platform::sys.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  platform::sys.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  ASSERT_TRUE(LoadConfig(game));  // the run goes on with the record in memory
  platform::ResetSysCalls();
  EXPECT_EQ(game.config.gameDay, 412);
  EXPECT_EQ(ReadFile(dir / "SLCFIG.DAT"), original);
  EXPECT_EQ(ScreenText(),
            "**ERROR** [101] - Disk write error. (No space left on device)\nThis error occurred: Writing " +
                PathOf("SLCFIG.DAT") + "\n");

  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  platform::sys.rename = [](const char*, const char*) {
    errno = EACCES;
    return -1;
  };
  SaveConfig(game);
  platform::ResetSysCalls();
  EXPECT_EQ(ReadFile(dir / "SLCFIG.DAT"), original);
  EXPECT_EQ(Line(2), "This error occurred: Creating " + PathOf("SLCFIG.DAT"));

  SaveConfig(game);
  std::string expected = original;
  expected[148] = static_cast<char>(412 & 0xFF);
  expected[149] = 412 >> 8;
  EXPECT_EQ(ReadFile(dir / "SLCFIG.DAT"), expected);
  EXPECT_EQ(fs::status(dir / "SLCFIG.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HostFiles, OpeningStopsAtTheFirstMissingFileInOrder) {
  struct Step {
    const char* name;
    int exitCode;
  };
  const Step order[] = {{"SLUSER.DAT", 9}, {"SLSHIP.DAT", 8}, {"SLPLAN.DAT", 5}, {"SLCORP.DAT", 2}, {"SLSECT.DAT", 7}};
  for (std::size_t k = 0; k < std::size(order); ++k) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::size_t j = 0; j < k; ++j) WriteFile(dir / order[j].name, "");
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
    EXPECT_EQ(ExitCodeOf(OpenHostFiles(game)), order[k].exitCode) << order[k].name;
    EXPECT_EQ(Line(3), "This error occurred: OPENING " + PathOf(order[k].name));
    // The message file comes after the ship file and is created when missing.
    EXPECT_EQ(fs::exists(dir / "SLSMF.DAT"), k >= 2) << order[k].name;
  }
}

TEST_F(HostFiles, MissingMessageFileIsCreatedEmpty) {
  WriteAllHostFiles();
  fs::remove(dir / "SLSMF.DAT");
  ASSERT_FALSE(OpenHostFiles(game));
  EXPECT_EQ(Line(1), "  \xAF Opening Star Lanes Data files...");
  ASSERT_TRUE(fs::exists(dir / "SLSMF.DAT"));
  EXPECT_EQ(fs::file_size(dir / "SLSMF.DAT"), 0u);
  ASSERT_FALSE(CloseHostFiles(game));
  EXPECT_EQ(Line(2), "  \xAF Closing Star Lanes Data files...");
}

TEST_F(HostFiles, MissingMessageFileThatCannotBeCreatedEndsWithItsReport) {
  WriteAllHostFiles();
  fs::remove(dir / "SLSMF.DAT");
  // A data directory where no file may be created (read-only, full).
  platform::sys.open = [](const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) != 0) {
      errno = EACCES;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  EXPECT_EQ(ExitCodeOf(OpenHostFiles(game)), 4);
  platform::ResetSysCalls();
  EXPECT_EQ(Line(2), "**ERROR** [5] - File access denied. (Permission denied)");
  EXPECT_EQ(Line(3), "This error occurred: OPENING " + PathOf("SLSMF.DAT"));
  EXPECT_FALSE(fs::exists(dir / "SLSMF.DAT"));
}

std::vector<std::string> ClosedNames;

TEST_F(HostFiles, ClosingOrderAndFailure) {
  WriteAllHostFiles();
  ASSERT_FALSE(OpenHostFiles(game));
  ClosedNames.clear();
  platform::sys.close = [](int fd) {
    std::error_code ec;
    std::string name = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename().string();
    ClosedNames.push_back(name);
    ::close(fd);
    if (name == "SLCORP.DAT") {
      errno = EIO;
      return -1;
    }
    return 0;
  };
  EXPECT_EQ(ExitCodeOf(CloseHostFiles(game)), 2);
  platform::ResetSysCalls();
  EXPECT_EQ(ClosedNames,
            (std::vector<std::string>{"SLUSER.DAT", "SLSHIP.DAT", "SLPLAN.DAT", "SLSMF.DAT", "SLCORP.DAT"}));
  EXPECT_EQ(Line(4), "This error occurred: CLOSING " + PathOf("SLCORP.DAT"));
}

TEST_F(HostFiles, DirectoryInPlaceOfAFileIsAccessDenied) {
  WriteAllHostFiles();
  fs::remove(dir / "SLSMF.DAT");
  fs::create_directory(dir / "SLSMF.DAT");
  EXPECT_EQ(ExitCodeOf(OpenHostFiles(game)), 4);
  EXPECT_EQ(Line(2), "**ERROR** [5] - File access denied. (Is a directory)");
}

TEST_F(HostFiles, FileNamesAreFoundInAnyCase) {
  for (const char* name : {"sluser.dat", "slship.dat", "slsmf.dat", "slplan.dat", "slcorp.dat", "slsect.dat"})
    WriteFile(dir / name, "");
  ASSERT_FALSE(OpenHostFiles(game));
  EXPECT_FALSE(fs::exists(dir / "SLSMF.DAT"));
  ASSERT_FALSE(CloseHostFiles(game));
}

struct ReaderCase {
  const char* name;
  std::size_t size;
  int exitCode;
  std::function<GameFileFailure(std::uint32_t)> read;
};

class Readers : public HostFiles {
 protected:
  std::vector<ReaderCase> cases() {
    return {
        {"SLUSER.DAT", UserRecordSize, 9,
         [this](std::uint32_t n) {
           UserRecord r;
           return ReadUserRecord(game, static_cast<std::uint16_t>(n), r);
         }},
        {"SLSHIP.DAT", ShipRecordSize, 8,
         [this](std::uint32_t n) {
           ShipRecord r;
           return ReadShipRecord(game, static_cast<std::uint16_t>(n), r);
         }},
        {"SLPLAN.DAT", PlanetRecordSize, 5,
         [this](std::uint32_t n) {
           PlanetRecord r;
           return ReadPlanetRecord(game, static_cast<std::uint16_t>(n), r);
         }},
        {"SLSECT.DAT", SectorRecordSize, 7,
         [this](std::uint32_t n) {
           SectorRecord r;
           return ReadSectorRecord(game, static_cast<std::uint16_t>(n), r);
         }},
        {"SLOPENG.DAT", LogRecordSize, 1,
         [this](std::uint32_t n) {
           LogRecord r;
           return ReadLogRecord(game, n, r);
         }},
    };
  }
  void OpenAll() {
    ASSERT_FALSE(OpenHostFiles(game));
    ASSERT_FALSE(OpenLogFile(game));
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
  }
};

TEST_F(Readers, ReadingAtOrPastTheEndEndsWithTheFilesCode) {
  WriteAllHostFiles();
  for (const ReaderCase& c : cases()) WriteRecords(c.name, c.size, 3, c.size / 2);  // 3 whole, one partial
  OpenAll();
  for (const ReaderCase& c : cases()) {
    for (std::uint32_t n : {0u, 1u, 2u}) EXPECT_EQ(ExitCodeOf(c.read(n)), -1) << c.name << " " << n;
    for (std::uint32_t n : {3u, 4u, 65535u}) {
      platform::ScreenStartUpWith(platform::ScreenOutput::None);
      EXPECT_EQ(ExitCodeOf(c.read(n)), c.exitCode) << c.name << " " << n;
      EXPECT_EQ(ScreenText(), "**ERROR** [100] - Disk read error. (the file is shorter than its records: record #" +
                                  std::to_string(n) + " is not whole)\nThis error occurred: READING Record #" +
                                  std::to_string(n) + ", " + PathOf(c.name) + "\n");
    }
  }
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  LogRecord log;
  EXPECT_EQ(ExitCodeOf(ReadLogRecord(game, 4000000000u, log)), 1);
  EXPECT_EQ(Line(2), "This error occurred: READING Record #4000000000, " + PathOf("SLOPENG.DAT"));
}

TEST_F(Readers, RecordsDecodeFromTheirOffsets) {
  WriteAllHostFiles();
  std::string users(UserRecordSize * 3, '\0');
  users[UserRecordSize * 2 + 0] = 3;
  users[UserRecordSize * 2 + 1] = 'Z';
  users[UserRecordSize * 2 + 1414] = 42;
  WriteFile(dir / "SLUSER.DAT", users);
  ASSERT_FALSE(OpenHostFiles(game));
  UserRecord u;
  ASSERT_FALSE(ReadUserRecord(game, 2, u));
  EXPECT_EQ(u.name, std::string("Z\0\0", 3));
  EXPECT_EQ(u.experience, 42);
}

TEST_F(Readers, ReadingWithoutOpenFilesIsReported) {
  UserRecord r;
  const GameFileFailure failure = ReadUserRecord(game, 1, r);
  EXPECT_EQ(ExitCodeOf(failure), 9);
  EXPECT_EQ(failure.status.code, platform::dos::FileNotOpen);
  EXPECT_EQ(failure.operation, "SEEKING During READ, Record #1, " + PathOf("SLUSER.DAT"));
  EXPECT_EQ(ScreenText(), "**ERROR** [103] - File not open.\nThis error occurred: SEEKING During READ, Record #1, " +
                              PathOf("SLUSER.DAT") + "\n");
}

// The records first .. first + count - 1 side by side, as the block reader hands them over.
GameFileFailure ReadBlock(const Game& game, HostFile file, std::uint32_t first, std::uint32_t count,
                          std::uint8_t* buffer) {
  const std::size_t size = InfoOf(file).recordSize;
  return ForEachRecord(game, file, first, count, [&](const std::uint8_t* bytes) {
    std::copy(bytes, bytes + size, buffer);
    buffer += size;
  });
}

TEST_F(Readers, BlockReadEqualsRecordByRecordReading) {
  WriteAllHostFiles();
  const std::size_t sectors = 10000;  // more than one chunk of the block reader
  WriteRecords("SLSECT.DAT", SectorRecordSize, sectors, 50);
  WriteRecords("SLSHIP.DAT", ShipRecordSize, 6);
  ASSERT_FALSE(OpenHostFiles(game));

  Bytes block((sectors - 1) * SectorRecordSize);
  ASSERT_FALSE(ReadBlock(game, HostFile::Sectors, 1, sectors - 1, block.data()));
  const std::string file = ReadFile(dir / "SLSECT.DAT");
  EXPECT_TRUE(std::string(block.begin(), block.end()) == file.substr(SectorRecordSize, block.size()));

  struct Case {
    HostFile file;
    const char* name;
    std::uint16_t first;
    std::uint32_t count;
    std::size_t size;
    int exitCode;
    std::uint32_t failing;
    std::function<GameFileFailure(std::uint32_t)> single;
  };
  auto sector = [this](std::uint32_t n) {
    SectorRecord r;
    return ReadSectorRecord(game, static_cast<std::uint16_t>(n), r);
  };
  auto ship = [this](std::uint32_t n) {
    ShipRecord r;
    return ReadShipRecord(game, static_cast<std::uint16_t>(n), r);
  };
  const Case failing[] = {
      {HostFile::Sectors, "SLSECT.DAT", 1, sectors, SectorRecordSize, 7, sectors, sector},
      {HostFile::Sectors, "SLSECT.DAT", 9000, 5000, SectorRecordSize, 7, sectors, sector},
      {HostFile::Ships, "SLSHIP.DAT", 1, 6, ShipRecordSize, 8, 6, ship},
      {HostFile::Ships, "SLSHIP.DAT", 7, 1, ShipRecordSize, 8, 7, ship},
  };
  for (const Case& c : failing) {
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
    Bytes buffer(c.count * c.size);
    EXPECT_EQ(ExitCodeOf(ReadBlock(game, c.file, c.first, c.count, buffer.data())), c.exitCode);
    std::string blockReport = ScreenText();
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
    EXPECT_EQ(ExitCodeOf(c.single(c.failing)), c.exitCode);
    EXPECT_EQ(blockReport, ScreenText());
    EXPECT_NE(blockReport.find("READING Record #" + std::to_string(c.failing) + ", " + PathOf(c.name)),
              std::string::npos)
        << blockReport;
  }
}

// Records that blocks from page boundaries cut in two: whole, in order,
// from any first record, and a file that ends inside one of them reported
// there, after the records before it.
TEST_F(Readers, BlockReadJoinsTheRecordsBlocksCut) {
  WriteAllHostFiles();
  const auto pattern = [](std::size_t bytes) {
    std::string b(bytes, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 131 + i / 7);
    return b;
  };
  struct File {
    HostFile file;
    const char* name;
    std::size_t size;
    std::uint32_t records;
  } files[] = {{HostFile::Users, "SLUSER.DAT", UserRecordSize, 300},
               {HostFile::Ships, "SLSHIP.DAT", ShipRecordSize, 3000},
               {HostFile::DailyLog, "SLOPENG.DAT", LogRecordSize, 2500}};
  for (const File& f : files) WriteFile(dir / f.name, pattern(f.size * f.records));
  OpenAll();
  for (const File& f : files) {
    const std::string bytes = ReadFile(dir / f.name);
    for (std::uint32_t first : {0u, 1u, 7u, f.records / 3}) {
      const std::uint32_t count = f.records - first;
      Bytes block(count * f.size);
      ASSERT_FALSE(ReadBlock(game, f.file, first, count, block.data()));
      EXPECT_TRUE(std::string(block.begin(), block.end()) == bytes.substr(first * f.size)) << f.name << " " << first;
    }
  }
  ASSERT_FALSE(CloseHostFiles(game));
  ASSERT_FALSE(CloseLogFile(game));
  WriteFile(dir / "SLSHIP.DAT", pattern(ShipRecordSize * 2500 + ShipRecordSize / 2));
  OpenAll();
  std::string visited;
  EXPECT_EQ(ExitCodeOf(ForEachRecord(
                game, HostFile::Ships, 1, 2999,
                [&](const std::uint8_t* b) { visited.append(reinterpret_cast<const char*>(b), ShipRecordSize); })),
            8);
  EXPECT_TRUE(visited == ReadFile(dir / "SLSHIP.DAT").substr(ShipRecordSize, 2499 * ShipRecordSize));
  EXPECT_EQ(Line(2), "This error occurred: READING Record #2500, " + PathOf("SLSHIP.DAT"));
}

// A visit that fails in turn (it reads another file) stops the visits
// there, and its failure is the one returned.
TEST_F(Readers, AFailingVisitStopsTheVisits) {
  WriteAllHostFiles();
  WriteRecords("SLSECT.DAT", SectorRecordSize, 10);
  OpenAll();
  std::uint32_t visits = 0;
  const GameFileFailure failure = ForEachRecord(game, HostFile::Sectors, 1, 9, [&](const std::uint8_t*) {
    ++visits;
    UserRecord u;
    return visits == 3 ? ReadUserRecord(game, 5, u) : GameFileFailure{};
  });
  EXPECT_EQ(visits, 3u);
  EXPECT_EQ(ExitCodeOf(failure), 9);
  EXPECT_EQ(failure.operation, "READING Record #5, " + PathOf("SLUSER.DAT"));
}

TEST_F(Readers, BlockReadFailureOfTheSystemNamesTheFirstRecordNotRead) {
  WriteAllHostFiles();
  WriteRecords("SLPLAN.DAT", PlanetRecordSize, 10);
  ASSERT_FALSE(OpenHostFiles(game));
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  platform::sys.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  Bytes buffer(4 * PlanetRecordSize);
  EXPECT_EQ(ExitCodeOf(ReadBlock(game, HostFile::Planets, 3, 4, buffer.data())), 5);
  platform::ResetSysCalls();
  EXPECT_EQ(ScreenText(),
            "**ERROR** [100] - Disk read error. (Input/output error)\nThis error occurred: READING "
            "Record #3, " +
                PathOf("SLPLAN.DAT") + "\n");
}

TEST_F(Readers, AppendedMessagesGoToTheEnd) {
  WriteAllHostFiles();
  WriteFile(dir / "SLSMF.DAT", std::string(MessageRecordSize, '\x55'));
  ASSERT_FALSE(OpenHostFiles(game));
  MessageRecord m;
  m.text = "~cGame over";
  m.toUser = 3;
  m.kind = -3;
  m.timeText = "10:05:07 PM";
  m.dateText = "02/01/01";
  ASSERT_FALSE(AppendMessage(game, m));
  m.kind = 0;
  ASSERT_FALSE(AppendMessage(game, m));
  ASSERT_FALSE(CloseHostFiles(game));
  const std::string file = ReadFile(dir / "SLSMF.DAT");
  ASSERT_EQ(file.size(), 3 * MessageRecordSize);
  const auto* records = reinterpret_cast<const std::uint8_t*>(file.data());
  MessageRecord back;
  DecodeMessage(records + MessageRecordSize, back);
  EXPECT_EQ(back.text, m.text);
  EXPECT_EQ(back.kind, -3);
  EXPECT_EQ(back.toUser, 3);
  DecodeMessage(records + 2 * MessageRecordSize, back);
  EXPECT_EQ(back.kind, 0);
  EXPECT_EQ(back.dateText, "02/01/01");
}

TEST_F(Readers, FailedAppendEndsWithFour) {
  WriteAllHostFiles();
  ASSERT_FALSE(OpenHostFiles(game));
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  platform::sys.write = [](int, const void*, size_t count) -> ssize_t { return static_cast<ssize_t>(count) - 1; };
  EXPECT_EQ(ExitCodeOf(AppendMessage(game, MessageRecord{})), 4);
  platform::ResetSysCalls();
  EXPECT_EQ(ScreenText(),
            "**ERROR** [101] - Disk write error.\nThis error occurred: WRITING " + PathOf("SLSMF.DAT") + "\n");
  ASSERT_FALSE(CloseHostFiles(game));

  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  EXPECT_EQ(ExitCodeOf(AppendMessage(game, MessageRecord{})), 4);
  EXPECT_EQ(Line(2), "This error occurred: SEEKING During WRITE, End Of File, " + PathOf("SLSMF.DAT"));
}

TEST_F(Readers, DailyLogCreatedWhenMissingAndCountedInWholeRecords) {
  ASSERT_FALSE(OpenLogFile(game));
  EXPECT_EQ(LogRecordCount(game), 0u);
  ASSERT_FALSE(CloseLogFile(game));
  ASSERT_TRUE(fs::exists(dir / "SLOPENG.DAT"));
  EXPECT_EQ(fs::file_size(dir / "SLOPENG.DAT"), 0u);

  WriteRecords("SLOPENG.DAT", LogRecordSize, 4, LogRecordSize - 1);
  ASSERT_FALSE(OpenLogFile(game));
  EXPECT_EQ(LogRecordCount(game), 4u);
  ASSERT_FALSE(CloseLogFile(game));
  EXPECT_EQ(ScreenText(), "");

  fs::remove(dir / "SLOPENG.DAT");
  fs::create_directory(dir / "SLOPENG.DAT");
  EXPECT_EQ(ExitCodeOf(OpenLogFile(game)), 11);
  EXPECT_EQ(Line(2), "This error occurred: OPENING " + PathOf("SLOPENG.DAT"));
}

}  // namespace
