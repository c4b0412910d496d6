#include "console/end.h"

#include <array>

#include "console/input.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"

namespace {

std::array<void (*)(), 4> endSteps{};

}  // namespace

void AtProgramEnd(void (*step)()) {
  for (auto& slot : endSteps) {
    if (slot == step) return;
    if (slot == nullptr) {
      slot = step;
      return;
    }
  }
}

void EndProgram(int code) {
  // A second call, also one from inside the shutdown, only exits.
  static bool shutDown = false;
  if (!shutDown) {
    shutDown = true;
    // Before the lock goes: the next run may start writing its own at once.
    platform::RemoveUnfinishedReplacements();
    for (auto step : endSteps)
      if (step != nullptr) step();
    InputShutDown();
    platform::ScreenShutDown();
  }
  platform::ProcessExit(code);
}
