// The lock between nodes: the file "PADLOCK.$$$" in the working directory.
// Its existence is the lock for everything that looks at the name. It holds
// one line, the host name, the process number of the run that took it and
// the machine's boot id, and that run holds an advisory lock on it from
// before the name appears for as long as it runs, so a lock left by a run
// that was killed (or by a machine that went down) is told apart from one
// in use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace run {

constexpr const char* LockFileName = "PADLOCK.$$$";

enum class LockResult {
  Taken,
  TakenOver,  // a run of this host that has ended left it
  Held,       // by another run, or of a form this run cannot judge
};
// A failure to create it ends the run as a run-time error.
LockResult TakeLock(long& formerOwner);
// At the normal end: a failure to delete it ends the run as a run-time error.
void ReleaseLock();
// At every other end after it was taken: quietly.
void ReleaseLockQuietly();

// A lock this run found held: when it is older than limitSeconds, the lines
// that tell the sysop its age, whom it names and how to remove it (none for
// a younger one, which a run may well hold now).
std::vector<std::string> OldLockReport(long limitSeconds);
// "3 days 4 hours", "2 hours 5 minutes", "12 minutes": an age for a report.
std::string AgeText(std::int64_t seconds);

// The line a lock file holds, and the process it names (false for a file
// of any other form). The line names the boot of the machine too (the
// kernel's boot id) where it has one: a lock of an earlier boot is left
// behind. bootId is empty for the older form without it.
std::string LockLine(const std::string& host, long pid, const std::string& bootId = "");
bool ParseLockLine(const std::string& text, std::string& host, long& pid, std::string& bootId);
// The older form only.
bool ParseLockLine(const std::string& text, std::string& host, long& pid);

}  // namespace run
