// The honest floor of a run: the least any program doing slvictor's job
// has to do. It reads every data file of the game once, in blocks of
// 128 KiB from page boundaries into one page-aligned buffer, and writes each
// bulletin named, at the size it has now, as slvictor replaces it: under a
// temporary name beside it, in whole 64 KiB writes, flushed to the disk,
// then renamed over the old file; the directories are flushed after the
// renames. A replacement that survives a power cut costs no less.
//
//   slv_floor GAME_DIR BULLETIN...
//
// Plain system calls and the C library only (not even the C++ library's
// start-up), so that what it costs is the kernel's work.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* DataFiles[] = {"SLCFIG.DAT", "SLUSER.DAT", "SLSHIP.DAT", "SLSMF.DAT",
                                     "SLPLAN.DAT", "SLCORP.DAT", "SLSECT.DAT", "SLOPENG.DAT"};
constexpr std::size_t ReadBlock = 128 * 1024;
constexpr std::size_t WriteBlock = 64 * 1024;

alignas(4096) char buffer[ReadBlock];

bool Fail(const char* what) {
  std::perror(what);
  return false;
}

bool ReadWhole(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(path);
  ssize_t n;
  while ((n = ::read(fd, buffer, ReadBlock)) > 0) {
  }
  ::close(fd);
  return n == 0 || Fail(path);
}

// ".NAME.tmp" beside the bulletin.
void TemporaryOf(const char* path, char* temporary, std::size_t room) {
  const char* slash = std::strrchr(path, '/');
  const int dir = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  std::snprintf(temporary, room, "%.*s.%s.tmp", dir, path, path + dir);
}

bool Replace(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return Fail(path);
  char temporary[4096];
  TemporaryOf(path, temporary, sizeof temporary);
  const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(temporary);
  for (off_t left = st.st_size; left > 0;) {
    const std::size_t count = left < static_cast<off_t>(WriteBlock) ? static_cast<std::size_t>(left) : WriteBlock;
    const ssize_t n = ::write(fd, buffer, count);
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary);
      return Fail(temporary);
    }
    left -= n;
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary, path) != 0) return Fail(path);
  return true;
}

// The directory of a bulletin, flushed once its renames are done.
bool FlushDirectoryOf(const char* path) {
  char dir[4096];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr)
    std::snprintf(dir, sizeof dir, ".");
  else
    std::snprintf(dir, sizeof dir, "%.*s", static_cast<int>(slash - path + 1), path);
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(dir);
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  return flushed || Fail(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: slv_floor GAME_DIR BULLETIN...\n");
    return 2;
  }
  for (const char* name : DataFiles) {
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s", argv[1], name);
    if (!ReadWhole(path)) return 1;
  }
  // Text, not zeros: the kernel copies every byte either way.
  std::memset(buffer, 'x', WriteBlock);
  for (int k = 2; k < argc; ++k)
    if (!Replace(argv[k])) return 1;
  // One flush per directory, as slvictor flushes each once after its renames.
  for (int k = 2; k < argc; ++k) {
    bool seen = false;
    for (int j = 2; j < k && !seen; ++j) {
      const char* a = std::strrchr(argv[j], '/');
      const char* b = std::strrchr(argv[k], '/');
      const std::size_t la = a == nullptr ? 0 : static_cast<std::size_t>(a - argv[j]);
      const std::size_t lb = b == nullptr ? 0 : static_cast<std::size_t>(b - argv[k]);
      seen = la == lb && std::strncmp(argv[j], argv[k], la) == 0;
    }
    if (!seen && !FlushDirectoryOf(argv[k])) return 1;
  }
  return 0;
}
