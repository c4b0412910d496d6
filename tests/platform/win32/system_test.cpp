#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/win32/internal.h"
#include "support/files.h"
#include "support/tempdir.h"

using namespace platform;

namespace {

constexpr std::uint64_t Second = 10000000;  // in ticks of 100 ns

TEST(MayHaveWritten, AProcessCreatedAfterTheWriteIsAnotherUnderTheNumber) {
  struct Case {
    std::int64_t createdAfterWrite;  // in ticks; negative: before
    bool may;
  };
  constexpr std::int64_t Seconds = Second;
  const std::uint64_t written = 133000000000000000ull;
  for (const Case& c : {
           Case{-3600 * Seconds, true},
           Case{-1, true},
           Case{0, true},
           Case{2 * Seconds, true},        // a FAT time
           Case{300 * Seconds - 1, true},  // a file server's clock behind
           Case{300 * Seconds, false},
           Case{86400 * Seconds, false},
       })
    EXPECT_EQ(MayHaveWritten(written + static_cast<std::uint64_t>(c.createdAfterWrite), written), c.may)
        << c.createdAfterWrite;
}

// This process writes a file, and then the file's time is set around the
// moment the process was created: before it, this process can have
// written it; an hour before it was created, not.
TEST(ProcessMayHaveWritten, AskedOfTheFileTimeAgainstTheProcessCreation) {
  testsupport::TempDir dir;
  const std::string name = (dir / "PADLOCK.$$$").string();
  File file;
  ASSERT_EQ(OpenFile(name, OpenMode::CreateExclusive, file), 0);
  ASSERT_EQ(WriteAt(file, 0, "x", 1), 0);
  const long self = ProcessId();
  EXPECT_TRUE(ProcessMayHaveWritten(self, file));
  FILETIME created{}, exited{}, kernel{}, user{};
  ASSERT_TRUE(::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user));
  auto writtenAt = [&](std::uint64_t ticks) {
    FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    return ::SetFileTime(NativeFile::Handle(file), nullptr, nullptr, &time) != 0;
  };
  ASSERT_TRUE(writtenAt(Ticks(created) - 3600 * Second));
  EXPECT_FALSE(ProcessMayHaveWritten(self, file));
  EXPECT_TRUE(ProcessExists(self));  // the number alone would name it
  ASSERT_TRUE(writtenAt(Ticks(created) + Second));
  EXPECT_TRUE(ProcessMayHaveWritten(self, file));
  // A number no process has, and no number at all.
  EXPECT_FALSE(ProcessMayHaveWritten(0x7FFFFFF0L, file));
  EXPECT_TRUE(ProcessMayHaveWritten(0, file));
  ASSERT_EQ(CloseFile(file), 0);
}

}  // namespace

// The command the old-lock report suggests removes exactly the file it
// names in cmd, whatever a Windows name holds: no & or ( changes it.
TEST(RemoveFileCommand, RemovesOnlyTheNamedFileInCmd) {
  const testsupport::TempDir dir(true);  // where a command let loose writes
  for (const std::string name : {"PADLOCK.$$$", "a & md pwned", "it's (here)"}) {
    const std::filesystem::path file = dir.dir / name;
    testsupport::WriteFile(file, "node2 4242\r\n");
    const std::string command = RemoveFileCommand(file.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_FALSE(std::filesystem::exists(file)) << command;
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "pwned")) << command;
  }
}
