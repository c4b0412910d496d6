// Files by DOS name on Windows: the names are the system's own (drive
// letters, both slashes, UNC paths), files are opened in binary mode by
// the wide-character calls, and a file is replaced whole by MoveFileExW
// from a temporary file beside it.
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/win32/internal.h"

namespace platform {

namespace {

using namespace dos;

HANDLE Handle(const File& file) { return NativeFile::Handle(file); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string BaseOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

Status LastError() { return DosErrorOf(::GetLastError()); }

// A write that fails for want of room is a write error, whatever the code.
Status WriteError() {
  const DWORD error = ::GetLastError();
  return error == ERROR_READ_FAULT ? Status(DiskWriteError, static_cast<int>(error)) : DosErrorOf(error);
}

// A replacement waits this long at most for a reader of the old file to
// let it go (a node showing the bulletin to a caller).
constexpr int ReplaceTries = 50;
constexpr DWORD ReplaceWaitMs = 100;

bool IsBusy(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_USER_MAPPED_FILE;
}

// The full path of a name: the replacement calls want the directory.
std::wstring FullPath(const std::string& path) {
  const std::wstring name = Wide(path);
  const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(name.c_str(), size, full.data(), nullptr));
  return full;
}

// The new file in place of target, by one move that replaces it (written
// through to the disk). ReplaceFileW would keep the old file's attributes,
// but leaves a file of its own behind each time a reader makes it fail
// (wine). While a reader holds the old file it is tried again, for a
// while; then the old file stays as it was and the failure is given.
Status PutInPlace(const std::string& temporary, const std::string& target) {
  const std::wstring from = FullPath(temporary), to = FullPath(target);
  DWORD error = 0;
  for (int attempt = 0; attempt < ReplaceTries; ++attempt) {
    if (attempt > 0) ::Sleep(ReplaceWaitMs);
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    error = ::GetLastError();
    if (!IsBusy(error)) break;
  }
  return DosErrorOf(error);
}

// Two handles on one file: the same volume and index.
bool SameFile(HANDLE one, HANDLE other) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return ::GetFileInformationByHandle(one, &a) && ::GetFileInformationByHandle(other, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(Wide(path).c_str()); }

HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, flags, nullptr);
}

Status OpenPath(const std::string& path, OpenMode mode, File& file, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  NativeFile::Set(file, INVALID_HANDLE_VALUE);
  DWORD access = GENERIC_READ | GENERIC_WRITE, disposition = OPEN_EXISTING;
  switch (mode) {
    case OpenMode::ReadWrite: break;
    case OpenMode::ReadOnly: access = GENERIC_READ; break;
    case OpenMode::CreateTruncate: disposition = CREATE_ALWAYS; break;
    case OpenMode::CreateExclusive: disposition = CREATE_NEW; break;
  }
  // Without the right to delete: every later opener that does not share
  // it (the game itself, opening its files) would be refused.
  const HANDLE handle = OpenHandle(path, access, disposition, flags);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  NativeFile::Set(file, handle);
  return 0;
}

// The random part of a temporary name, so that no one can put a name in
// its way beforehand.
std::string RandomPart() {
  static std::uint64_t sequence = 0;
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  std::uint64_t value = static_cast<std::uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull ^
                        static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32 ^ sequence++;
  value ^= reinterpret_cast<std::uintptr_t>(&value);
  std::string part(16, '0');
  for (char& c : part) {
    c = "0123456789abcdef"[value & 15];
    value >>= 4;
  }
  return part;
}

// "<pid>.<part>": the process that made a temporary file.
bool TemporaryOwner(const std::string& rest, long& pid) {
  const std::size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == rest.size()) return false;
  if (rest.find_first_not_of("0123456789") != dot) return false;
  pid = std::stol(rest.substr(0, dot));
  return true;
}

// The temporary files of this host's ended processes beside path (a
// process under the number that started after the file was written is
// another one).
void RemoveLeftTemporaries(const std::string& dir, const std::string& stem) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(Wide(dir + stem + "*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> left;
  do {
    const std::string name = Narrow(found.cFileName);
    long pid = 0;
    if (name.size() > stem.size() + 4 && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        TemporaryOwner(name.substr(stem.size(), name.size() - stem.size() - 4), pid) &&
        !ProcessMayHaveWrittenAt(pid, Ticks(found.ftLastWriteTime)))
      left.push_back(dir + name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::string& path : left) ::DeleteFileW(Wide(path).c_str());
}

// A new file beside path, ".NAME.<host>.<pid>.<random>.tmp", created
// exclusively.
Status OpenUniqueTemporary(const std::string& path, std::string& temporary, File& file) {
  const std::string dir = DirectoryOf(path);
  std::string stem = ".";
  stem += BaseOf(path);
  stem += '.';
  stem += HostName();
  stem += '.';
  RemoveLeftTemporaries(dir, stem);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = dir + stem + std::to_string(ProcessId()) + "." + RandomPart() + ".tmp";
    const HANDLE handle = OpenHandle(temporary, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
      NativeFile::Set(file, handle);
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  return FileExists;
}

// The temporary files of the replacements being written.
std::vector<std::string> unfinished;

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

struct Replacement {
  std::string target;
  bool hadOld = false;
  std::string temporary;
};

void DropReplacement::operator()(Replacement* replacement) const { delete replacement; }

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
  return narrow;
}

namespace {

// The DOS code of a Win32 error, as DosErrorOf describes.
int DosCodeOf(DWORD error) {
  switch (error) {
    case 0: return 0;
    case ERROR_FILE_NOT_FOUND: return FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE: return PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DIRECTORY:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_USER_MAPPED_FILE: return AccessDenied;
    case ERROR_INVALID_HANDLE: return InvalidHandle;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_ACCESS: return InvalidAccessCode;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileExists;
    case ERROR_READ_FAULT:
    case ERROR_CRC: return DiskReadError;
    case ERROR_WRITE_FAULT:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return DiskWriteError;
    case ERROR_WRITE_PROTECT: return WriteProtected;
    case ERROR_NOT_READY:
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE: return DriveNotReady;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return SeekError;
    default: return HardwareFailure;
  }
}

}  // namespace

Status DosErrorOf(DWORD error) { return {DosCodeOf(error), static_cast<int>(error)}; }

bool WasPermission(const Status& status) {
  return status.systemError == ERROR_ACCESS_DENIED || status.systemError == ERROR_WRITE_PROTECT;
}

std::string ReasonOf(const Status& status) {
  return status.systemError == 0 ? std::string() : SystemErrorTextOf(status.systemError);
}

std::string SystemErrorTextOf(int systemError) {
  const auto error = static_cast<DWORD>(systemError);
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Narrow(std::wstring(text, length)) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message;
}

// The system finds names in any case and takes both slashes: a name is
// its own host path, with the system's separator, and a run of separators
// is one but for the two that begin a UNC name: a directory typed with its
// last slash ("T:/", "\\bbs\share/") gets one more, and neither a UNC name
// nor a "\\?\" path may hold an empty component.
std::string ResolveDosName(const std::string& dosName) {
  std::string path;
  path.reserve(dosName.size());
  for (const char c : dosName) {
    if (!IsSeparator(c))
      path += c;
    else if (path.size() <= 1 || path.back() != '\\')
      path += '\\';
  }
  return path;
}

std::string ResolveDosNameIn(const std::string& hostDirectory, const std::string& dosName) {
  if (hostDirectory.empty()) return ResolveDosName(dosName);
  // "T:" is the drive's own working directory: no separator after it.
  const char last = hostDirectory.back();
  return hostDirectory + (IsSeparator(last) || last == ':' ? "" : "\\") + ResolveDosName(dosName);
}

// Names differ in case only on POSIX file systems.
void ReportCaseTwins(const std::string&) {}

Status OpenFile(const std::string& dosName, OpenMode mode, File& file, Links links) {
  return OpenHostFile(ResolveDosName(dosName), mode, file, links);
}

Status OpenHostFile(const std::string& hostPath, OpenMode mode, File& file, Links links) {
  NativeFile::Set(file, INVALID_HANDLE_VALUE);
  std::string target;
  if (const Status code = FollowLinks(hostPath, links, target); code != 0) return code;
  // The name followed to its end is opened as it is: a link put in its
  // place since is refused, a file a cloud service keeps opened as a file.
  if (const Status code = OpenPath(target, mode, file, FILE_FLAG_OPEN_REPARSE_POINT); code != 0) return code;
  if (IsLink(Handle(file))) {
    static_cast<void>(CloseFile(file));
    backend::Notice("Link " + target + " not followed...");
    return AccessDenied;
  }
  if ((AttributesOf(target) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  static_cast<void>(CloseFile(file));
  return OpenPath(target, mode, file);
}

Status OpenGuardedFile(const std::string& dosName, OpenMode mode, Links links, File& file) {
  return OpenFile(dosName, mode, file, links);
}

Status CloseFile(File& file) {
  if (!IsOpen(file)) return InvalidHandle;
  const HANDLE handle = Handle(file);
  NativeFile::Set(file, INVALID_HANDLE_VALUE);
  return ::CloseHandle(handle) ? 0 : WriteError();
}

Status FileSize(const File& file, std::uint64_t& size) {
  size = 0;
  LARGE_INTEGER bytes{};
  if (!::GetFileSizeEx(Handle(file), &bytes)) return LastError();
  size = static_cast<std::uint64_t>(bytes.QuadPart);
  return 0;
}

namespace {

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

DWORD Piece(std::size_t count) { return static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)); }

}  // namespace

Status ReadAt(const File& file, std::uint64_t offset, void* buffer, std::size_t count) {
  std::size_t got = 0;
  if (const Status code = ReadSome(file, offset, buffer, count, got); code != 0) return code;
  return got == count ? 0 : DiskReadError;
}

Status ReadSome(const File& file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  char* data = static_cast<char*>(buffer);
  while (got < count) {
    OVERLAPPED at = At(offset + got);
    DWORD n = 0;
    if (!::ReadFile(Handle(file), data + got, Piece(count - got), &n, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;
    got += n;
  }
  return 0;
}

Status WriteAt(const File& file, std::uint64_t offset, const void* buffer, std::size_t count) {
  const char* data = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!::WriteFile(Handle(file), data + done, Piece(count - done), &n, &at)) return WriteError();
    if (n == 0) return DiskWriteError;
    done += n;
  }
  return 0;
}

// One write at the end of the moment (both offsets all ones): concurrent
// appenders never interleave within a record.
Status AppendRecord(const File& file, const void* buffer, std::size_t count) {
  OVERLAPPED end{};
  end.Offset = 0xFFFFFFFFu;
  end.OffsetHigh = 0xFFFFFFFFu;
  DWORD n = 0;
  if (!::WriteFile(Handle(file), buffer, Piece(count), &n, &end)) return WriteError();
  return n == count ? 0 : DiskWriteError;
}

namespace backend {

Status JudgeLibraryName(const std::string& path, const std::string& told, std::string& why) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return 0;
    const Status code = DosErrorOf(error);
    why = ReasonOf(code);
    return code;
  }
  if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0) return 0;
  const std::string what = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? " is a link" : " is not a file";
  why = told + what + ", so it is not written";
  Notice(path + what + ", so it is not written...");
  return AccessDenied;
}

Status LibraryTarget(const std::string& hostPath, Links links, std::string& path, std::string& why) {
  if (const Status code = FollowLinks(hostPath, links, path); code != 0) {
    why = code.systemError == 0 && code == AccessDenied ? "its link is not followed" : ReasonOf(code);
    return code;
  }
  return 0;
}

Status CreateLibraryFile(const std::string& path) {
  File created;
  const Status code = OpenPath(path, OpenMode::CreateExclusive, created);
  if (code == 0) static_cast<void>(CloseFile(created));
  return code;
}

}  // namespace backend

Status DeleteFile(const std::string& dosName) {
  return ::DeleteFileW(Wide(ResolveDosName(dosName)).c_str()) ? 0 : LastError();
}

bool IsExistingFile(const std::string& dosName) {
  const DWORD attributes = AttributesOf(ResolveDosName(dosName));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

Status FileAgeSeconds(const std::string& dosName, std::int64_t& seconds) {
  seconds = 0;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(Wide(ResolveDosName(dosName)).c_str(), GetFileExInfoStandard, &data)) return LastError();
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  seconds = (static_cast<std::int64_t>(Ticks(now)) - static_cast<std::int64_t>(Ticks(data.ftLastWriteTime))) / 10000000;
  return 0;
}

namespace {

// The file that path names once its links are followed as links allows:
// that file is replaced, the link stays.
Status PlanReplacement(const std::string& path, Links links, Replacement& plan) {
  if (const Status code = FollowLinks(path, links, plan.target); code != 0) return code;
  const DWORD attributes = AttributesOf(plan.target);
  plan.hadOld = attributes != INVALID_FILE_ATTRIBUTES;
  // What the system says of a directory opened to be written.
  if (plan.hadOld && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return DosErrorOf(ERROR_ACCESS_DENIED);
  if (!plan.hadOld && ::GetLastError() != ERROR_FILE_NOT_FOUND) return LastError();
  return 0;
}

// Flushes the new file and puts it in place; on any failure the temporary
// file goes and the old file stays.
Status FinishReplacement(File& file, const Replacement& plan, Status code) {
  if (code == 0 && !::FlushFileBuffers(Handle(file))) code = WriteError();
  const Status closeCode = CloseFile(file);
  if (code == 0) code = closeCode;
  if (code == 0) code = PutInPlace(plan.temporary, plan.target);
  if (code != 0) ::DeleteFileW(Wide(plan.temporary).c_str());
  return code;
}

}  // namespace

Status ReplaceFileContents(const std::string& dosName, const void* buffer, std::size_t count, Links links) {
  Replacement plan;
  if (const Status code = PlanReplacement(ResolveDosName(dosName), links, plan); code != 0) return code;
  File file;
  if (const Status code = OpenUniqueTemporary(plan.target, plan.temporary, file); code != 0) return code;
  return FinishReplacement(file, plan, WriteAt(file, 0, buffer, count));
}

Status CreateWithContents(const std::string& dosName, const void* buffer, std::size_t count) {
  File file;
  const Status code = CreateHeldWithContents(dosName, buffer, count, file);
  if (code == 0) return CloseFile(file);
  return code;
}

namespace {

// The range a held file is locked at: far behind its contents, which stay
// readable (a Windows lock keeps others from reading what it covers).
constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;

bool LockHeld(const File& file) {
  OVERLAPPED at{};
  at.OffsetHigh = LockOffsetHigh;
  return ::LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

}  // namespace

// Written under a temporary name beside it and closed, then moved to its
// own name by a move that never replaces, and opened and locked there:
// whoever finds the name finds its contents, and a run killed before the
// lock leaves a line that no one holds, which a later run takes over (made
// under its own name first, a killed run left it empty, a lock no run took
// over). The file is never moved while open: some systems (wine) keep its
// old name for the delete at close. Should another run take the name over
// between the move and the lock, the lock is that run's: the name is then
// taken (FileExists).
Status CreateHeldWithContents(const std::string& dosName, const void* buffer, std::size_t count, File& held) {
  NativeFile::Set(held, INVALID_HANDLE_VALUE);
  const std::string path = ResolveDosName(dosName);
  std::string temporary;
  File file;
  if (const Status code = OpenUniqueTemporary(path, temporary, file); code != 0) return code;
  static_cast<void>(WriteAt(file, 0, buffer, count));  // a full disk leaves it empty
  static_cast<void>(CloseFile(file));
  if (!::MoveFileExW(FullPath(temporary).c_str(), FullPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const Status code = LastError();
    ::DeleteFileW(Wide(temporary).c_str());
    return code;
  }
  if (const Status code = OpenPath(path, OpenMode::ReadWrite, file); code != 0) return code;
  // (Where the file system has no locks, the name alone locks.)
  if (!LockHeld(file) && (::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING)) {
    static_cast<void>(CloseFile(file));
    return FileExists;
  }
  held = file;
  return 0;
}

// The name goes when the file is closed, never while it is open: it is
// marked for deletion through a second handle on the same file, taken
// while the first still holds the lock, so no other run can take the name
// over between the two. Where no such handle can be had (a reader that
// does not share deletion), the file is closed and its name removed after.
Status DeleteHeldFile(const std::string& dosName, File& held) {
  const std::string path = ResolveDosName(dosName);
  const HANDLE remover = OpenHandle(path, DELETE, OPEN_EXISTING);
  bool marked = false;
  if (remover != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO gone{TRUE};  // its one member: delete it
    marked = SameFile(remover, Handle(held)) &&
             ::SetFileInformationByHandle(remover, FileDispositionInfo, &gone, sizeof gone) != 0;
  }
  const Status closed = CloseFile(held);
  if (remover != INVALID_HANDLE_VALUE) ::CloseHandle(remover);
  if (marked) return closed;
  const Status deleted = DeleteFile(dosName);
  return deleted != 0 ? deleted : closed;
}

void FlushRenamedDirectories() {}  // the moves were written through

Status TryLockFile(const File& file, bool& locked) {
  locked = LockHeld(file);
  if (locked || ::GetLastError() == ERROR_LOCK_VIOLATION || ::GetLastError() == ERROR_IO_PENDING) return 0;
  return LastError();
}

bool NamesFile(const std::string& dosName, const File& file) {
  const HANDLE named = OpenHandle(ResolveDosName(dosName), 0, OPEN_EXISTING);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(named, Handle(file));
  ::CloseHandle(named);
  return same;
}

Status SetFileSize(const File& file, std::uint64_t size) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN) || !::SetEndOfFile(Handle(file))) return WriteError();
  return 0;
}

void RemoveUnfinishedReplacements() {
  for (const std::string& temporary : unfinished) ::DeleteFileW(Wide(temporary).c_str());
  unfinished.clear();
}

Status backend::OpenTextOut(const std::string& dosName, TextOut& out, TextOutMode mode, Links links) {
  Replacement plan;
  if (const Status code = PlanReplacement(ResolveDosName(dosName), links, plan); code != 0) return code;
  if (mode == TextOutMode::ReplaceWhole) {
    std::unique_ptr<Replacement, DropReplacement> replacing(new Replacement(plan));
    const Status code = OpenUniqueTemporary(plan.target, replacing->temporary, out.file);
    if (code == 0) {
      unfinished.push_back(replacing->temporary);
      out.replacing = std::move(replacing);
      return 0;
    }
    if (code != AccessDenied || !plan.hadOld) return code;
    backend::Notice(plan.target +
                    " is written in place: its directory may not be written, so it is not replaced whole...");
  }
  const HANDLE handle = OpenHandle(plan.target, GENERIC_WRITE, CREATE_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  NativeFile::Set(out.file, handle);
  return 0;
}

Status backend::WriteWhole(const File& file, const char* data, std::size_t count) {
  while (count > 0) {
    DWORD n = 0;
    if (!::WriteFile(Handle(file), data, Piece(count), &n, nullptr)) return WriteError();
    if (n == 0) return DiskWriteError;
    data += n;
    count -= n;
  }
  return 0;
}

void backend::StartWriteBack(const File&) {}  // the close writes it through

void backend::FinishTextOutReplacementsTogether(std::span<TextOut* const> outs, std::span<Status> closed) {
  for (std::size_t k = 0; k < outs.size(); ++k) closed[k] = FinishTextOutReplacement(*outs[k]);
}

Status backend::FinishTextOutReplacement(TextOut& out) {
  const std::unique_ptr<Replacement, DropReplacement> replacing = std::move(out.replacing);
  const Status code = FinishReplacement(out.file, *replacing, out.error);
  std::erase(unfinished, replacing->temporary);
  return code;
}

// CON, NUL and a serial line are no disk file.
bool backend::IsDevice(const File& file) { return ::GetFileType(Handle(file)) != FILE_TYPE_DISK; }

}  // namespace platform
