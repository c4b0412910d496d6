// The end of the process, the same on every backend.
#include "platform/system.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/keyboard.h"

namespace platform {

namespace {

ExitHook exitHook = nullptr;

}  // namespace

void SetExitHook(ExitHook hook) { exitHook = hook; }

void ProcessExit(int code) {
  if (exitHook != nullptr) exitHook(code);
  // A bulletin left unfinished keeps its old contents, and no temporary file.
  RemoveUnfinishedReplacements();
  // A terminal or console left without echo would outlive the program.
  KeyboardRawMode(false);
  std::exit(code);
}

}  // namespace platform
