// Keys from the terminal, and the mouse interface (there is no mouse on
// Linux; tests script one).
#pragma once
#include <cstdint>

namespace platform {

// True when standard input is a terminal; keys are then read in raw mode.
[[nodiscard]] bool KeyboardIsTerminal();
// Puts the terminal in raw mode for the duration of key reading, and back:
// no line editing, no echo, Enter read as 13; the signal keys stay on.
void KeyboardRawMode(bool on);
// Is a key byte waiting (never blocks). Both key calls flush the screen
// first. Without a terminal a key is always waiting and it is Enter (13),
// so a waiting batch job goes on.
[[nodiscard]] bool KeyboardHasKey();
// Next key as the PC keyboard gives it: ascii code and scan code
// (ascii 0 with the scan code for extended keys: cursor keys 72/80/77/75
// from ESC [ A..D or ESC O A..D, F1 59 from ESC O P or ESC [ 11 ~). A lone
// ESC, and any other escape sequence, is Escape (27); other bytes have
// scan code 0.
void KeyboardReadKey(std::uint8_t& ascii, std::uint8_t& scan);
// The idle call while waiting: a short sleep.
void IdleWait();
void SleepMilliseconds(int ms);

// The mouse driver interface, in pixels as the PC driver reports them.
struct MouseDriver {
  bool (*reset)();  // true when a mouse answers
  void (*readState)(int& buttons, int& x, int& y);
  void (*setPosition)(int x, int y);
  void (*setRatio)(int horizontal, int vertical);
};
extern MouseDriver mouse;  // default: no mouse

}  // namespace platform
