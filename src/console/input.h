// Key reading, idle time and break handling, and the country information.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system.h"

namespace console {

// The command line's switches for the key reading: /NOIDLE (no idle wait
// while a key is awaited) and /K (the basic keyboard, no 224 prefix).
struct InputSwitches {
  bool idleAllowed = true;
  bool enhancedKeyboard = true;
};
// The state of the one keyboard and mouse of the process: set by
// InputStartUp, changed only by the key reading below.
struct InputState {
  bool idleAllowed = true;
  bool enhancedKeyboard = true;
  bool mousePresent = false;
  std::uint8_t lastMouseKey = 0;
  bool extendedKey = false;
};
extern InputState Input;

// The key each mouse action gives.
struct MouseKey {
  std::uint8_t code;
  bool extended;
};
constexpr MouseKey MouseLeftButton{13, false};
constexpr MouseKey MouseRightButton{27, false};
constexpr MouseKey MouseOtherButtons{187, true};
constexpr MouseKey MouseUp{200, true};
constexpr MouseKey MouseDown{208, true};
constexpr MouseKey MouseLeft{203, true};
constexpr MouseKey MouseRight{205, true};

// Break signals ignored, the mouse set up at rest, the country case table
// filled; returns the country settings it was filled from.
platform::CountryInfo InputStartUp(const InputSwitches& switches);
bool KeyWaiting();
std::uint8_t WaitKey();
// True when someone can answer a pause: standard input and output are both
// terminals. Elsewhere (cron, a pipe, input from a file) a pause would only
// leave its prompt in the output.
bool CanWaitForKey();
void InputShutDown();

}  // namespace console
