#include "run/lock.h"

#include <algorithm>

#include "console/end.h"
#include "console/report.h"
#include "platform/files.h"
#include "platform/system.h"
#include "run/run.h"

namespace run {

namespace {

// The open lock file while this run holds it.
platform::File held;

std::string OwnLine() { return LockLine(platform::HostName(), platform::ProcessId(), platform::BootId()); }

// Written over the old line, never emptied first, then cut to its length:
// a run killed in between leaves a whole line (the old one, taken over
// again by the next run, or the new one), never an empty lock that no run
// may take over. The process number is given leading zeros where the old
// line was longer, so that no tail of it is left behind the new one.
void WriteOwnLine(const platform::File& file, std::size_t oldLength) {
  std::string line = OwnLine();
  const std::size_t digits = std::to_string(platform::ProcessId()).size();  // of the nine a line may hold
  if (line.size() < oldLength && digits < 9)
    line.insert(platform::HostName().size() + 1, std::min(oldLength - line.size(), 9 - digits), '0');
  if (platform::WriteAt(file, 0, line.data(), line.size()) == 0)
    static_cast<void>(platform::SetFileSize(file, line.size()));
}

void Hold(platform::File& file) {
  held = file;
  console::AtProgramEnd(ReleaseLockQuietly);
}

// A lock of this host that no run holds any more. A lock line with the
// boot id was written by a run that held the advisory lock before the name
// appeared, so a lock that no one holds is left behind whatever its process
// number names now (after a reboot, often another process). Where the file
// system has no advisory locks, the boot and the process tell. The older
// form was locked only after its name appeared: its process must have ended
// (a process that started after the file was written is not its writer).
bool LeftBehind(const platform::File& file, bool lockWorks, bool locked, const std::string& bootId, long pid) {
  if (!bootId.empty()) {
    if (lockWorks) return locked;
    return bootId != platform::BootId() || !platform::ProcessMayHaveWritten(pid, file);
  }
  return lockWorks && locked && !platform::ProcessMayHaveWritten(pid, file);
}

// A lock file that exists: taken over when it is this program's, of this
// host, left behind, and the name still stands for it.
bool TakeOverStale(long& formerOwner) {
  platform::File file;
  if (platform::OpenGuardedFile(LockFileName, platform::OpenMode::ReadWrite, platform::Links::NotShared, file) != 0)
    return false;
  bool locked = false;
  const bool lockWorks = platform::TryLockFile(file, locked) == 0;
  char text[256];
  std::size_t got = 0;
  std::string host, bootId;
  const bool stale = platform::ReadSome(file, 0, text, sizeof text, got) == 0 &&
                     ParseLockLine(std::string(text, got), host, formerOwner, bootId) && host == platform::HostName() &&
                     LeftBehind(file, lockWorks, locked, bootId, formerOwner) &&
                     platform::NamesFile(LockFileName, file);
  if (!stale) {
    static_cast<void>(platform::CloseFile(file));  // and with it the advisory lock
    return false;
  }
  WriteOwnLine(file, got);
  Hold(file);
  return true;
}

}  // namespace

std::string LockLine(const std::string& host, long pid, const std::string& bootId) {
  return host + " " + std::to_string(pid) + (bootId.empty() ? "" : " " + bootId) + "\r\n";
}

bool ParseLockLine(const std::string& text, std::string& host, long& pid) {
  std::string bootId;
  return ParseLockLine(text, host, pid, bootId) && bootId.empty();
}

bool IsBootId(const std::string& text) {
  return text.size() == 36 && text.find_first_not_of("0123456789abcdef-") == std::string::npos;
}

bool ParseLockLine(const std::string& text, std::string& host, long& pid, std::string& bootId) {
  bootId.clear();
  std::string line = text;
  const std::size_t last = line.rfind(' ');
  if (last != std::string::npos && last != line.find(' ') && line.ends_with("\r\n")) {
    bootId = line.substr(last + 1, line.size() - last - 3);
    if (!IsBootId(bootId)) return false;
    line.erase(last, line.size() - last - 2);
  }
  const std::size_t blank = line.find(' ');
  if (blank == 0 || blank == std::string::npos || line.size() < blank + 4 || line.compare(line.size() - 2, 2, "\r\n"))
    return false;
  const std::string digits = line.substr(blank + 1, line.size() - blank - 3);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  host = line.substr(0, blank);
  if (host.find_first_of(" \r\n") != std::string::npos) return false;
  pid = std::stol(digits);
  return true;
}

LockResult TakeLock(long& formerOwner) {
  // Created holding its line: a run killed at any moment leaves no lock
  // that cannot be judged.
  // Locked before its name appears (a file system without advisory locks:
  // the name still locks).
  const std::string line = OwnLine();
  platform::File file;
  const platform::Status created = platform::CreateHeldWithContents(LockFileName, line.data(), line.size(), file);
  if (created == platform::dos::FileExists)
    return TakeOverStale(formerOwner) ? LockResult::TakenOver : LockResult::Held;
  if (created != 0) EndWithRunTimeError(created, LockFileName);
  Hold(file);
  return LockResult::Taken;
}

std::string AgeText(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
  auto count = [](std::int64_t n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  if (days > 0) return count(days, "day") + " " + count(hours % 24, "hour");
  if (hours > 0) return count(hours, "hour") + " " + count(minutes % 60, "minute");
  return count(minutes, "minute");
}

std::vector<std::string> OldLockReport(long limitSeconds) {
  std::int64_t age = 0;
  if (platform::FileAgeSeconds(LockFileName, age) != 0 || age <= limitSeconds) return {};
  platform::File file;
  char text[256];
  std::size_t got = 0;
  if (platform::OpenFile(LockFileName, platform::OpenMode::ReadOnly, file) == 0) {
    static_cast<void>(platform::ReadSome(file, 0, text, sizeof text, got));
    static_cast<void>(platform::CloseFile(file));
  }
  std::string host, bootId;
  long pid = 0;
  std::string whose;
  // Either form of this program's line names its owner: the boot id only
  // tells a run of this host whether the lock is of an earlier boot.
  if (got == 0)
    whose = "is empty, so it names no run";
  else if (ParseLockLine(std::string(text, got), host, pid, bootId))
    whose = "names process " + std::to_string(pid) + " on host " + host;
  else
    whose = "holds no line of this program, so it names no run";
  const std::string path = platform::ResolveDosNameIn(platform::WorkingDirectory(), LockFileName);
  return {console::ProgressText(0, std::string(LockFileName) + " was made " + AgeText(age) + " ago and " + whose +
                                       ": no run here may take it over..."),
          "  If no node is making bulletins now, remove it: " + platform::RemoveFileCommand(path)};
}

void ReleaseLock() {
  // Name and file go together: no run may take the name over meanwhile.
  const platform::Status result = platform::DeleteHeldFile(LockFileName, held);
  if (result != 0) EndWithRunTimeError(result, LockFileName);
}

void ReleaseLockQuietly() {
  if (IsOpen(held)) static_cast<void>(platform::DeleteHeldFile(LockFileName, held));
}

}  // namespace run
