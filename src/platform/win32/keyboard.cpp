// Keys from the console, read as key events: the PC keyboard's own codes.
#include "platform/keyboard.h"

#include "platform/screen.h"
#include "platform/win32/internal.h"

namespace platform {

namespace {

struct ConsoleState {
  bool raw = false;
  DWORD saved = 0;
};
ConsoleState console;

HANDLE Input() { return ::GetStdHandle(STD_INPUT_HANDLE); }

// A key press that gives a key (not a shift key on its own).
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
  return key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL && key != VK_NUMLOCK &&
         key != VK_SCROLL;
}

// Drops the events ahead of the next key press; true when one waits.
bool NextKeyWaits() {
  for (;;) {
    DWORD count = 0;
    INPUT_RECORD record{};
    if (!::PeekConsoleInputW(Input(), &record, 1, &count) || count == 0) return false;
    if (IsKeyPress(record)) return true;
    ::ReadConsoleInputW(Input(), &record, 1, &count);
  }
}

}  // namespace

bool KeyboardIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(Input(), &mode) != 0;
}

// No line editing and no echo; Ctrl-C stays a signal (the break handling
// ignores it on its own).
void KeyboardRawMode(bool on) {
  if (on) {
    if (console.raw || !::GetConsoleMode(Input(), &console.saved)) return;
    const DWORD raw =
        (console.saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    console.raw = ::SetConsoleMode(Input(), raw) != 0;
  } else {
    if (!console.raw) return;
    ::SetConsoleMode(Input(), console.saved);
    console.raw = false;
  }
}

bool KeyboardHasKey() {
  ScreenFlush();
  // Without a console nobody can press a key; a waiting batch job goes on.
  if (!KeyboardIsTerminal()) return true;
  return NextKeyWaits();
}

void KeyboardReadKey(std::uint8_t& ascii, std::uint8_t& scan) {
  ScreenFlush();
  ascii = 13;
  scan = 0;
  if (!KeyboardIsTerminal()) return;
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::ReadConsoleInputA(Input(), &record, 1, &count) || count == 0) return;  // input gone: Enter
    if (!IsKeyPress(record)) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const auto character = static_cast<std::uint8_t>(key.uChar.AsciiChar);
    if (character != 0) {
      ascii = character;
      return;
    }
    // Extended keys: ascii 0 and the scan code the PC keyboard gives.
    ascii = 0;
    switch (key.wVirtualKeyCode) {
      case VK_UP: scan = 72; return;
      case VK_DOWN: scan = 80; return;
      case VK_RIGHT: scan = 77; return;
      case VK_LEFT: scan = 75; return;
      case VK_F1: scan = 59; return;
      default: scan = static_cast<std::uint8_t>(key.wVirtualScanCode); return;
    }
  }
}

void SleepMilliseconds(int ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

}  // namespace platform
