// Every system call the POSIX backend makes goes through this one table, so
// tests can replace an entry to inject a fault (a short read, a full disk,
// EMFILE, a host name that cannot be read) without root tricks, and the
// crash tests can end a run at any of them. Only the POSIX backend and its
// tests include this header.
#pragma once
#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

namespace platform {

struct SysCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buf, size_t count);
  ssize_t (*write)(int fd, const void* buf, size_t count);
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*unlink)(const char* path);
  int (*rename)(const char* from, const char* to);
  int (*fsync)(int fd);
  int (*sync_file_range)(int fd, off_t offset, off_t count, unsigned flags);  // Linux; elsewhere 0, doing nothing
  int (*fchmod)(int fd, mode_t mode);
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
  int (*fcntl)(int fd, int cmd, int arg);  // the int-argument commands only
  int (*poll)(struct pollfd* fds, nfds_t count, int timeoutMs);
  int (*ftruncate)(int fd, off_t length);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*flock)(int fd, int operation);
  int (*link)(const char* from, const char* to);
  uid_t (*geteuid)();
  int (*lstat)(const char* path, struct stat* st);
  ssize_t (*readlink)(const char* path, char* buf, size_t size);
  int (*openat)(int dirFd, const char* path, int flags, mode_t mode);
  int (*fstatat)(int dirFd, const char* path, struct stat* st, int flags);
  ssize_t (*readlinkat)(int dirFd, const char* path, char* buf, size_t size);
  char* (*realpath)(const char* path, char* resolved);  // resolved: PATH_MAX bytes
  int (*faccessat)(int dirFd, const char* path, int mode, int flags);
  ssize_t (*getrandom)(void* buf, size_t count, unsigned flags);
  int (*gethostname)(char* name, size_t size);
  pid_t (*getpid)();
  char* (*getcwd)(char* buf, size_t size);
  int (*kill)(pid_t pid, int signal);
  int (*getpwuid_r)(uid_t uid, struct passwd* entry, char* room, size_t size, struct passwd** found);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  int (*nanosleep)(const struct timespec* wait, struct timespec* rest);
  int (*isatty)(int fd);
  int (*tcgetattr)(int fd, struct termios* state);
  int (*tcsetattr)(int fd, int when, const struct termios* state);
  int (*winsize)(int fd, struct winsize* size);  // ioctl TIOCGWINSZ
  int (*sigaction)(int signal, const struct sigaction* action, struct sigaction* old);
};

// The live table. Tests overwrite entries and call ResetSysCalls() after.
extern SysCalls sys;
void ResetSysCalls();

}  // namespace platform
