// Clock, country settings, break signals, arguments and process exit.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace platform {

class File;

struct CalendarDate {
  int year = 0, month = 0, day = 0;
};
struct TimeOfDayParts {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
[[nodiscard]] CalendarDate Today();
[[nodiscard]] TimeOfDayParts TimeOfDay();
[[nodiscard]] std::uint32_t ClockSeed();  // for seeding the random numbers

// The clock's local time and how far the local zone is from UTC then, read
// at one moment: what a time written for programs needs.
struct LocalClock {
  CalendarDate date;
  TimeOfDayParts time;
  int utcOffsetMinutes = 0;  // east of UTC positive: +60 in Central Europe's winter
};
[[nodiscard]] LocalClock ClockNow();
// The offset from UTC, in minutes, that the local zone has at a local time,
// for a time recorded without one; for a time the zone skips or repeats
// (at a change to or from summer time) one of the two offsets around it.
[[nodiscard]] int UtcOffsetAt(const CalendarDate& date, const TimeOfDayParts& time);

// The country settings the program uses, read from the locale.
// dateFormat: 0 month-day-year, 1 day-month-year, 2 year-month-day.
struct CountryInfo {
  int dateFormat = 0;
  char dateSeparator = '-';
  char timeSeparator = ':';
  char decimalSeparator = '.';
  bool hasCaseMap = false;                  // false: keep the built-in folding
  std::array<std::uint8_t, 128> caseMap{};  // upper case of 128 + i
};
// From the user's locale (on POSIX the environment's: LC_ALL, LC_TIME,
// LC_NUMERIC, LANG; the process locale itself stays "C"). The C and POSIX
// locales give the DOS defaults above.
[[nodiscard]] CountryInfo ReadCountryInfo();

// Ctrl-C and Ctrl-\ are ignored from StartUp to Restore. Both may be
// called more than once; Restore puts back what the first Ignore found.
void IgnoreBreakSignals();
void RestoreBreakSignals();
// A pipe whose reader has gone and a file that reaches the size limit
// (ulimit -f) fail the write (EPIPE, EFBIG) instead of ending the process
// half-way: for the rest of the process.
void IgnoreWriteSignals();

// Ends the process. Tests install a hook that throws instead; without one
// (or when it returns) the terminal leaves raw mode and the process exits.
[[noreturn]] void ProcessExit(int code);
using ExitHook = void (*)(int code);
void SetExitHook(ExitHook hook);

// Who this process is, for a lock file that says who took it.
[[nodiscard]] std::string HostName();
[[nodiscard]] long ProcessId();
// The working directory as the system spells it ("" when unknown).
[[nodiscard]] std::string WorkingDirectory();
// False only when no process of that number exists on this host.
[[nodiscard]] bool ProcessExists(long pid);
// False when no process of that number that can have written the open file
// lives on this host: where the system gives a number again at once and
// tells when a process started, one started after the file was last
// written is another process under the writer's number.
[[nodiscard]] bool ProcessMayHaveWritten(long pid, const File& file);
// The command a sysop types in this system's shell to remove the file at
// path, the path quoted so that no character of it changes the command.
[[nodiscard]] std::string RemoveFileCommand(const std::string& path);
// The kernel's id of this boot of the machine; empty where it has none.
[[nodiscard]] std::string BootId();

// Writes straight to standard output, for texts that are no screen (the
// usage summary).
void WriteStandardOutput(const char* text);
// Writes straight to standard error (the last resort for messages that
// must not go through the screen).
void WriteStandardError(const char* text);

}  // namespace platform
