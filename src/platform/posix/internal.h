// Helpers shared by the POSIX backend's own sources.
#pragma once
#include <cerrno>
#include <string>

#include "platform/files.h"
#include "platform/system.h"

namespace platform {

// A File's descriptor.
struct NativeFile {
  static int Descriptor(const File& file) { return static_cast<int>(file.native); }
  static void Set(File& file, int fd) { file.native = fd; }
};
inline int DescriptorOf(const File& file) { return NativeFile::Descriptor(file); }

// Repeats a system call that a signal interrupted before it did anything.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

// Maps a host errno onto the nearest DOS error code: ENOENT 2, ENOTDIR and
// ENAMETOOLONG/ELOOP 3, EMFILE/ENFILE 4, EACCES/EPERM/EISDIR/EBUSY/ETXTBSY 5,
// EBADF 6, EINVAL 12, EEXIST dos::FileExists, EIO 100 (a write turns it into
// 101), ENOSPC/EDQUOT/EFBIG 101, ESPIPE 156, EROFS 150, ENXIO/ENODEV 152,
// anything else 162 ("Hardware failure."). The errno goes with the code.
Status DosErrorOf(int hostErrno);

// The date order and separators that a locale's date format (D_FMT), time
// format (T_FMT) and radix character give; the defaults where they give none.
CountryInfo CountryFromFormats(const char* dateFormat, const char* timeFormat, const char* radix);

}  // namespace platform
