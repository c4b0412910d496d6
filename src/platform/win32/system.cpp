// Clock, country settings, Ctrl-C and Ctrl-Break, and the process, on
// Windows.
#include "platform/system.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/internal.h"

namespace platform {

namespace {

bool ignoringBreak = false;

BOOL WINAPI IgnoreBreak(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE; }

// The user's locale setting as text ("" when it has none).
std::string LocaleText(LCTYPE type) {
  wchar_t text[16] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 16) <= 0) return {};
  return Narrow(text);
}

// A one-character separator of the locale, where it has a printable one.
char SeparatorOf(LCTYPE type, char fallback) {
  const std::string text = LocaleText(type);
  if (text.size() != 1 || text[0] <= ' ' || text[0] >= 127 || (text[0] >= '0' && text[0] <= '9')) return fallback;
  return text[0];
}

// Minutes from b to a.
int MinutesBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  FILETIME fa{}, fb{};
  ::SystemTimeToFileTime(&a, &fa);
  ::SystemTimeToFileTime(&b, &fb);
  const auto ticks = [](const FILETIME& f) {
    return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  return static_cast<int>((ticks(fa) - ticks(fb)) / 600000000LL);  // 100 ns ticks
}

}  // namespace

CalendarDate Today() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return CalendarDate{now.wYear, now.wMonth, now.wDay};
}

TimeOfDayParts TimeOfDay() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return TimeOfDayParts{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

LocalClock ClockNow() {
  SYSTEMTIME utc{}, local{};
  ::GetSystemTime(&utc);
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  return LocalClock{{local.wYear, local.wMonth, local.wDay},
                    {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10},
                    MinutesBetween(local, utc)};
}

int UtcOffsetAt(const CalendarDate& date, const TimeOfDayParts& time) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(date.year);
  local.wMonth = static_cast<WORD>(date.month);
  local.wDay = static_cast<WORD>(date.day);
  local.wHour = static_cast<WORD>(time.hour);
  local.wMinute = static_cast<WORD>(time.minute);
  local.wSecond = static_cast<WORD>(time.second);
  SYSTEMTIME utc{};
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) return 0;
  return MinutesBetween(local, utc);
}

std::uint32_t ClockSeed() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return (now.dwHighDateTime ^ now.dwLowDateTime) * 2654435761u ^ ::GetCurrentProcessId();
}

// From the user's regional settings: the date order (LOCALE_IDATE is the
// DOS order itself: 0 month-day-year, 1 day-month-year, 2 year-month-day),
// the date and time separators and the decimal separator.
CountryInfo ReadCountryInfo() {
  CountryInfo info;
  const std::string order = LocaleText(LOCALE_IDATE);
  if (order == "0" || order == "1" || order == "2") info.dateFormat = order[0] - '0';
  info.dateSeparator = SeparatorOf(LOCALE_SDATE, info.dateSeparator);
  info.timeSeparator = SeparatorOf(LOCALE_STIME, info.timeSeparator);
  info.decimalSeparator = SeparatorOf(LOCALE_SDECIMAL, info.decimalSeparator);
  return info;
}

void IgnoreBreakSignals() {
  if (ignoringBreak) return;
  ignoringBreak = ::SetConsoleCtrlHandler(IgnoreBreak, TRUE) != 0;
}

void RestoreBreakSignals() {
  if (!ignoringBreak) return;
  ::SetConsoleCtrlHandler(IgnoreBreak, FALSE);
  ignoringBreak = false;
}

// A pipe whose reader has gone fails the write here anyway.
void IgnoreWriteSignals() {}

std::string HostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(name, &size)) return {};
  return Narrow(std::wstring(name, size));
}

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

// No Windows name holds a double quote, so quoting is enough for cmd (a
// "%" in a folder's name is the sysop's own, no player's).
std::string RemoveFileCommand(const std::string& path) { return "del \"" + path + "\""; }

std::string WorkingDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, path.data());
  path.resize(length);
  return Narrow(path);
}

// This boot of the machine, from the moment it started (to the minute, so
// that every process of the boot gives the same id). A lock file that
// names it is judged by its range lock alone, which the system drops with
// the process that held it: a process number used again does not matter.
std::string BootId() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const std::uint64_t bootMinute = (ticks / 10000000 - ::GetTickCount64() / 1000 + 30) / 60;
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012llx",
                static_cast<unsigned long long>(bootMinute & 0xFFFFFFFFFFFFull));
  return text;
}

bool ProcessExists(long pid) {
  if (pid <= 0) return true;  // no number to ask about: assume it lives
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool MayHaveWritten(std::uint64_t created, std::uint64_t written) {
  constexpr std::uint64_t Slack = 5 * 60 * 10000000ull;
  return created < written + Slack;
}

// The process of the number lives and was created before the write; where
// its time cannot be had, it is taken to be the writer, as a process that
// cannot be asked about is taken to live.
bool ProcessMayHaveWrittenAt(long pid, std::uint64_t written) {
  if (pid <= 0) return true;
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  bool may = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  if (may && ::GetProcessTimes(process, &created, &exited, &kernel, &user))
    may = MayHaveWritten(Ticks(created), written);
  ::CloseHandle(process);
  return may;
}

bool ProcessMayHaveWritten(long pid, const File& file) {
  FILETIME written{};
  if (!::GetFileTime(NativeFile::Handle(file), nullptr, nullptr, &written)) return ProcessExists(pid);
  return ProcessMayHaveWrittenAt(pid, Ticks(written));
}

namespace {

void WriteAllTo(DWORD which, const char* text) {
  const HANDLE handle = ::GetStdHandle(which);
  std::size_t count = std::strlen(text);
  while (count > 0) {
    DWORD n = 0;
    if (!::WriteFile(handle, text, static_cast<DWORD>(count), &n, nullptr) || n == 0) return;
    text += n;
    count -= n;
  }
}

}  // namespace

void WriteStandardOutput(const char* text) { WriteAllTo(STD_OUTPUT_HANDLE, text); }

void WriteStandardError(const char* text) { WriteAllTo(STD_ERROR_HANDLE, text); }

}  // namespace platform
