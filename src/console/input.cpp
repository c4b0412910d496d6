#include "console/input.h"

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "util/text.h"

namespace console {

InputState Input;

namespace {

constexpr int RestColumn = 40;
constexpr int RestRow = 13;

struct MouseReading {
  int buttons = 0;
  int column = RestColumn;
  int row = RestRow;
};

// Pixels to text cells as the PC driver counts them.
MouseReading ReadMouse() {
  int buttons = 0, x = 0, y = 0;
  if (platform::mouse.readState) platform::mouse.readState(buttons, x, y);
  MouseReading reading;
  reading.buttons = buttons;
  reading.column = static_cast<int>((static_cast<long long>(x) + 4) / 8 + 1);
  reading.row = static_cast<int>((static_cast<long long>(y) + 4) / 8 + 1);
  return reading;
}

void PlaceMouse(int column, int row) {
  if (platform::mouse.setPosition) platform::mouse.setPosition(column * 8 - 5, row * 8 - 5);
}

bool AtRest(const MouseReading& reading) {
  return reading.buttons == 0 && reading.column == RestColumn && reading.row == RestRow;
}

bool KeyboardWaiting() {
  const bool waiting = platform::KeyboardHasKey();
  if (!waiting && Input.idleAllowed) platform::IdleWait();
  return waiting;
}

MouseKey ButtonKey(int buttons) {
  if (buttons == 1) return MouseLeftButton;
  if (buttons == 2) return MouseRightButton;
  return MouseOtherButtons;
}

bool HorizontalKey(const MouseReading& reading, MouseKey& key) {
  if (reading.column == RestColumn) return false;
  key = reading.column > RestColumn ? MouseRight : MouseLeft;
  return true;
}

bool VerticalKey(const MouseReading& reading, MouseKey& key) {
  if (reading.row == RestRow) return false;
  key = reading.row > RestRow ? MouseDown : MouseUp;
  return true;
}

// A sideways move goes on sideways: after a horizontal key the diagonal
// counts as horizontal.
bool MoveKey(const MouseReading& reading, MouseKey& key) {
  if (Input.lastMouseKey == MouseLeft.code || Input.lastMouseKey == MouseRight.code)
    return HorizontalKey(reading, key) || VerticalKey(reading, key);
  return VerticalKey(reading, key) || HorizontalKey(reading, key);
}

// One look at the mouse; a pressed button is read again after 50 ms so
// that two buttons pressed a moment apart count as both.
bool MouseEvent(MouseKey& key) {
  const MouseReading first = ReadMouse();
  if (first.buttons != 0) {
    platform::SleepMilliseconds(50);
    const MouseReading again = ReadMouse();
    key = ButtonKey(again.buttons != 0 ? again.buttons : first.buttons);
    while (ReadMouse().buttons != 0) {
    }
    return true;
  }
  return MoveKey(first, key);
}

}  // namespace

platform::CountryInfo InputStartUp(const InputSwitches& switches) {
  Input = InputState{};
  Input.idleAllowed = switches.idleAllowed;
  Input.enhancedKeyboard = switches.enhancedKeyboard;
  platform::IgnoreBreakSignals();

  Input.mousePresent = platform::mouse.reset && platform::mouse.reset();
  if (Input.mousePresent) {
    if (platform::mouse.setRatio) platform::mouse.setRatio(100, 100);
    PlaceMouse(RestColumn, RestRow);
  }

  const platform::CountryInfo country = platform::ReadCountryInfo();
  util::ResetCountryCaseTable();
  if (country.hasCaseMap)
    for (std::size_t code = 128; code < 256; ++code) util::CountryCaseTable[code] = country.caseMap[code - 128];
  return country;
}

bool KeyWaiting() {
  if (Input.mousePresent && !AtRest(ReadMouse())) return true;
  return KeyboardWaiting();
}

bool CanWaitForKey() { return platform::KeyboardIsTerminal() && platform::OutputIsTerminal(); }

std::uint8_t WaitKey() {
  platform::ScreenFlush();
  platform::KeyboardRawMode(true);
  while (!KeyWaiting()) {
  }
  Input.extendedKey = false;

  if (Input.mousePresent) {
    MouseKey key{};
    bool taken = false;
    bool keyWaiting = false;
    while (!taken && !keyWaiting) {
      taken = MouseEvent(key);
      keyWaiting = KeyboardWaiting();
    }
    if (taken) {
      PlaceMouse(RestColumn, RestRow);
      Input.extendedKey = key.extended;
      Input.lastMouseKey = key.code;
      platform::KeyboardRawMode(false);
      return key.code;
    }
  }

  std::uint8_t ascii = 0, scan = 0;
  platform::KeyboardReadKey(ascii, scan);
  platform::KeyboardRawMode(false);
  // The basic keyboard knows no 224 prefix; its extended keys come as 0.
  if (ascii == 0 || (Input.enhancedKeyboard && ascii == 224)) {
    Input.extendedKey = true;
    return static_cast<std::uint8_t>(scan | 128);
  }
  return ascii;
}

void InputShutDown() {
  platform::KeyboardRawMode(false);
  platform::RestoreBreakSignals();
}

}  // namespace console
