#include "console/end.h"

#include <algorithm>
#include <vector>

#include "console/input.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"

namespace console {

namespace {

std::vector<void (*)()> endSteps;

}  // namespace

void AtProgramEnd(void (*step)()) {
  if (std::find(endSteps.begin(), endSteps.end(), step) == endSteps.end()) endSteps.push_back(step);
}

void EndProgram(int code) {
  // A second call, also one from inside the shutdown, only exits.
  static bool shutDown = false;
  if (!shutDown) {
    shutDown = true;
    // Before the lock goes: the next run may start writing its own at once.
    platform::RemoveUnfinishedReplacements();
    for (auto step : endSteps) step();
    InputShutDown();
    platform::ScreenShutDown();
  }
  platform::ProcessExit(code);
}

}  // namespace console
