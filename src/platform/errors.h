// DOS error codes: the numbers every file operation of the program returns
// (0 = success) and every failure report shows. The backend maps the
// system's own errors onto them.
#pragma once

namespace platform::dos {

constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int InvalidAccessCode = 12;
// An exclusive create of a name that is already there (the lock file is
// taken). Other modes never meet it.
constexpr int FileExists = 80;
constexpr int DiskReadError = 100;
constexpr int DiskWriteError = 101;
constexpr int FileNotOpen = 103;
constexpr int WriteProtected = 150;
constexpr int DriveNotReady = 152;
constexpr int SeekError = 156;
constexpr int HardwareFailure = 162;

}  // namespace platform::dos
