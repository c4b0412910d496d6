#include "platform/system.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"

namespace platform {

namespace {

struct BreakState {
  bool ignoring = false;
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
};
BreakState breakState;

timespec Now() {
  timespec now{};
  sys.clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

tm LocalTime(const timespec& now) {
  tm parts{};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &parts);
  return parts;
}

bool IsSeparator(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 32 && u < 127 && c != '%' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') &&
         !(c >= 'a' && c <= 'z');
}

// Walks a strftime format: the first three fields in the order they appear
// (letters from fieldOf) and the first separator between the first two.
// shortcutOf expands %D, %F, %T and the like into fields and a separator.
struct FormatFields {
  std::string order;
  char separator = 0;
};

template <typename FieldOf, typename ShortcutOf>
FormatFields ScanFormat(const char* format, FieldOf fieldOf, ShortcutOf shortcutOf) {
  FormatFields result;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      if (result.order.size() == 1 && result.separator == 0 && IsSeparator(*p)) result.separator = *p;
      continue;
    }
    ++p;
    while (*p != '\0' && (std::strchr("EO-_0^#", *p) != nullptr || (*p >= '1' && *p <= '9'))) ++p;
    if (*p == '\0') break;
    if (const char* shortcut = shortcutOf(*p)) {
      // shortcut: three field letters and the separator
      for (int i = 0; i < 3; ++i) {
        if (result.order.find(shortcut[i]) == std::string::npos) result.order += shortcut[i];
      }
      if (result.separator == 0) result.separator = shortcut[3];
      continue;
    }
    char field = fieldOf(*p);
    if (field != 0 && result.order.find(field) == std::string::npos) result.order += field;
  }
  return result;
}

std::string LocaleNameFor(const char* categoryVariable) {
  for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsCLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

// The environment's locale for one category, or 0 for C and for a locale
// the system does not have.
locale_t EnvironmentLocale(int mask, const char* categoryVariable) {
  if (IsCLocale(LocaleNameFor(categoryVariable))) return nullptr;
  return ::newlocale(mask, "", nullptr);
}

}  // namespace

CalendarDate Today() {
  const tm parts = LocalTime(Now());
  return CalendarDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

TimeOfDayParts TimeOfDay() {
  const timespec now = Now();
  const tm parts = LocalTime(now);
  return TimeOfDayParts{parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

LocalClock ClockNow() {
  const timespec now = Now();
  const tm parts = LocalTime(now);
  return LocalClock{{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday},
                    {parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(now.tv_nsec / 10000000)},
                    static_cast<int>(parts.tm_gmtoff / 60)};
}

int UtcOffsetAt(const CalendarDate& date, const TimeOfDayParts& time) {
  tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  parts.tm_isdst = -1;  // the zone's rules decide whether summer time held
  if (::mktime(&parts) == static_cast<time_t>(-1)) return 0;
  return static_cast<int>(parts.tm_gmtoff / 60);
}

std::uint32_t ClockSeed() {
  const timespec now = Now();
  const auto seconds = static_cast<std::uint64_t>(now.tv_sec);
  return static_cast<std::uint32_t>(seconds ^ (seconds >> 32)) * 2654435761u ^ static_cast<std::uint32_t>(now.tv_nsec);
}

CountryInfo CountryFromFormats(const char* dateFormat, const char* timeFormat, const char* radix) {
  CountryInfo info;
  if (dateFormat != nullptr) {
    const FormatFields date = ScanFormat(
        dateFormat,
        [](char c) -> char {
          switch (c) {
            case 'd':
            case 'e': return 'D';
            case 'm':
            case 'b':
            case 'B':
            case 'h': return 'M';
            case 'y':
            case 'Y':
            case 'G':
            case 'g': return 'Y';
            default: return 0;
          }
        },
        [](char c) -> const char* {
          if (c == 'D') return "MDY/";
          if (c == 'F') return "YMD-";
          return nullptr;
        });
    if (date.order.size() == 3) {
      if (date.order[0] == 'Y') {
        info.dateFormat = 2;
      } else if (date.order[0] == 'D') {
        info.dateFormat = 1;
      } else {
        info.dateFormat = 0;
      }
      if (date.separator != 0) info.dateSeparator = date.separator;
    }
  }
  if (timeFormat != nullptr) {
    const FormatFields time = ScanFormat(
        timeFormat,
        [](char c) -> char {
          switch (c) {
            case 'H':
            case 'I':
            case 'k':
            case 'l': return 'H';
            case 'M': return 'M';
            case 'S': return 'S';
            default: return 0;
          }
        },
        [](char c) -> const char* {
          if (c == 'T' || c == 'R' || c == 'r') return "HMS:";
          return nullptr;
        });
    if (time.separator != 0 && time.order.size() >= 2) info.timeSeparator = time.separator;
  }
  if (radix != nullptr && radix[1] == '\0' && IsSeparator(radix[0])) info.decimalSeparator = radix[0];
  return info;
}

CountryInfo ReadCountryInfo() {
  const char* dateFormat = nullptr;
  const char* timeFormat = nullptr;
  const char* radix = nullptr;
  // Copies: the texts live only as long as their locale objects.
  std::string dateText, timeText, radixText;
  if (locale_t timeLocale = EnvironmentLocale(LC_TIME_MASK, "LC_TIME")) {
    dateText = ::nl_langinfo_l(D_FMT, timeLocale);
    timeText = ::nl_langinfo_l(T_FMT, timeLocale);
    dateFormat = dateText.c_str();
    timeFormat = timeText.c_str();
    ::freelocale(timeLocale);
  }
  if (locale_t numericLocale = EnvironmentLocale(LC_NUMERIC_MASK, "LC_NUMERIC")) {
    radixText = ::nl_langinfo_l(RADIXCHAR, numericLocale);
    radix = radixText.c_str();
    ::freelocale(numericLocale);
  }
  return CountryFromFormats(dateFormat, timeFormat, radix);
}

void IgnoreBreakSignals() {
  if (breakState.ignoring) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys.sigaction(SIGINT, &ignore, &breakState.oldInterrupt);
  sys.sigaction(SIGQUIT, &ignore, &breakState.oldQuit);
  breakState.ignoring = true;
}

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys.sigaction(SIGPIPE, &ignore, nullptr);
  sys.sigaction(SIGXFSZ, &ignore, nullptr);
}

void RestoreBreakSignals() {
  if (!breakState.ignoring) return;
  sys.sigaction(SIGINT, &breakState.oldInterrupt, nullptr);
  sys.sigaction(SIGQUIT, &breakState.oldQuit, nullptr);
  breakState.ignoring = false;
}

std::string HostName() {
  char name[256] = {};
  if (sys.gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

long ProcessId() { return static_cast<long>(sys.getpid()); }

std::string RemoveFileCommand(const std::string& path) {
  // In single quotes only the quote itself needs care: closed, escaped, reopened.
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "rm " + quoted + "'";
}

std::string WorkingDirectory() {
  char* path = sys.getcwd(nullptr, 0);
  if (path == nullptr) return {};
  std::string text = path;
  std::free(path);
  return text;
}

std::string BootId() {
  const int fd = RetryOnInterrupt([] { return sys.open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC, 0); });
  if (fd < 0) return {};
  char text[64];
  const ssize_t n = RetryOnInterrupt([&] { return sys.read(fd, text, sizeof text); });
  sys.close(fd);
  std::string id(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  if (id.size() != 36 || id.find_first_not_of("0123456789abcdef-") != std::string::npos) return {};
  return id;
}

bool ProcessExists(long pid) {
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return true;  // no number to ask about: assume it lives
  if (sys.kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  // A killed process stays a zombie until its parent (or init) collects it:
  // it has ended all the same. The state follows the name in parentheses.
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  char text[512];
  const int fd = RetryOnInterrupt([&] { return sys.open(stat.c_str(), O_RDONLY | O_CLOEXEC, 0); });
  if (fd < 0) return true;
  const ssize_t n = RetryOnInterrupt([&] { return sys.read(fd, text, sizeof text - 1); });
  sys.close(fd);
  if (n <= 0) return true;
  const std::string line(text, static_cast<std::size_t>(n));
  const std::size_t paren = line.rfind(')');
  if (paren == std::string::npos || paren + 2 >= line.size()) return true;
  const char state = line[paren + 2];
  return state != 'Z' && state != 'X';
}

// Linux gives a number again only after a long round of new processes:
// the number alone tells.
bool ProcessMayHaveWritten(long pid, const File&) { return ProcessExists(pid); }

namespace {

void WriteAllTo(int fd, const char* text) {
  std::size_t count = std::strlen(text);
  while (count > 0) {
    ssize_t n = RetryOnInterrupt([&] { return sys.write(fd, text, count); });
    if (n <= 0) return;
    text += n;
    count -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void WriteStandardOutput(const char* text) { WriteAllTo(STDOUT_FILENO, text); }

void WriteStandardError(const char* text) { WriteAllTo(STDERR_FILENO, text); }

}  // namespace platform
