#include "console/end.h"

#include "console/input.h"
#include "platform/screen.h"
#include "platform/system.h"

void EndProgram(int code) {
  // A second call, also one from inside the shutdown, only exits.
  static bool shutDown = false;
  if (!shutDown) {
    shutDown = true;
    InputShutDown();
    platform::ScreenShutDown();
  }
  platform::ProcessExit(code);
}
