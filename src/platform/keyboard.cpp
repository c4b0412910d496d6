// What key reading needs the same on every backend: the idle wait and the
// mouse driver of a machine without one.
#include "platform/keyboard.h"

namespace platform {

void IdleWait() { SleepMilliseconds(20); }

namespace {
bool NoMouseReset() { return false; }
// The rest position (column 40, row 13) and no button: no event.
void NoMouseState(int& buttons, int& x, int& y) {
  buttons = 0;
  x = 40 * 8 - 5;
  y = 13 * 8 - 5;
}
void NoMouseSetPosition(int, int) {}
void NoMouseSetRatio(int, int) {}
}  // namespace

MouseDriver mouse = {NoMouseReset, NoMouseState, NoMouseSetPosition, NoMouseSetRatio};

}  // namespace platform
