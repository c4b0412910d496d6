#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/internal.h"
#include "platform/posix/syscalls.h"
#include "platform/system.h"

namespace platform {

namespace {

using namespace dos;

int Fd(const File& file) { return NativeFile::Descriptor(file); }

// A failed write reports EIO as a write error, not a read error.
// The system's reason goes with it either way.
Status WriteErrorOf(int hostErrno) {
  const Status status = DosErrorOf(hostErrno);
  return hostErrno == EIO ? Status(DiskWriteError, hostErrno) : status;
}

bool FitsOffset(std::uint64_t offset, std::size_t count) {
  constexpr auto maxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= maxOffset && count <= maxOffset - offset;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const std::string& b) {
  std::size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return i == b.size();
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Each pair of spellings once, though a directory's name is looked up for
// every file in it.
void NoticeTwins(const std::string& dir, const std::string& one, const std::string& other, bool used) {
  static std::vector<std::string> told;
  const std::string key = dir + "/" + one + "\n" + other;
  if (std::find(told.begin(), told.end(), key) != told.end()) return;
  told.push_back(key);
  const std::string a = JoinPath(dir, one), b = JoinPath(dir, other);
  backend::Notice(a + " and " + b + " differ only in case: " + (used ? a + " is used..." : "neither is used..."));
}

// The entries of dir other than name that equal it ignoring ASCII case.
std::vector<std::string> CaseTwinsOf(const std::string& dir, const std::string& name) {
  std::vector<std::string> twins;
  DIR* d = sys.opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return twins;
  while (struct dirent* entry = sys.readdir(d))
    if (SameIgnoringCase(entry->d_name, name) && name != entry->d_name) twins.emplace_back(entry->d_name);
  sys.closedir(d);
  std::sort(twins.begin(), twins.end());
  return twins;
}

// The one entry of dir that equals name ignoring ASCII case (name itself
// does not exist). Of two or more, none: which one is meant cannot be told,
// and one of them may be someone else's.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
  const std::vector<std::string> twins = CaseTwinsOf(dir, name);
  if (twins.size() == 1) found = twins.front();
  if (twins.size() > 1) NoticeTwins(dir, twins[0], twins[1], false);
  return twins.size() == 1;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return RetryOnInterrupt([&] { return sys.stat(path.c_str(), &st); }) == 0;
}

// A pipe or a device that takes nothing for this long has stopped reading.
constexpr int StallLimitMs = 5000;

// Waits until fd takes more; false when it stalls past the limit.
bool WaitWritable(int fd) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLOUT;
  return RetryOnInterrupt([&] { return sys.poll(&p, 1, StallLimitMs); }) > 0;
}

Status WriteAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    ssize_t n = RetryOnInterrupt([&] { return sys.write(fd, data, count); });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable(fd)) return DriveNotReady;
      continue;
    }
    if (n < 0) return WriteErrorOf(errno);
    if (n == 0) return DiskWriteError;
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Linux says ENOENT also when a directory on the way is missing; DOS
// tells that apart as "path not found".
Status NameErrorOf(const std::string& path, int hostErrno) {
  const Status code = DosErrorOf(hostErrno);
  if (hostErrno != ENOENT) return code;
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return code;
  const std::string parent = path.substr(0, slash);
  struct stat st;
  if (RetryOnInterrupt([&] { return sys.stat(parent.c_str(), &st); }) != 0 || !S_ISDIR(st.st_mode))
    return {PathNotFound, hostErrno};
  return code;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A user by name and number, as a warning names the owner of a file.
std::string UserText(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char room[1024];
  std::string text = "uid " + std::to_string(uid);
  if (sys.getpwuid_r(uid, &entry, room, sizeof room, &found) == 0 && found != nullptr)
    text = std::string(found->pw_name) + " (" + text + ")";
  return text;
}

// The kernel's rule for links in shared directories (protected_symlinks),
// here in every directory: anyone but the running user and the directory's
// owner who could place a link could aim it at any file of the system.
bool MayFollow(const struct stat& link, const struct stat& dir, Links links) {
  if (links == Links::NotShared && (dir.st_mode & S_IWOTH) != 0) return false;
  return link.st_uid == sys.geteuid() || link.st_uid == dir.st_uid;
}

// A descriptor of the backend's own, closed when it goes.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) sys.close(fd);
  }
};

// The entry path names, itself (a link is not followed), and the directory
// that holds it, opened only to be looked at: their status and a link's text
// are then read from what was opened, so a link put in its place meanwhile
// is never judged by another's owner. False when there is none.
bool OpenEntry(const std::string& path, Descriptor& dir, Descriptor& entry) {
  const std::string parent = DirectoryOf(path), base = BaseOf(path);
  if (base.empty()) return false;
  dir.fd = RetryOnInterrupt(
      [&] { return sys.open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0); });
  if (dir.fd < 0) return false;
  entry.fd = RetryOnInterrupt([&] { return sys.openat(dir.fd, base.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0); });
  return entry.fd >= 0;
}

// The status of what a descriptor of OpenEntry holds, a link itself.
int StatusOf(const Descriptor& opened, struct stat& st) {
  return RetryOnInterrupt([&] { return sys.fstatat(opened.fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW); });
}

// Where the link that entry holds leads: relative to the directory that
// holds it (link, its name), or absolute.
Status LinkText(const Descriptor& entry, const std::string& link, std::string& following) {
  std::array<char, 4096> named;
  const ssize_t n = RetryOnInterrupt([&] { return sys.readlinkat(entry.fd, "", named.data(), named.size()); });
  if (n < 0) return NameErrorOf(link, errno);
  if (n == 0 || static_cast<std::size_t>(n) == named.size()) return PathNotFound;
  following = named[0] == '/' ? std::string() : DirectoryOf(link);
  following.append(named.data(), static_cast<std::size_t>(n));
  return 0;
}

// The name path stands for once the symbolic links of its last component
// are followed, link by link, each only where the rule lets it be; a link
// refused gives 5 and a warning that names it and its owner. Each link is
// judged and read through one descriptor of it.
Status FollowLinks(const std::string& path, Links links, std::string& target) {
  target = path;
  for (int hop = 0; hop < 40; ++hop) {
    Descriptor dir, entry;
    struct stat st, holder;
    // Nothing there (or nothing to see): the open that follows says so.
    if (!OpenEntry(target, dir, entry) || StatusOf(entry, st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (StatusOf(dir, holder) != 0 || !MayFollow(st, holder, links)) {
      backend::Notice("Symbolic link " + target + " of " + UserText(st.st_uid) + " not followed...");
      return AccessDenied;
    }
    std::string following;
    if (const Status code = LinkText(entry, target, following); code != 0) return code;
    target = std::move(following);
  }
  return PathNotFound;  // a loop of links, as ELOOP
}

// A directory's entries onto the disk: the renames in it last.
void FlushDirectory(const std::string& dir) {
  const int fd = RetryOnInterrupt(
      [&] { return sys.open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
  if (fd < 0) return;
  RetryOnInterrupt([&] { return sys.fsync(fd); });
  sys.close(fd);
}

// A record cut short by a full disk would shift every record appended after
// it. It is cut off again unless another writer has appended behind it.
void DropTornRecord(int fd, std::size_t written) {
  const off_t end = sys.lseek(fd, 0, SEEK_CUR);
  struct stat st;
  if (end < static_cast<off_t>(written) || sys.fstat(fd, &st) != 0 || st.st_size != end) return;
  RetryOnInterrupt([&] { return sys.ftruncate(fd, end - static_cast<off_t>(written)); });
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A file a root run has just made becomes the directory's owner's, as the
// board's user would have made it; a failure leaves it root's.
void AdoptDirectoryOwner(int fd, const std::string& path) {
  if (sys.geteuid() != 0) return;
  struct stat dir;
  if (RetryOnInterrupt([&] { return sys.stat(ParentOf(path).c_str(), &dir); }) != 0) return;
  RetryOnInterrupt([&] { return sys.fchown(fd, dir.st_uid, dir.st_gid); });
}

// The DOS code of a host errno, as DosErrorOf describes.
int DosCodeOf(int hostErrno) {
  switch (hostErrno) {
    case 0: return 0;
    case ENOENT: return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return PathNotFound;
    case EMFILE:
    case ENFILE: return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return AccessDenied;
    case EEXIST: return FileExists;
    case EBADF: return InvalidHandle;
    case EINVAL: return InvalidAccessCode;
    case EIO: return DiskReadError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskWriteError;
    case EROFS: return WriteProtected;
    case ENXIO:
    case ENODEV: return DriveNotReady;
    case ESPIPE: return SeekError;
    default: return HardwareFailure;
  }
}

}  // namespace

bool WasPermission(const Status& status) {
  return status.systemError == EACCES || status.systemError == EPERM || status.systemError == EROFS;
}

std::string ReasonOf(const Status& status) {
  return status.systemError == 0 ? std::string() : SystemErrorTextOf(status.systemError);
}

std::string SystemErrorTextOf(int systemError) { return std::strerror(systemError); }

Status DosErrorOf(int hostErrno) { return {DosCodeOf(hostErrno), hostErrno}; }

namespace {

// The DOS name's components looked up one by one below result (a host
// path, "" for the working directory), as ResolveDosName describes.
std::string ResolveBelow(std::string result, const std::string& dosName) {
  std::string name = dosName;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const bool trailingSlash = name.size() > 1 && name.back() == '/';
  bool lookUp = true;  // off once a component is missing: nothing below it exists
  std::size_t pos = 0;
  while (pos < name.size()) {
    std::size_t end = name.find('/', pos);
    if (end == std::string::npos) end = name.size();
    std::string component = name.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    std::string path = JoinPath(result, component);
    if (lookUp && component != "." && component != ".." && !PathExists(path)) {
      std::string found;
      if (FindIgnoringCase(result, component, found)) {
        path = JoinPath(result, found);
      } else {
        lookUp = false;
      }
    }
    result = path;
  }
  if (trailingSlash && result.back() != '/') result += '/';
  return result;
}

}  // namespace

std::string ResolveDosName(const std::string& dosName) {
  if (dosName.empty()) return dosName;
  const bool absolute = dosName[0] == '/' || dosName[0] == '\\';
  return ResolveBelow(absolute ? "/" : "", dosName);
}

void ReportCaseTwins(const std::string& dosName) {
  const std::string path = ResolveDosName(dosName);
  std::string dir = path.starts_with('/') ? "/" : "";
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == "." || component == "..") {
      if (!component.empty()) dir = JoinPath(dir, component);
      continue;
    }
    const std::string here = JoinPath(dir, component);
    if (!PathExists(here)) return;
    for (const std::string& twin : CaseTwinsOf(dir, component)) NoticeTwins(dir, component, twin, true);
    dir = here;
  }
}

std::string ResolveDosNameIn(const std::string& hostDirectory, const std::string& dosName) {
  return ResolveBelow(hostDirectory, dosName);
}

namespace {

// No open waits: a pipe, a terminal or a modem line are opened at once.
Status OpenWithFlags(const std::string& path, OpenMode mode, int extraFlags, File& file) {
  NativeFile::Set(file, -1);
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags;
  switch (mode) {
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::CreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::CreateExclusive: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  // Created exclusively first, so that a file made anew is known as such.
  bool created = mode == OpenMode::CreateExclusive;
  int fd = -1;
  if (mode == OpenMode::CreateTruncate) {
    fd = RetryOnInterrupt([&] { return sys.open(path.c_str(), (flags & ~O_TRUNC) | O_EXCL, 0666); });
    created = fd >= 0;
    if (fd < 0 && errno != EEXIST) return NameErrorOf(path, errno);
  }
  if (fd < 0) fd = RetryOnInterrupt([&] { return sys.open(path.c_str(), flags, 0666); });
  if (fd < 0) return NameErrorOf(path, errno);
  if (created) AdoptDirectoryOwner(fd, path);
  struct stat st;
  if (sys.fstat(fd, &st) != 0) {
    Status code = DosErrorOf(errno);
    sys.close(fd);
    return code;
  }
  if (S_ISDIR(st.st_mode)) {
    sys.close(fd);
    return DosErrorOf(EISDIR);
  }
  NativeFile::Set(file, fd);
  return 0;
}

}  // namespace

Status OpenFile(const std::string& dosName, OpenMode mode, File& file, Links links) {
  return OpenHostFile(ResolveDosName(dosName), mode, file, links);
}

// The name followed to its end is opened as it is: a link put in its place
// since is refused (ELOOP, 3).
Status OpenHostFile(const std::string& path, OpenMode mode, File& file, Links links) {
  NativeFile::Set(file, -1);
  std::string target;
  if (const Status code = FollowLinks(path, links, target); code != 0) return code;
  return OpenWithFlags(target, mode, O_NOFOLLOW, file);
}

Status OpenGuardedFile(const std::string& dosName, OpenMode mode, Links links, File& file) {
  return OpenFile(dosName, mode, file, links);
}

Status CloseFile(File& file) {
  if (!IsOpen(file)) return InvalidHandle;
  const int fd = Fd(file);
  NativeFile::Set(file, -1);
  // Linux releases the descriptor even when close reports EINTR.
  if (sys.close(fd) != 0 && errno != EINTR) return WriteErrorOf(errno);
  return 0;
}

Status FileSize(const File& file, std::uint64_t& size) {
  size = 0;
  struct stat st;
  if (sys.fstat(Fd(file), &st) != 0) return DosErrorOf(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

Status ReadAt(const File& file, std::uint64_t offset, void* buffer, std::size_t count) {
  std::size_t got = 0;
  Status code = ReadSome(file, offset, buffer, count, got);
  if (code != 0) return code;
  return got == count ? 0 : DiskReadError;
}

Status ReadSome(const File& file, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  if (!FitsOffset(offset, count)) return DiskReadError;
  char* data = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = RetryOnInterrupt(
        [&] { return sys.pread(Fd(file), data + got, count - got, static_cast<off_t>(offset + got)); });
    if (n < 0) return DosErrorOf(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

Status WriteAt(const File& file, std::uint64_t offset, const void* buffer, std::size_t count) {
  if (!FitsOffset(offset, count)) return DiskWriteError;
  const char* data = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = RetryOnInterrupt(
        [&] { return sys.pwrite(Fd(file), data + done, count - done, static_cast<off_t>(offset + done)); });
    if (n < 0) return WriteErrorOf(errno);
    if (n == 0) return DiskWriteError;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

Status AppendRecord(const File& file, const void* buffer, std::size_t count) {
  int flags = RetryOnInterrupt([&] { return sys.fcntl(Fd(file), F_GETFL, 0); });
  if (flags < 0) return DosErrorOf(errno);
  if (RetryOnInterrupt([&] { return sys.fcntl(Fd(file), F_SETFL, flags | O_APPEND); }) != 0) {
    return DosErrorOf(errno);
  }
  // One write: the kernel puts the whole record at the end of the moment.
  // A partial write is not continued, as the rest could land elsewhere.
  ssize_t n = RetryOnInterrupt([&] { return sys.write(Fd(file), buffer, count); });
  int writeErrno = errno;
  if (n > 0 && static_cast<std::size_t>(n) < count) DropTornRecord(Fd(file), static_cast<std::size_t>(n));
  int restored = RetryOnInterrupt([&] { return sys.fcntl(Fd(file), F_SETFL, flags); });
  int restoreErrno = errno;
  if (n < 0) return WriteErrorOf(writeErrno);
  if (static_cast<std::size_t>(n) != count) return DiskWriteError;
  if (restored != 0) return DosErrorOf(restoreErrno);
  return 0;
}

namespace backend {

Status JudgeLibraryName(const std::string& path, const std::string& told, std::string& why) {
  struct stat st;
  if (RetryOnInterrupt([&] { return sys.lstat(path.c_str(), &st); }) != 0) {
    if (errno == ENOENT) return 0;
    const Status code = NameErrorOf(path, errno);
    why = ReasonOf(code);
    return code;
  }
  if (S_ISREG(st.st_mode)) return 0;
  const std::string what = S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a regular file";
  why = told + what + ", so it is not written";
  Notice(path + what + ", so it is not written...");
  return AccessDenied;
}

// The directories on the way resolved too: a library told to follow no
// link meets none.
Status LibraryTarget(const std::string& hostPath, Links links, std::string& path, std::string& why) {
  std::string target;
  if (const Status code = FollowLinks(hostPath, links, target); code != 0) {
    why = code.systemError == 0 && code == AccessDenied ? "its symbolic link is not followed" : ReasonOf(code);
    return code;
  }
  const std::string dir = DirectoryOf(target);
  std::array<char, PATH_MAX> resolved{};
  if (sys.realpath(dir.empty() ? "." : dir.c_str(), resolved.data()) == nullptr) {
    const Status code = NameErrorOf(target, errno);
    why = ReasonOf(code);
    return code;
  }
  path = JoinPath(resolved.data(), BaseOf(target));
  return 0;
}

Status CreateLibraryFile(const std::string& path) {
  File created;
  const Status code = OpenWithFlags(path, OpenMode::CreateExclusive, O_NOFOLLOW, created);
  if (code == 0) static_cast<void>(CloseFile(created));
  return code;
}

}  // namespace backend

Status DeleteFile(const std::string& dosName) {
  const std::string path = ResolveDosName(dosName);
  if (RetryOnInterrupt([&] { return sys.unlink(path.c_str()); }) != 0) return NameErrorOf(path, errno);
  return 0;
}

Status FileAgeSeconds(const std::string& dosName, std::int64_t& seconds) {
  seconds = 0;
  const std::string path = ResolveDosName(dosName);
  struct stat st;
  if (RetryOnInterrupt([&] { return sys.stat(path.c_str(), &st); }) != 0) return NameErrorOf(path, errno);
  struct timespec now {};
  sys.clock_gettime(CLOCK_REALTIME, &now);
  seconds = static_cast<std::int64_t>(now.tv_sec) - static_cast<std::int64_t>(st.st_mtime);
  return 0;
}

bool IsExistingFile(const std::string& dosName) {
  const std::string path = ResolveDosName(dosName);
  struct stat st;
  if (RetryOnInterrupt([&] { return sys.stat(path.c_str(), &st); }) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

// Where a replacement goes: the file a name stands for in the end
// (symbolic links followed where the rule lets them be) and, when there is
// one, its status; the temporary file while it is written.
struct Replacement {
  std::string target;
  bool hadOld = false;
  struct stat old {};
  std::string temporary;
};

void DropReplacement::operator()(Replacement* replacement) const { delete replacement; }

namespace {

Status PlanReplacement(const std::string& path, Links links, Replacement& plan) {
  if (const Status code = FollowLinks(path, links, plan.target); code != 0) return code;
  // The end of the links, looked at as it is: a link put there since is
  // not followed (its file's status would go onto the new one).
  plan.hadOld = RetryOnInterrupt([&] { return sys.lstat(plan.target.c_str(), &plan.old); }) == 0;
  if (plan.hadOld && S_ISLNK(plan.old.st_mode)) return DosErrorOf(ELOOP);
  if (!plan.hadOld && errno != ENOENT) return DosErrorOf(errno);
  if (!plan.hadOld) {
    const Status code = NameErrorOf(plan.target, ENOENT);
    if (code != FileNotFound) return code;
  }
  return 0;
}

// The old file's permission bits, owner and group onto the new one; an
// owner or group the process may not give is left as it is.
Status KeepOldStatus(int fd, const Replacement& plan) {
  if (!plan.hadOld) {
    AdoptDirectoryOwner(fd, plan.target);
    return 0;
  }
  if (RetryOnInterrupt([&] { return sys.fchmod(fd, plan.old.st_mode & 07777); }) != 0) return DosErrorOf(errno);
  RetryOnInterrupt([&] { return sys.fchown(fd, plan.old.st_uid, plan.old.st_gid); });
  return 0;
}

// The directories a replacement was renamed in since they were last
// flushed: a rename is only lasting once its directory is.
std::array<std::string, 8> renamedIn;

void NoteRenamedIn(const std::string& dir) {
  for (std::string& slot : renamedIn) {
    if (slot == dir) return;
    if (slot.empty()) {
      slot = dir;
      return;
    }
  }
  FlushDirectory(dir);  // no room to wait for the others
}

// Flushes the new file and renames it over the target; on any failure the
// temporary file goes and the old file stays. The data reaches the disk
// before the name does, so a power cut leaves the old file or the new one,
// never an empty one.
Status FinishReplacement(File& file, const std::string& temporary, const Replacement& plan, Status code) {
  if (code == 0 && RetryOnInterrupt([&] { return sys.fsync(Fd(file)); }) != 0) code = WriteErrorOf(errno);
  if (code == 0) code = KeepOldStatus(Fd(file), plan);
  const Status closeCode = CloseFile(file);
  if (code == 0) code = closeCode;
  if (code == 0 && RetryOnInterrupt([&] { return sys.rename(temporary.c_str(), plan.target.c_str()); }) != 0)
    code = DosErrorOf(errno);
  if (code != 0) sys.unlink(temporary.c_str());
  if (code == 0) {
    const std::string dir = DirectoryOf(plan.target);
    NoteRenamedIn(dir.empty() ? "." : dir);  // an empty slot is a free one
  }
  return code;
}

// A leftover of this program's own: a regular file of the running user.
bool IsOwnLeftover(const std::string& path) {
  struct stat st;
  return RetryOnInterrupt([&] { return sys.lstat(path.c_str(), &st); }) == 0 && S_ISREG(st.st_mode) &&
         st.st_uid == sys.geteuid();
}

// "<pid>.<part>": the process that made a temporary file, when rest is of
// that form.
bool TemporaryOwner(const std::string& rest, long& pid) {
  const std::size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == rest.size()) return false;
  if (rest.find_first_not_of("0123456789") != dot) return false;
  if (rest.find_first_not_of("0123456789abcdef", dot + 1) != std::string::npos) return false;
  pid = std::stol(rest.substr(0, dot));
  return true;
}

// The temporary files "STEM<pid>.<part>.tmp" in dir that processes of this
// host that have ended left, and ".NAME.tmp" of earlier versions: the
// running user's own regular files only.
void RemoveLeftTemporaries(const std::string& dir, const std::string& stem, const std::string& olderName) {
  DIR* d = sys.opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> left;
  while (struct dirent* entry = sys.readdir(d)) {
    const std::string name = entry->d_name;
    if (name == olderName) {
      left.push_back(dir + name);
      continue;
    }
    if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 || !name.ends_with(".tmp")) continue;
    long pid = 0;
    if (TemporaryOwner(name.substr(stem.size(), name.size() - stem.size() - 4), pid) && !ProcessExists(pid))
      left.push_back(dir + name);
  }
  sys.closedir(d);
  for (const std::string& path : left)
    if (IsOwnLeftover(path)) sys.unlink(path.c_str());
}

// Sixteen hex digits no one can guess, so that no one can put a name in
// the way of a temporary file beforehand.
std::string RandomPart() {
  static std::uint64_t sequence = 0;
  std::uint64_t value = 0;
  if (RetryOnInterrupt([&] { return sys.getrandom(&value, sizeof value, 0); }) != sizeof value) {
    // No random source: the clock and a sequence, still tried exclusively.
    struct timespec now {};
    sys.clock_gettime(CLOCK_MONOTONIC, &now);
    value = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(now.tv_sec);
  }
  value ^= sequence++;
  std::string part(16, '0');
  for (char& c : part) {
    c = "0123456789abcdef"[value & 15];
    value >>= 4;
  }
  return part;
}

// A new file beside path, ".NAME.<host>.<pid>.<random>.tmp", created
// exclusively and never through a link: unpredictable, so another user
// cannot block or redirect it, and named so that a later run removes what a
// killed one left.
Status OpenUniqueTemporary(const std::string& path, std::string& temporary, File& file) {
  const std::string dir = DirectoryOf(path);
  // Appended piece by piece: GCC 12 takes the inlined copy of a sum that
  // starts with the literal for an overlapping one (a false -Wrestrict
  // warning, https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105329).
  std::string stem = ".";
  stem += BaseOf(path);
  std::string olderName = stem;
  olderName += ".tmp";
  stem += '.';
  stem += HostName();
  stem += '.';
  RemoveLeftTemporaries(dir, stem, olderName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = dir + stem + std::to_string(sys.getpid()) + "." + RandomPart() + ".tmp";
    const int fd = RetryOnInterrupt(
        [&] { return sys.open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
    if (fd >= 0) {
      NativeFile::Set(file, fd);
      return 0;
    }
    if (errno != EEXIST) return NameErrorOf(path, errno);
  }
  return FileExists;
}

}  // namespace

Status ReplaceFileContents(const std::string& dosName, const void* buffer, std::size_t count, Links links) {
  Replacement plan;
  if (const Status code = PlanReplacement(ResolveDosName(dosName), links, plan); code != 0) return code;
  // Renaming over a device or a pipe would replace it, not write to it.
  if (plan.hadOld && !S_ISREG(plan.old.st_mode)) return S_ISDIR(plan.old.st_mode) ? DosErrorOf(EISDIR) : AccessDenied;

  std::string temporary;
  File file;
  if (const Status code = OpenUniqueTemporary(plan.target, temporary, file); code != 0) return code;
  const Status code = FinishReplacement(file, temporary, plan, WriteAt(file, 0, buffer, count));
  FlushRenamedDirectories();
  return code;
}

Status CreateWithContents(const std::string& dosName, const void* buffer, std::size_t count) {
  File file;
  const Status code = CreateHeldWithContents(dosName, buffer, count, file);
  if (code == 0) return CloseFile(file);
  return code;
}

Status CreateHeldWithContents(const std::string& dosName, const void* buffer, std::size_t count, File& held) {
  NativeFile::Set(held, -1);
  const std::string path = ResolveDosName(dosName);
  std::string temporary;
  File file;
  if (const Status code = OpenUniqueTemporary(path, temporary, file); code != 0) return code;
  AdoptDirectoryOwner(Fd(file), path);
  // A full disk leaves the name empty, as a plain create would.
  static_cast<void>(WriteAt(file, 0, buffer, count));
  // Locked before the name appears: whoever finds the name finds it locked
  // (a file system without advisory locks: the name alone locks).
  RetryOnInterrupt([&] { return sys.flock(Fd(file), LOCK_EX | LOCK_NB); });
  Status code = 0;
  // The link makes the name whole or not at all, and only if it is free.
  if (RetryOnInterrupt([&] { return sys.link(temporary.c_str(), path.c_str()); }) != 0)
    code = errno == EEXIST ? FileExists : NameErrorOf(path, errno);
  sys.unlink(temporary.c_str());
  if (code != 0) {
    static_cast<void>(CloseFile(file));
    return code;
  }
  held = file;
  return 0;
}

// Here a name may go while its file is open: the name first, so that the
// file stays locked until no one can find it any more.
Status DeleteHeldFile(const std::string& dosName, File& held) {
  const Status deleted = DeleteFile(dosName);
  const Status closed = CloseFile(held);
  return deleted != 0 ? deleted : closed;
}

void FlushRenamedDirectories() {
  for (std::string& dir : renamedIn) {
    if (dir.empty()) continue;
    FlushDirectory(dir);
    dir.clear();
  }
}

Status TryLockFile(const File& file, bool& locked) {
  locked = false;
  if (RetryOnInterrupt([&] { return sys.flock(Fd(file), LOCK_EX | LOCK_NB); }) == 0) {
    locked = true;
    return 0;
  }
  return errno == EWOULDBLOCK ? 0 : DosErrorOf(errno);
}

bool NamesFile(const std::string& dosName, const File& file) {
  const std::string path = ResolveDosName(dosName);
  struct stat named, open;
  return RetryOnInterrupt([&] { return sys.stat(path.c_str(), &named); }) == 0 && sys.fstat(Fd(file), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

Status SetFileSize(const File& file, std::uint64_t size) {
  if (!FitsOffset(size, 0)) return DiskWriteError;
  if (RetryOnInterrupt([&] { return sys.ftruncate(Fd(file), static_cast<off_t>(size)); }) != 0)
    return WriteErrorOf(errno);
  return 0;
}

namespace {

// The temporary files of the replacements being written, so that an end of
// the program before they are finished (a failed game file) removes them,
// however many there are.
std::vector<std::string> unfinished;

void NoteUnfinished(const std::string& temporary) { unfinished.push_back(temporary); }

void NoteFinished(const std::string& temporary) { std::erase(unfinished, temporary); }

// A name that is no regular file, written as it is and never waiting on
// it: a pipe that nobody reads, or a socket, cannot be written; a block
// device is refused (a bulletin written over a disk would destroy it).
Status OpenNonRegular(const Replacement& plan, TextOut& out) {
  if (S_ISDIR(plan.old.st_mode)) return DosErrorOf(EISDIR);
  if (S_ISBLK(plan.old.st_mode)) return AccessDenied;
  const int fd = RetryOnInterrupt(
      [&] { return sys.open(plan.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666); });
  if (fd < 0 && errno == ENXIO) {
    out.error = DriveNotReady;  // reported when it is closed, as a write that failed
    return 0;
  }
  if (fd < 0) return NameErrorOf(plan.target, errno);
  NativeFile::Set(out.file, fd);
  return 0;
}

// The file itself, emptied: where it cannot be replaced whole.
Status OpenInPlace(const Replacement& plan, TextOut& out) {
  const int fd = RetryOnInterrupt([&] {
    return sys.open(plan.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    0666);
  });
  if (fd < 0) return NameErrorOf(plan.target, errno);
  struct stat st;
  if (sys.fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    sys.close(fd);
    return DosErrorOf(EISDIR);
  }
  if (!plan.hadOld) AdoptDirectoryOwner(fd, plan.target);
  NativeFile::Set(out.file, fd);
  return 0;
}

// A replacement under a temporary name beside the file; where none can be
// made there but the file itself may be written, the file in place.
Status OpenReplacement(const Replacement& plan, TextOut& out) {
  // A file that may not be written stays as it is, as an open of it would.
  if (plan.hadOld &&
      RetryOnInterrupt([&] { return sys.faccessat(AT_FDCWD, plan.target.c_str(), W_OK, AT_EACCESS); }) != 0)
    return DosErrorOf(errno);
  std::unique_ptr<Replacement, DropReplacement> replacing(new Replacement(plan));
  const Status code = OpenUniqueTemporary(plan.target, replacing->temporary, out.file);
  if (code == AccessDenied && plan.hadOld) {
    backend::Notice(plan.target +
                    " is written in place: its directory may not be written, so it is not replaced whole...");
    return OpenInPlace(plan, out);
  }
  if (code != 0) return code;
  NoteUnfinished(replacing->temporary);
  out.replacing = std::move(replacing);
  return 0;
}

}  // namespace

void RemoveUnfinishedReplacements() {
  for (const std::string& temporary : unfinished) sys.unlink(temporary.c_str());
  unfinished.clear();
}

Status backend::OpenTextOut(const std::string& dosName, TextOut& out, TextOutMode mode, Links links) {
  Replacement plan;
  if (const Status code = PlanReplacement(ResolveDosName(dosName), links, plan); code != 0) return code;
  if (plan.hadOld && !S_ISREG(plan.old.st_mode)) return OpenNonRegular(plan, out);
  if (mode == TextOutMode::ReplaceWhole) return OpenReplacement(plan, out);
  return OpenInPlace(plan, out);
}

Status backend::WriteWhole(const File& file, const char* data, std::size_t count) {
  return WriteAll(Fd(file), data, count);
}

void backend::StartWriteBack(const File& file) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Only a hint: a failure here shows again at the flush that waits.
  static_cast<void>(sys.sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE));
#else
  static_cast<void>(file);
#endif
}

namespace {

// What the flush, close and rename of a replacement met, found in a thread
// of its own: only the system's calls there, their errors mapped after.
struct FinishErrnos {
  int flushErrno = 0, closeErrno = 0, renameErrno = 0;
};

FinishErrnos FlushCloseAndRename(int fd, const Replacement& plan) {
  FinishErrnos l;
  if (RetryOnInterrupt([&] { return sys.fsync(fd); }) != 0) l.flushErrno = errno;
  if (sys.close(fd) != 0 && errno != EINTR) l.closeErrno = errno;
  if (l.flushErrno == 0 && l.closeErrno == 0 &&
      RetryOnInterrupt([&] { return sys.rename(plan.temporary.c_str(), plan.target.c_str()); }) != 0)
    l.renameErrno = errno;
  return l;
}

// The end of FinishReplacement after FlushCloseAndRename: the status of
// what it met, the temporary file removed on a failure, the directory
// noted on success.
Status CompleteReplacement(const FinishErrnos& l, const Replacement& plan) {
  Status code = l.flushErrno != 0 ? WriteErrorOf(l.flushErrno) : l.closeErrno != 0 ? WriteErrorOf(l.closeErrno) : 0;
  if (code == 0 && l.renameErrno != 0) code = DosErrorOf(l.renameErrno);
  if (code != 0) {
    sys.unlink(plan.temporary.c_str());
    return code;
  }
  const std::string dir = DirectoryOf(plan.target);
  NoteRenamedIn(dir.empty() ? "." : dir);
  return 0;
}

}  // namespace

void backend::FinishTextOutReplacementsTogether(std::span<TextOut* const> outs, std::span<Status> closed) {
  // The old file's status goes onto each new one first, so that the thread
  // of each only flushes, closes and renames.
  std::vector<std::unique_ptr<Replacement, DropReplacement>> plans(outs.size());
  std::vector<int> fds(outs.size(), -1);
  std::vector<FinishErrnos> met(outs.size());
  std::vector<std::thread> threads;
  threads.reserve(outs.size());
  for (std::size_t k = 0; k < outs.size(); ++k) {
    TextOut& out = *outs[k];
    if (out.error != 0 || (out.error = KeepOldStatus(Fd(out.file), *out.replacing)) != 0) {
      closed[k] = FinishTextOutReplacement(out);
      continue;
    }
    plans[k] = std::move(out.replacing);
    fds[k] = Fd(out.file);
    NativeFile::Set(out.file, -1);
    try {
      threads.emplace_back([&met, &plans, &fds, k] { met[k] = FlushCloseAndRename(fds[k], *plans[k]); });
    } catch (const std::system_error&) {
      met[k] = FlushCloseAndRename(fds[k], *plans[k]);  // no thread to be had: here, then
    }
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t k = 0; k < outs.size(); ++k) {
    if (!plans[k]) continue;
    closed[k] = CompleteReplacement(met[k], *plans[k]);
    NoteFinished(plans[k]->temporary);
  }
}

Status backend::FinishTextOutReplacement(TextOut& out) {
  const std::unique_ptr<Replacement, DropReplacement> replacing = std::move(out.replacing);
  const Status code = FinishReplacement(out.file, replacing->temporary, *replacing, out.error);
  NoteFinished(replacing->temporary);
  return code;
}

bool backend::IsDevice(const File& file) {
  struct stat st;
  return sys.fstat(Fd(file), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

}  // namespace platform
