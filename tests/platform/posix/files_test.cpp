#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;
using namespace platform;
using testsupport::ReadFile;

namespace {

// A fresh directory that is the current directory for the test.
class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetSysCalls(); }
  // Writes the file, making the directories on its path.
  static void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    testsupport::WriteFile(path, bytes);
  }
  std::vector<std::string> Entries(const fs::path& where = ".") {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::TempDir temp{/*makeCurrent=*/true};
  const fs::path dir = temp.dir;
};

// Fault state for the injected calls.
int failErrno = 0;
int callsBeforeFault = 0;
std::size_t maxChunk = 0;

}  // namespace

TEST_F(FilesTest, ResolvesComponentsIgnoringCase) {
  Put("Game/SLUser.Dat", "u");
  Put("Game/sub/Deep.txt", "d");
  Put("both/a", "lower");
  Put("both/A", "upper");
  struct Case {
    std::string dosName, expected;
  } cases[] = {
      {"GAME\\SLUSER.DAT", "Game/SLUser.Dat"},
      {"game/sluser.dat", "Game/SLUser.Dat"},
      {"Game\\SLUser.Dat", "Game/SLUser.Dat"},
      {"GAME\\SUB\\DEEP.TXT", "Game/sub/Deep.txt"},
      {".\\GAME\\..\\game\\SLUSER.DAT", "./Game/../Game/SLUser.Dat"},
      {"GAME\\NewFile.Txt", "Game/NewFile.Txt"},  // new: as spelled
      {"NODIR\\SLUSER.DAT", "NODIR/SLUSER.DAT"},  // nothing below a missing directory
      {"both\\A", "both/A"},                      // the exact spelling wins
      {"both\\a", "both/a"},
      {"C:\\GAME", "C:/GAME"},  // drive letters are not translated
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveDosName(c.dosName), c.expected) << c.dosName;
  const std::string absolute = (dir / "GAME\\SLUSER.DAT").string();
  EXPECT_EQ(ResolveDosName(absolute), (dir / "Game/SLUser.Dat").string());
}

TEST_F(FilesTest, ResolvesNamesBelowADirectoryResolvedOnce) {
  Put("Game/SLUser.Dat", "u");
  Put("Game/SLSHIP.DAT", "s");
  Put("Game/sub/Deep.txt", "d");
  const char* const directories[] = {"GAME\\", "game/", "", "NODIR\\", ".\\GAME\\..\\game\\", "GAME\\SUB\\"};
  const char* const names[] = {"SLUSER.DAT", "slship.dat", "NEW.DAT", "SUB\\DEEP.TXT", "Deep.Txt"};
  for (const char* directory : directories) {
    const std::string resolved = ResolveDosName(directory);
    for (const char* name : names)
      EXPECT_EQ(ResolveDosNameIn(resolved, name), ResolveDosName(std::string(directory) + name)) << directory << name;
  }
  EXPECT_EQ(ResolveDosNameIn(ResolveDosName(dir.string() + "/GAME\\"), "SLUSER.DAT"),
            (dir / "Game/SLUser.Dat").string());
}

TEST_F(FilesTest, CreatesAsSpelledButReusesAnExistingCaseVariant) {
  Put("Data/Old.Txt", "old");
  File f;
  ASSERT_EQ(OpenFile("DATA\\NEW.TXT", OpenMode::CreateTruncate, f), 0);
  EXPECT_EQ(CloseFile(f), 0);
  ASSERT_EQ(OpenFile("data\\old.txt", OpenMode::CreateTruncate, f), 0);
  EXPECT_EQ(WriteAt(f, 0, "x", 1), 0);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(Entries("Data"), (std::vector<std::string>{"NEW.TXT", "Old.Txt"}));
  EXPECT_EQ(ReadFile("Data/Old.Txt"), "x");
}

TEST_F(FilesTest, OpenFailuresGiveDosCodes) {
  Put("plain.dat", "abc");
  fs::create_directory("folder");
  File f;
  EXPECT_EQ(OpenFile("missing.dat", OpenMode::ReadWrite, f), 2);
  EXPECT_FALSE(IsOpen(f));
  EXPECT_EQ(OpenFile("nodir\\x.dat", OpenMode::ReadWrite, f), 3);
  EXPECT_EQ(OpenFile("nodir\\x.dat", OpenMode::CreateTruncate, f), 3);
  EXPECT_EQ(DeleteFile("nodir\\x.dat"), 3);
  EXPECT_EQ(OpenFile("plain.dat\\x.dat", OpenMode::ReadWrite, f), 3);
  EXPECT_EQ(OpenFile("folder", OpenMode::ReadOnly, f), 5);
  EXPECT_EQ(OpenFile("folder", OpenMode::ReadWrite, f), 5);
  EXPECT_EQ(OpenFile("folder", OpenMode::CreateTruncate, f), 5);
  EXPECT_EQ(OpenFile("PLAIN.DAT", OpenMode::CreateExclusive, f), dos::FileExists);
  EXPECT_EQ(ReadFile("plain.dat"), "abc");
  ASSERT_EQ(OpenFile("lock.$$$", OpenMode::CreateExclusive, f), 0);
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_TRUE(fs::exists("lock.$$$"));

  sys.open = [](const char*, int, mode_t) -> int {
    errno = EMFILE;
    return -1;
  };
  EXPECT_EQ(OpenFile("plain.dat", OpenMode::ReadWrite, f), 4);
}

TEST_F(FilesTest, OpenedDescriptorsAreClosedOnExec) {
  Put("plain.dat", "abc");
  File f;
  ASSERT_EQ(OpenFile("plain.dat", OpenMode::ReadWrite, f), 0);
  EXPECT_TRUE(::fcntl(DescriptorOf(f), F_GETFD) & FD_CLOEXEC);
  EXPECT_EQ(CloseFile(f), 0);
}

TEST(DosErrorOf, MapsHostErrors) {
  struct Case {
    int hostErrno, code;
  } cases[] = {{0, 0},        {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4}, {EACCES, 5},
               {EPERM, 5},    {EISDIR, 5},  {EEXIST, 80}, {EBADF, 6},   {EIO, 100},  {ENOSPC, 101},
               {EDQUOT, 101}, {EFBIG, 101}, {EROFS, 150}, {ENOMEM, 162}};
  for (const auto& c : cases) EXPECT_EQ(DosErrorOf(c.hostErrno), c.code) << c.hostErrno;
}

TEST_F(FilesTest, ReadAtNeedsTheWholeCount) {
  Put("rec.dat", "0123456789");
  File f;
  ASSERT_EQ(OpenFile("rec.dat", OpenMode::ReadWrite, f), 0);
  char buf[10] = {};
  EXPECT_EQ(ReadAt(f, 2, buf, 4), 0);
  EXPECT_EQ(std::string(buf, 4), "2345");
  EXPECT_EQ(ReadAt(f, 8, buf, 4), 100);   // only two bytes left
  EXPECT_EQ(ReadAt(f, 10, buf, 1), 100);  // at the end
  std::size_t got = 99;
  EXPECT_EQ(ReadSome(f, 8, buf, 4, got), 0);
  EXPECT_EQ(got, 2u);
  std::uint64_t size = 0;
  EXPECT_EQ(FileSize(f, size), 0);
  EXPECT_EQ(size, 10u);

  // The kernel may deliver less than asked, and a signal may interrupt.
  maxChunk = 3;
  callsBeforeFault = 1;
  sys.pread = [](int fd, void* b, size_t n, off_t off) -> ssize_t {
    if (callsBeforeFault-- == 0) {
      errno = EINTR;
      return -1;
    }
    return ::pread(fd, b, std::min(n, maxChunk), off);
  };
  std::fill(std::begin(buf), std::end(buf), 0);
  EXPECT_EQ(ReadAt(f, 0, buf, 10), 0);
  EXPECT_EQ(std::string(buf, 10), "0123456789");

  sys.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(ReadAt(f, 0, buf, 1), 100);
  ResetSysCalls();
  EXPECT_EQ(CloseFile(f), 0);
  EXPECT_EQ(CloseFile(f), 6);
}

TEST_F(FilesTest, WriteFailuresAreDiskWriteErrors) {
  Put("rec.dat", "0123456789");
  File f;
  ASSERT_EQ(OpenFile("rec.dat", OpenMode::ReadWrite, f), 0);
  // Partial writes are continued.
  maxChunk = 2;
  sys.pwrite = [](int fd, const void* b, size_t n, off_t off) -> ssize_t {
    return ::pwrite(fd, b, std::min(n, maxChunk), off);
  };
  EXPECT_EQ(WriteAt(f, 3, "abcde", 5), 0);
  EXPECT_EQ(ReadFile("rec.dat"), "012abcde89");
  // A disk that fills up after the first bytes.
  callsBeforeFault = 1;
  failErrno = ENOSPC;
  sys.pwrite = [](int fd, const void* b, size_t n, off_t off) -> ssize_t {
    if (callsBeforeFault-- <= 0) {
      errno = failErrno;
      return -1;
    }
    return ::pwrite(fd, b, std::min(n, maxChunk), off);
  };
  EXPECT_EQ(WriteAt(f, 0, "zzzz", 4), 101);
  callsBeforeFault = 0;
  failErrno = EIO;
  EXPECT_EQ(WriteAt(f, 0, "z", 1), 101);
  ResetSysCalls();
  EXPECT_EQ(CloseFile(f), 0);
}

TEST_F(FilesTest, AppendGoesToTheCurrentEndInOneWrite) {
  Put("msg.dat", "AAAA");
  File f;
  ASSERT_EQ(OpenFile("msg.dat", OpenMode::ReadWrite, f), 0);
  // Another node appends between our appends.
  EXPECT_EQ(AppendRecord(f, "BBBB", 4), 0);
  std::ofstream("msg.dat", std::ios::binary | std::ios::app) << "CCCC";
  EXPECT_EQ(AppendRecord(f, "DDDD", 4), 0);
  EXPECT_EQ(ReadFile("msg.dat"), "AAAABBBBCCCCDDDD");
  // The descriptor is back to positioned writes.
  EXPECT_FALSE(::fcntl(DescriptorOf(f), F_GETFL) & O_APPEND);
  EXPECT_EQ(WriteAt(f, 0, "a", 1), 0);
  EXPECT_EQ(ReadFile("msg.dat"), "aAAABBBBCCCCDDDD");

  // A record written only in part is a failure, not continued elsewhere,
  // and its fragment is cut off again so later records stay aligned.
  sys.write = [](int fd, const void* b, size_t n) -> ssize_t { return ::write(fd, b, n / 2); };
  EXPECT_EQ(AppendRecord(f, "EEEE", 4), 101);
  sys.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  EXPECT_EQ(AppendRecord(f, "FFFF", 4), 101);
  ResetSysCalls();
  EXPECT_EQ(ReadFile("msg.dat"), "aAAABBBBCCCCDDDD");
  EXPECT_FALSE(::fcntl(DescriptorOf(f), F_GETFL) & O_APPEND);
  EXPECT_EQ(CloseFile(f), 0);
}

TEST_F(FilesTest, DeleteAndExistence) {
  Put("Game/Endgame.$$$", "");
  fs::create_directory("Game/Folder");
  EXPECT_TRUE(IsExistingFile("GAME\\ENDGAME.$$$"));
  EXPECT_FALSE(IsExistingFile("GAME\\FOLDER"));
  EXPECT_FALSE(IsExistingFile("GAME\\NONE"));
  EXPECT_FALSE(IsExistingFile("   "));
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_EQ(DeleteFile("game\\endgame.$$$"), 0);
  EXPECT_FALSE(fs::exists("Game/Endgame.$$$"));
  EXPECT_EQ(DeleteFile("game\\endgame.$$$"), 2);
}

TEST_F(FilesTest, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
  Put("Cfg/SLCFIG.DAT", "old contents");
  ASSERT_EQ(::chmod("Cfg/SLCFIG.DAT", 0640), 0);
  EXPECT_EQ(ReplaceFileContents("CFG\\slcfig.dat", "new", 3), 0);
  EXPECT_EQ(ReadFile("Cfg/SLCFIG.DAT"), "new");
  EXPECT_EQ(fs::status("Cfg/SLCFIG.DAT").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries("Cfg"), std::vector<std::string>{"SLCFIG.DAT"});
  // A missing file is simply created.
  EXPECT_EQ(ReplaceFileContents("Cfg\\NEW.DAT", "n", 1), 0);
  EXPECT_EQ(ReadFile("Cfg/NEW.DAT"), "n");
}

// A system call made to fail, and the DOS code the failure must give.
struct Fault {
  const char* what;
  void (*inject)();
  int code;
};

void FailRename() {
  sys.rename = [](const char*, const char*) {
    errno = EACCES;
    return -1;
  };
}

TEST_F(FilesTest, FailedReplaceLeavesTheOldFileIntact) {
  Put("SLCFIG.DAT", "old contents");
  const Fault faults[] = {
      {"disk full",
       [] {
         sys.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       },
       101},
      {"fsync fails",
       [] {
         sys.fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       101},
      {"rename fails", FailRename, 5},
  };
  for (const auto& fault : faults) {
    fault.inject();
    EXPECT_EQ(ReplaceFileContents("slcfig.dat", "new!", 4), fault.code) << fault.what;
    ResetSysCalls();
    EXPECT_EQ(ReadFile("SLCFIG.DAT"), "old contents") << fault.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"SLCFIG.DAT"}) << fault.what;
  }
  fs::create_directory("adir");
  EXPECT_EQ(ReplaceFileContents("adir", "x", 1), 5);
}

TEST_F(FilesTest, ReplacingTextOutShowsTheOldFileUntilTheNewIsWhole) {
  Put("B.ASC", "old");
  TextOut out;
  ASSERT_EQ(CreateTextOut("b.asc", out, TextOutMode::ReplaceWhole), 0);
  WriteText(out, std::string(100000, 'n'));
  EXPECT_EQ(ReadFile("B.ASC"), "old");
  const std::vector<std::string> writing = Entries();
  ASSERT_EQ(writing.size(), 2u);
  EXPECT_TRUE(writing[0].starts_with(".B.ASC.") && writing[0].ends_with(".tmp")) << writing[0];
  EXPECT_EQ(CloseTextOut(out), 0);
  EXPECT_EQ(ReadFile("B.ASC"), std::string(100000, 'n'));
  EXPECT_EQ(Entries(), std::vector<std::string>{"B.ASC"});

  const Fault faults[] = {
      {"disk full",
       [] {
         sys.write = [](int, const void*, size_t) -> ssize_t {
           errno = ENOSPC;
           return -1;
         };
       },
       101},
      {"rename fails", FailRename, 5},
  };
  for (const auto& fault : faults) {
    Put("B.ASC", "old");
    ASSERT_EQ(CreateTextOut("B.ASC", out, TextOutMode::ReplaceWhole), 0);
    fault.inject();
    WriteText(out, "new");
    EXPECT_EQ(CloseTextOut(out), fault.code) << fault.what;
    ResetSysCalls();
    EXPECT_EQ(ReadFile("B.ASC"), "old") << fault.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"B.ASC"}) << fault.what;
  }
  // The program ending before the bulletin is finished leaves the old one.
  ASSERT_EQ(CreateTextOut("B.ASC", out, TextOutMode::ReplaceWhole), 0);
  WriteText(out, "new");
  RemoveUnfinishedReplacements();
  EXPECT_EQ(Entries(), std::vector<std::string>{"B.ASC"});
  static_cast<void>(CloseTextOut(out));  // its temporary file is gone already
  EXPECT_EQ(ReadFile("B.ASC"), "old");
}

// However many bulletins are being written when the program ends, none
// leaves its temporary file.
TEST_F(FilesTest, EveryUnfinishedReplacementIsRemoved) {
  std::vector<TextOut> outs(40);
  for (std::size_t k = 0; k < outs.size(); ++k) {
    const std::string name = "B" + std::to_string(k) + ".ASC";
    Put(name, "old");
    ASSERT_EQ(CreateTextOut(name, outs[k], TextOutMode::ReplaceWhole), 0) << name;
    WriteText(outs[k], "new");
  }
  EXPECT_EQ(Entries().size(), 2 * outs.size());
  RemoveUnfinishedReplacements();
  EXPECT_EQ(Entries().size(), outs.size());
  for (TextOut& out : outs) static_cast<void>(CloseTextOut(out));  // their temporary files are gone already
}

TEST_F(FilesTest, CreatedWithContentsOnlyWhereNothingIs) {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string ended = std::string(".LOCK.") + host + "." + std::to_string(child) + ".0.tmp";
  const std::string living = std::string(".LOCK.") + host + "." + std::to_string(::getpid()) + ".7.tmp";
  Put(ended, "left by a run that was killed");
  Put(living, "being written");
  EXPECT_EQ(CreateWithContents("LOCK", "mine\r\n", 6), 0);
  EXPECT_EQ(ReadFile("LOCK"), "mine\r\n");
  EXPECT_EQ(CreateWithContents("lock", "yours\r\n", 7), dos::FileExists);
  EXPECT_EQ(ReadFile("LOCK"), "mine\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{living, "LOCK"}));
}

TEST_F(FilesTest, TextOutWritesEverythingAndKeepsTheFirstError) {
  TextOut out;
  ASSERT_EQ(CreateTextOut("Bull.Asc", out), 0);
  const std::string big(70000, 'x');
  WriteText(out, "first\r\n");
  WriteText(out, big);
  WriteBuilt(out, [](std::string& text) { text += "built in place\r\n"; });
  WriteText(out, "last\r\n");
  EXPECT_EQ(CloseTextOut(out), 0);
  EXPECT_EQ(ReadFile("Bull.Asc"), "first\r\n" + big + "built in place\r\nlast\r\n");

  ASSERT_EQ(CreateTextOut("Full.Asc", out), 0);
  WriteText(out, "small");  // still buffered
  sys.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  WriteText(out, big);  // the flush fails
  ResetSysCalls();
  WriteText(out, "dropped");
  bool built = false;
  WriteBuilt(out, [&](std::string&) { built = true; });
  EXPECT_FALSE(built);  // nothing is built, or piles up, behind an error
  EXPECT_EQ(out.used, 0u);
  EXPECT_EQ(out.error, 101);
  EXPECT_EQ(CloseTextOut(out), 101);
  EXPECT_EQ(ReadFile("Full.Asc"), "");

  fs::create_directory("adir");
  EXPECT_EQ(CreateTextOut("adir", out), 5);
  WriteText(out, "x");
  EXPECT_EQ(CloseTextOut(out), 5);
}

// The sizes of the writes a TextOut made, in order.
std::vector<std::size_t> writeSizes;

TEST_F(FilesTest, TextOutWritesWholeChunksAndKeepsTheRest) {
  writeSizes.clear();
  sys.write = [](int fd, const void* b, size_t n) -> ssize_t {
    writeSizes.push_back(n);
    return ::write(fd, b, n);
  };
  TextOut out;
  ASSERT_EQ(CreateTextOut("Jrnl.Asc", out), 0);
  std::string expected;
  for (int k = 0; k < 3000; ++k) {  // lines of 50 to 99 bytes, as a journal's
    const std::string line = std::to_string(k) + std::string(static_cast<std::size_t>(45 + k % 50), '~') + "\r\n";
    WriteBuilt(out, [&](std::string& text) { text += line; });
    expected += line;
  }
  for (int k = 0; k < 2000; ++k) {  // and lines put straight into the buffer
    const std::string line = "in place " + std::to_string(k) + "\r\n";
    char* room = TextRoom(out);
    std::memcpy(room, line.data(), line.size());
    TextWritten(out, room + line.size());
    expected += line;
  }
  const std::string big(150000, 'b');  // more than two chunks at once
  WriteText(out, big);
  expected += big;
  WriteText(out, "last\r\n");
  expected += "last\r\n";
  EXPECT_EQ(CloseTextOut(out), 0);
  ResetSysCalls();
  EXPECT_EQ(ReadFile("Jrnl.Asc"), expected);
  ASSERT_GE(writeSizes.size(), 2u);
  std::size_t total = 0;
  for (std::size_t k = 0; k + 1 < writeSizes.size(); ++k) {
    EXPECT_EQ(writeSizes[k] % (64 * 1024), 0u) << "write " << k;
    total += writeSizes[k];
  }
  EXPECT_LT(writeSizes.back(), 64u * 1024);
  EXPECT_EQ(total + writeSizes.back(), expected.size());
}

TEST_F(FilesTest, TextInSplitsLines) {
  struct Case {
    const char* what;
    std::string content;
    std::size_t maxKeep;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", 255, {"one", "two"}},
      {"LF", "one\ntwo\n", 255, {"one", "two"}},
      {"no final line end", "one\r\ntwo", 255, {"one", "two"}},
      {"empty lines", "\r\n\n\r\n", 255, {"", "", ""}},
      {"lone CR is text", "a\rb\r\n\r", 255, {"a\rb", "\r"}},
      {"NUL bytes", std::string("a\0b\r\n\0", 6), 255, {std::string("a\0b", 3), std::string("\0", 1)}},
      {"long line cut", "abcdefgh\r\nxy\r\n", 4, {"abcd", "xy"}},
      {"cut right before CR", "abcd\r\n", 4, {"abcd"}},
      {"CR kept only inside the cut", "abc\rX\n", 4, {"abc\r"}},
      {"empty file", "", 255, {}},
  };
  for (const auto& c : cases) {
    Put("in.txt", c.content);
    TextIn in;
    ASSERT_EQ(OpenTextIn("IN.TXT", in), 0) << c.what;
    std::vector<std::string> lines;
    std::string line;
    while (ReadTextLine(in, line, c.maxKeep)) lines.push_back(line);
    EXPECT_EQ(in.error, 0) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_FALSE(ReadTextLine(in, line, c.maxKeep)) << c.what;
    CloseTextIn(in);
  }
}

TEST_F(FilesTest, TextInCrossesChunksAndSkipsHugeLines) {
  // The CR of the first line end falls on the boundary of the first chunk.
  const std::string first(64 * 1024 - 1, 'a');
  const std::string huge(300000, 'h');
  Put("in.txt", first + "\r\n" + huge + "\r\nend");
  TextIn in;
  ASSERT_EQ(OpenTextIn("in.txt", in), 0);
  std::string line;
  ASSERT_TRUE(ReadTextLine(in, line, 100000));
  EXPECT_EQ(line, first);
  ASSERT_TRUE(ReadTextLine(in, line, 10));
  EXPECT_EQ(line, "hhhhhhhhhh");
  EXPECT_LE(line.capacity(), 100000u);  // the skipped part was never stored
  ASSERT_TRUE(ReadTextLine(in, line, 10));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(ReadTextLine(in, line, 10));
  CloseTextIn(in);
}

TEST_F(FilesTest, TextInErrors) {
  fs::create_directory("adir");
  TextIn in;
  EXPECT_EQ(OpenTextIn("adir", in), 5);
  std::string line;
  EXPECT_FALSE(ReadTextLine(in, line, 10));
  EXPECT_EQ(OpenTextIn("none.txt", in), 2);

  Put("in.txt", "one\r\n");
  ASSERT_EQ(OpenTextIn("in.txt", in), 0);
  sys.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_FALSE(ReadTextLine(in, line, 10));
  EXPECT_EQ(in.error, 100);
  ResetSysCalls();
  CloseTextIn(in);
}

namespace {

// The calls that decide what a power cut leaves, in order: the file or
// directory each flush was for, and the name each rename made.
std::vector<std::string> diskOrder;
std::vector<std::string> openNames(1024);

void RecordDiskOrder() {
  diskOrder.clear();
  sys.open = [](const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 && static_cast<std::size_t>(fd) < openNames.size()) openNames[static_cast<std::size_t>(fd)] = path;
    return fd;
  };
  sys.fsync = [](int fd) {
    const std::string& name = openNames[static_cast<std::size_t>(fd)];
    diskOrder.push_back("flush " + (name.find(".tmp") != std::string::npos ? std::string("temporary") : name));
    return ::fsync(fd);
  };
  sys.rename = [](const char* from, const char* to) {
    diskOrder.push_back(std::string("rename to ") + to);
    return ::rename(from, to);
  };
}

}  // namespace

TEST_F(FilesTest, ANewFileReachesTheDiskBeforeItsNameAndItsDirectoryAfter) {
  Put("out/A.ASC", "old");
  RecordDiskOrder();
  TextOut a, b;
  ASSERT_EQ(CreateTextOut("out/A.ASC", a, TextOutMode::ReplaceWhole), 0);
  ASSERT_EQ(CreateTextOut("out/B.ASC", b, TextOutMode::ReplaceWhole), 0);
  WriteText(a, "new a");
  WriteText(b, "new b");
  EXPECT_EQ(CloseTextOut(a), 0);
  EXPECT_EQ(CloseTextOut(b), 0);
  FlushRenamedDirectories();
  EXPECT_EQ(diskOrder, (std::vector<std::string>{"flush temporary", "rename to out/A.ASC", "flush temporary",
                                                 "rename to out/B.ASC", "flush out/"}));
  EXPECT_EQ(ReadFile("out/A.ASC"), "new a");

  diskOrder.clear();
  EXPECT_EQ(ReplaceFileContents("out/VALUES", "v", 1), 0);
  EXPECT_EQ(diskOrder, (std::vector<std::string>{"flush temporary", "rename to out/VALUES", "flush out/"}));
  diskOrder.clear();
  EXPECT_EQ(ReplaceFileContents("VALUES", "v", 1), 0);
  EXPECT_EQ(diskOrder, (std::vector<std::string>{"flush temporary", "rename to VALUES", "flush ."}));
}

// A text sent ahead is all in the temporary file when the system is asked
// to start writing it, and the old file stays until the close; the ask is
// only a hint, whose failure changes nothing.
TEST_F(FilesTest, ATextSentAheadIsWrittenFirstAndPutInPlaceOnlyAtItsClose) {
  for (const bool hintFails : {false, true}) {
    Put("out/S.ASC", "old");
    RecordDiskOrder();
    static bool failing;
    failing = hintFails;
    sys.sync_file_range = [](int fd, off_t, off_t, unsigned) {
      struct stat st {};
      ::fstat(fd, &st);
      diskOrder.push_back("send " + std::to_string(st.st_size) + " bytes");
      if (!failing) return 0;
      errno = EIO;
      return -1;
    };
    TextOut out;
    ASSERT_EQ(CreateTextOut("out/S.ASC", out, TextOutMode::ReplaceWhole), 0);
    WriteText(out, "the new text");
    SendTextOut(out);
    EXPECT_EQ(ReadFile("out/S.ASC"), "old");
    EXPECT_EQ(CloseTextOut(out), 0);
    EXPECT_EQ(ReadFile("out/S.ASC"), "the new text");
    EXPECT_EQ(diskOrder, (std::vector<std::string>{"send 12 bytes", "flush temporary", "rename to out/S.ASC"}))
        << "hint fails: " << hintFails;
    ResetSysCalls();
  }
}

// Closed together, each file is flushed before it is renamed, one whose
// flush fails keeps its old contents and reports it, and one that could not
// be written or made gives its own error; the others are replaced.
TEST_F(FilesTest, TextOutsClosedTogetherEachFlushedBeforeItsRename) {
  static std::mutex guard;
  static std::vector<std::string> order;
  static std::vector<std::string> names(1024);
  order.clear();
  sys.open = [](const char* path, int flags, mode_t mode) {
    const int fd = ::open(path, flags, mode);
    const std::lock_guard<std::mutex> lock(guard);
    if (fd >= 0 && static_cast<std::size_t>(fd) < names.size()) names[static_cast<std::size_t>(fd)] = path;
    return fd;
  };
  sys.fsync = [](int fd) {
    const std::lock_guard<std::mutex> lock(guard);
    const std::string& name = names[static_cast<std::size_t>(fd)];
    const std::string target = name.substr(name.find("/.") + 2, 5);  // "A.ASC" of "out/.A.ASC.<...>.tmp"
    order.push_back("flush " + target);
    if (target != "C.ASC") return ::fsync(fd);
    errno = EIO;
    return -1;
  };
  sys.rename = [](const char* from, const char* to) {
    const std::lock_guard<std::mutex> lock(guard);
    order.push_back(std::string("rename ") + std::string(to).substr(4));
    return ::rename(from, to);
  };
  for (const char* name : {"out/A.ASC", "out/B.ASC", "out/C.ASC", "out/D.ASC"}) Put(name, "old");
  TextOut a, b, c, d, missing;
  ASSERT_EQ(CreateTextOut("out/A.ASC", a, TextOutMode::ReplaceWhole), 0);
  ASSERT_EQ(CreateTextOut("out/B.ASC", b, TextOutMode::ReplaceWhole), 0);
  ASSERT_EQ(CreateTextOut("out/C.ASC", c, TextOutMode::ReplaceWhole), 0);
  ASSERT_EQ(CreateTextOut("out/D.ASC", d, TextOutMode::ReplaceWhole), 0);
  EXPECT_NE(CreateTextOut("nowhere/E.ASC", missing, TextOutMode::ReplaceWhole), 0);
  for (TextOut* out : {&a, &b, &c, &d}) WriteText(*out, "new");
  SendTextOut(b);
  d.error = dos::DiskWriteError;  // a write that failed earlier
  TextOut* outs[] = {&a, &b, &missing, &c, &d};
  Status closed[5];
  CloseTextOutsTogether(outs, closed);
  EXPECT_EQ(closed[0].code, 0);
  EXPECT_EQ(closed[1].code, 0);
  EXPECT_EQ(closed[2].code, dos::PathNotFound);
  EXPECT_EQ(closed[3].code, dos::DiskWriteError) << "the failed flush";
  EXPECT_EQ(ReasonOf(closed[3]), std::strerror(EIO)) << "its own reason";
  EXPECT_EQ(closed[4].code, dos::DiskWriteError);
  EXPECT_EQ(ReasonOf(closed[0]), "");
  EXPECT_EQ(ReadFile("out/A.ASC"), "new");
  EXPECT_EQ(ReadFile("out/B.ASC"), "new");
  EXPECT_EQ(ReadFile("out/C.ASC"), "old");
  EXPECT_EQ(ReadFile("out/D.ASC"), "old");
  for (const char* target : {"A.ASC", "B.ASC"}) {
    const auto flush = std::find(order.begin(), order.end(), std::string("flush ") + target);
    const auto rename = std::find(order.begin(), order.end(), std::string("rename ") + target);
    EXPECT_TRUE(flush < rename && rename != order.end()) << target;
  }
  EXPECT_EQ(std::count(order.begin(), order.end(), "rename C.ASC"), 0);
  EXPECT_EQ(std::count(order.begin(), order.end(), "flush D.ASC"), 0);
  for (const auto& e : std::filesystem::directory_iterator("out"))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
}

TEST_F(FilesTest, TwoSpellingsOfANameNotFoundAsTypedAreNeitherUsed) {
  Put("twin/a", "lower");
  Put("TWIN/a", "upper");
  Put("one/a", "only");
  EXPECT_EQ(ResolveDosName("Twin\\a"), "Twin/a");
  EXPECT_EQ(ResolveDosName("twin\\a"), "twin/a");
  EXPECT_EQ(ResolveDosName("ONE\\A"), "one/a");
}

namespace {

// A user the test's links seem to belong to: neither the running user nor
// the owner of the directory that holds them.
constexpr uid_t Stranger = 4242;
std::vector<std::string> notices;
void KeepNotice(const std::string& text) { notices.push_back(text); }

}  // namespace

// Every call of the door that opens a file follows the link rule without
// being asked: each meets a link of a stranger's (as the system tells the
// owner of the link it opened) and leaves the file it names as it was.
TEST_F(FilesTest, EveryCallThatOpensAFileJudgesLinksByDefault) {
  Put("target.txt", "kept\n");
  fs::create_symlink("target.txt", "link.txt");
  sys.fstatat = [](int dirFd, const char* path, struct stat* st, int flags) {
    const int result = ::fstatat(dirFd, path, st, flags);
    if (result == 0 && S_ISLNK(st->st_mode)) st->st_uid = Stranger;
    return result;
  };
  SetNoticeHook(KeepNotice);
  File f;
  TextOut out;
  TextIn in;
  std::string judged, why;
  auto written = [&](TextOutMode mode) {
    const Status code = CreateTextOut("link.txt", out, mode);
    WriteText(out, "x");
    static_cast<void>(CloseTextOut(out));
    return code;
  };
  const struct {
    const char* call;
    std::function<Status()> open;
  } calls[] = {
      {"OpenFile", [&] { return OpenFile("link.txt", OpenMode::ReadWrite, f); }},
      {"OpenFile to create", [&] { return OpenFile("link.txt", OpenMode::CreateTruncate, f); }},
      {"OpenHostFile", [&] { return OpenHostFile("link.txt", OpenMode::ReadOnly, f); }},
      {"ReplaceFileContents", [&] { return ReplaceFileContents("link.txt", "x", 1); }},
      {"CreateTextOut in place", [&] { return written(TextOutMode::InPlace); }},
      {"CreateTextOut whole", [&] { return written(TextOutMode::ReplaceWhole); }},
      {"OpenTextIn", [&] { return OpenTextIn("link.txt", in); }},
      {"JudgeLibraryFile", [&] { return JudgeLibraryFile("link.txt", {}, judged, why); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.call);
    notices.clear();
    EXPECT_EQ(c.open(), dos::AccessDenied);
    EXPECT_FALSE(IsOpen(f));
    EXPECT_EQ(ReadFile("target.txt"), "kept\n");
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(notices, std::vector<std::string>{"Symbolic link link.txt of uid 4242 not followed..."});
  }
  // The calls that make a file anew never go through a link at all.
  EXPECT_EQ(CreateWithContents("link.txt", "x", 1), dos::FileExists);
  EXPECT_EQ(ReadFile("target.txt"), "kept\n");
  // The same link, the running user's own, is followed.
  ResetSysCalls();
  ASSERT_EQ(OpenFile("link.txt", OpenMode::ReadOnly, f), 0);
  EXPECT_EQ(CloseFile(f), 0);
  SetNoticeHook(nullptr);
}

// A name handed to a library that opens it (and the files beside it) by
// itself: each of them a regular file or absent, the file made when it is
// missing, and the name given through the directories' own names.
TEST_F(FilesTest, ALibrarysFileAndItsCompanionsAreJudgedBeforeItOpensThem) {
  const std::string_view companions[] = {"-wal", "-shm"};
  fs::create_directory("real");
  fs::create_directory_symlink("real", "via");
  SetNoticeHook(KeepNotice);
  std::string judged, why;
  ASSERT_EQ(JudgeLibraryFile("via/H.DB", companions, judged, why), 0) << why;
  EXPECT_EQ(judged, fs::canonical("real").string() + "/H.DB");
  EXPECT_TRUE(fs::is_regular_file("real/H.DB"));
  EXPECT_EQ(fs::file_size("real/H.DB"), 0u);
  const struct {
    const char* what;
    std::function<void()> make;
    std::string why;
  } cases[] = {
      {"a pipe", [] { ASSERT_EQ(::mkfifo("real/H.DB", 0600), 0); }, "it is not a regular file, so it is not written"},
      {"a pipe as its log", [] { ASSERT_EQ(::mkfifo("real/H.DB-wal", 0600), 0); },
       "H.DB-wal is not a regular file, so it is not written"},
      {"a link as its shared memory", [] { fs::create_symlink("/dev/zero", "real/H.DB-shm"); },
       "H.DB-shm is a symbolic link, so it is not written"},
      {"a directory", [] { fs::create_directory("real/H.DB"); }, "it is not a regular file, so it is not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("real");
    fs::create_directory("real");
    c.make();
    EXPECT_EQ(JudgeLibraryFile("via/H.DB", companions, judged, why), dos::AccessDenied);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(judged, "");
  }
  SetNoticeHook(nullptr);
}
