// Helpers shared by the Win32 backend's own sources.
#pragma once
// The system's headers without the graphics part (whose TextOut would
// shadow the program's) and without the macros that take the program's
// own names (DeleteFile): the backend names the wide calls itself.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define NOGDI
#include <windows.h>
#undef DeleteFile

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace platform {

// A File's handle.
struct NativeFile {
  static HANDLE Handle(const File& file) { return reinterpret_cast<HANDLE>(file.native); }
  static void Set(File& file, HANDLE handle) { file.native = reinterpret_cast<std::intptr_t>(handle); }
};

// Names are UTF-8 in the program and UTF-16 for the system's wide calls.
std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

// Maps a Win32 error onto the DOS code the program reports: most are the
// DOS codes themselves; ERROR_ALREADY_EXISTS is dos::FileExists, a full
// disk 101, a sharing or lock violation 5, anything unknown 162. The
// error goes with the code.
Status DosErrorOf(DWORD error);

// A time of the system as one count of 100-ns ticks.
std::uint64_t Ticks(const FILETIME& time);
// A process created at tick created can be the one that last wrote a file
// at tick written: it was created before, or less than 5 minutes later,
// which a file server's clock (the one a share's write times come from)
// may be behind by in a Windows domain; a FAT time is off by 2 seconds.
// Windows gives the number of an ended process to the next one at once,
// so the number alone names no writer. A live writer taken for gone would
// let two runs work at once: the doubt counts for the writer.
bool MayHaveWritten(std::uint64_t created, std::uint64_t written);
// ProcessMayHaveWritten for a file last written at tick written.
bool ProcessMayHaveWrittenAt(long pid, std::uint64_t written);

// The directory part of a path, with its last separator (or the drive's
// colon); "" for a bare name.
std::string DirectoryOf(const std::string& path);

// The name path stands for once the symbolic links and junctions of its
// last component are followed, link by link, each only where the rule of
// links lets it be (files.h: Links); a link refused gives 5 and a warning
// that names it and its owner. A reparse point of another kind (a file a
// cloud service keeps) is a file, no link.
Status FollowLinks(const std::string& path, Links links, std::string& target);
// A handle opened with FILE_FLAG_OPEN_REPARSE_POINT is a link (a name
// put in the place of the one followed since), not a file.
bool IsLink(HANDLE handle);
// Where a link's substitute name leads: an NT name ("\??\C:\...",
// "\??\UNC\server\...") in the long Win32 form, a relative one from
// the directory that holds the link.
std::string LinkTarget(const std::string& link, const std::string& substitute, bool relative);
// The rule: a link (of a known owner) belongs to the running user, to the
// owner the user's new files get, or to the directory's owner.
bool MayFollowLink(const std::string& linkOwner, const std::string& directoryOwner, const std::string& user,
                   const std::string& defaultOwner);

}  // namespace platform
