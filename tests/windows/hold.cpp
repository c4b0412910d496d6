// A second Windows process for tools/windows-test, which holds what a
// node of a board holds while slvictor runs:
//   hold lock SECONDS       takes the run's lock as a run does and keeps it
//   hold open FILE SECONDS  keeps FILE open as a reader does that lets
//                           others read it but not delete or replace it
// and then ends; "ready" on standard output says it holds.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "run/lock.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
    long former = 0;
    if (run::TakeLock(former) != run::LockResult::Taken) return 3;
  } else if (argc == 4 && std::strcmp(argv[1], "open") == 0) {
    const std::string name = argv[2];
    const std::wstring wide(name.begin(), name.end());
    if (::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr) ==
        INVALID_HANDLE_VALUE)
      return 3;
  } else {
    std::fprintf(stderr, "usage: hold lock SECONDS | hold open FILE SECONDS\n");
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::atol(argv[argc - 1]) * 1000));
  return 0;
}
