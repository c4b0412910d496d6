#include "platform/posix/syscalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr SysCalls RealSysCalls() {
  SysCalls s{};
  s.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
  s.close = [](int fd) { return ::close(fd); };
  s.read = [](int fd, void* buf, size_t count) { return ::read(fd, buf, count); };
  s.write = [](int fd, const void* buf, size_t count) { return ::write(fd, buf, count); };
  s.pread = [](int fd, void* buf, size_t count, off_t offset) { return ::pread(fd, buf, count, offset); };
  s.lseek = [](int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); };
  s.fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); };
  s.stat = [](const char* path, struct stat* st) { return ::stat(path, st); };
  s.unlink = [](const char* path) { return ::unlink(path); };
  s.rename = [](const char* from, const char* to) { return ::rename(from, to); };
  s.fsync = [](int fd) { return ::fsync(fd); };
#ifdef SYNC_FILE_RANGE_WRITE
  s.sync_file_range = [](int fd, off_t offset, off_t count, unsigned flags) {
    return ::sync_file_range(fd, offset, count, flags);
  };
#else
  s.sync_file_range = [](int, off_t, off_t, unsigned) { return 0; };
#endif
  s.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
  s.opendir = [](const char* path) { return ::opendir(path); };
  s.readdir = [](DIR* dir) { return ::readdir(dir); };
  s.closedir = [](DIR* dir) { return ::closedir(dir); };
  s.pwrite = [](int fd, const void* buf, size_t count, off_t offset) { return ::pwrite(fd, buf, count, offset); };
  s.fcntl = [](int fd, int cmd, int arg) { return ::fcntl(fd, cmd, arg); };
  s.poll = [](struct pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); };
  s.ftruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
  s.fchown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
  s.flock = [](int fd, int operation) { return ::flock(fd, operation); };
  s.link = [](const char* from, const char* to) { return ::link(from, to); };
  s.geteuid = [] { return ::geteuid(); };
  s.lstat = [](const char* path, struct stat* st) { return ::lstat(path, st); };
  s.readlink = [](const char* path, char* buf, size_t size) { return ::readlink(path, buf, size); };
  s.openat = [](int dirFd, const char* path, int flags, mode_t mode) { return ::openat(dirFd, path, flags, mode); };
  s.fstatat = [](int dirFd, const char* path, struct stat* st, int flags) { return ::fstatat(dirFd, path, st, flags); };
  s.readlinkat = [](int dirFd, const char* path, char* buf, size_t size) {
    return ::readlinkat(dirFd, path, buf, size);
  };
  s.realpath = [](const char* path, char* resolved) { return ::realpath(path, resolved); };
  s.faccessat = [](int dirFd, const char* path, int mode, int flags) { return ::faccessat(dirFd, path, mode, flags); };
  s.getrandom = [](void* buf, size_t count, unsigned flags) { return ::getrandom(buf, count, flags); };
  s.gethostname = [](char* name, size_t size) { return ::gethostname(name, size); };
  s.getpid = [] { return ::getpid(); };
  s.getcwd = [](char* buf, size_t size) { return ::getcwd(buf, size); };
  s.kill = [](pid_t pid, int signal) { return ::kill(pid, signal); };
  s.getpwuid_r = [](uid_t uid, struct passwd* entry, char* room, size_t size, struct passwd** found) {
    return ::getpwuid_r(uid, entry, room, size, found);
  };
  s.clock_gettime = [](clockid_t clock, struct timespec* now) { return ::clock_gettime(clock, now); };
  s.nanosleep = [](const struct timespec* wait, struct timespec* rest) { return ::nanosleep(wait, rest); };
  s.isatty = [](int fd) { return ::isatty(fd); };
  s.tcgetattr = [](int fd, struct termios* state) { return ::tcgetattr(fd, state); };
  s.tcsetattr = [](int fd, int when, const struct termios* state) { return ::tcsetattr(fd, when, state); };
  s.winsize = [](int fd, struct winsize* size) { return ::ioctl(fd, TIOCGWINSZ, size); };
  s.sigaction = [](int signal, const struct sigaction* action, struct sigaction* old) {
    return ::sigaction(signal, action, old);
  };
  return s;
}

}  // namespace

// Constant-initialised, so it is usable from any static initialiser.
constinit SysCalls sys = RealSysCalls();

void ResetSysCalls() { sys = RealSysCalls(); }

}  // namespace platform
