#include "console/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "util/text.h"

using namespace console;

namespace {

// A mouse that replays a script of readings; after the script it stays
// where it was last put, with no button down.
struct MouseReadingScript {
  int buttons, x, y;
};
struct ScriptedMouse {
  bool answers = true;
  std::deque<MouseReadingScript> script;
  MouseReadingScript current{0, 40 * 8 - 5, 13 * 8 - 5};
  std::vector<std::pair<int, int>> placed;
  std::vector<std::pair<int, int>> ratios;
} scripted;

bool ScriptReset() { return scripted.answers; }
void ScriptRead(int& buttons, int& x, int& y) {
  if (!scripted.script.empty()) {
    scripted.current = scripted.script.front();
    scripted.script.pop_front();
  }
  buttons = scripted.current.buttons;
  x = scripted.current.x;
  y = scripted.current.y;
}
void ScriptSetPosition(int x, int y) {
  scripted.placed.emplace_back(x, y);
  scripted.current = {0, x, y};
}
void ScriptSetRatio(int h, int v) { scripted.ratios.emplace_back(h, v); }

MouseReadingScript AtCell(int column, int row, int buttons = 0) { return {buttons, column * 8 - 5, row * 8 - 5}; }

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No one types in a test: without a terminal a key is always waiting
    // and reads as Enter.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  }
  void SetUp() override {
    saved = platform::mouse;
    scripted = ScriptedMouse{};
    platform::mouse = {ScriptReset, ScriptRead, ScriptSetPosition, ScriptSetRatio};
  }
  void TearDown() override {
    InputShutDown();
    platform::mouse = saved;
    util::ResetCountryCaseTable();
  }
  platform::CountryInfo StartUp(const InputSwitches& switches = {}) { return InputStartUp(switches); }
  platform::MouseDriver saved;
};

TEST_F(InputTest, SwitchesAreTaken) {
  StartUp();
  EXPECT_TRUE(Input.idleAllowed);
  EXPECT_TRUE(Input.enhancedKeyboard);
  StartUp({.idleAllowed = false, .enhancedKeyboard = false});
  EXPECT_FALSE(Input.idleAllowed);
  EXPECT_FALSE(Input.enhancedKeyboard);
  StartUp({.idleAllowed = false, .enhancedKeyboard = true});
  EXPECT_FALSE(Input.idleAllowed);
  EXPECT_TRUE(Input.enhancedKeyboard);
}

TEST_F(InputTest, MouseIsSetUpAtRest) {
  StartUp();
  EXPECT_TRUE(Input.mousePresent);
  ASSERT_EQ(scripted.ratios.size(), 1u);
  EXPECT_EQ(scripted.ratios[0], std::make_pair(100, 100));
  ASSERT_EQ(scripted.placed.size(), 1u);
  EXPECT_EQ(scripted.placed[0], std::make_pair(315, 99));

  scripted = ScriptedMouse{};
  scripted.answers = false;
  StartUp();
  EXPECT_FALSE(Input.mousePresent);
  EXPECT_TRUE(scripted.placed.empty());
  EXPECT_TRUE(scripted.ratios.empty());
}

TEST_F(InputTest, CaseTableFollowsTheCountry) {
  util::CountryCaseTable[130] = 130;
  const platform::CountryInfo country = StartUp();
  for (std::size_t code = 128; code < 256; ++code) {
    const int expected = country.hasCaseMap ? country.caseMap[code - 128] : (code == 130 ? 144 : -1);
    if (expected >= 0) {
      EXPECT_EQ(util::CountryCaseTable[code], expected) << code;
    }
  }
}

TEST_F(InputTest, KeyWaitingSeesAMovedOrPressedMouse) {
  StartUp({.idleAllowed = false});
  scripted.script = {AtCell(41, 13), AtCell(40, 13, 1), AtCell(40, 13)};
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  // At rest only the keyboard counts, which without a terminal always has Enter.
  EXPECT_EQ(KeyWaiting(), platform::KeyboardHasKey());
}

TEST_F(InputTest, ButtonsGiveTheirKeys) {
  struct Case {
    std::vector<int> buttons;  // the readings while the button is handled
    MouseKey key;
  };
  const Case cases[] = {
      {{1, 1, 1, 0}, MouseLeftButton},   {{2, 2, 2, 2, 0}, MouseRightButton},  {{3, 3, 3, 0}, MouseOtherButtons},
      {{4, 4, 4, 0}, MouseOtherButtons}, {{1, 1, 3, 3, 0}, MouseOtherButtons},  // the second button 50 ms later
      {{1, 1, 0}, MouseLeftButton},                                             // released before the second look
  };
  for (const Case& c : cases) {
    StartUp({.idleAllowed = false});
    scripted.placed.clear();
    for (int b : c.buttons) scripted.script.push_back(AtCell(40, 13, b));
    EXPECT_EQ(WaitKey(), c.key.code);
    EXPECT_EQ(Input.extendedKey, c.key.extended);
    EXPECT_EQ(Input.lastMouseKey, c.key.code);
    EXPECT_TRUE(scripted.script.empty()) << "waits for the release";
    ASSERT_EQ(scripted.placed.size(), 1u);
    EXPECT_EQ(scripted.placed[0], std::make_pair(315, 99));
  }
}

TEST_F(InputTest, MovesAndTheirDirectionPreference) {
  StartUp({.idleAllowed = false});
  const auto moveTo = [](int column, int row) {
    scripted.script = {AtCell(column, row), AtCell(column, row)};
    const std::uint8_t key = WaitKey();
    EXPECT_TRUE(Input.extendedKey);
    EXPECT_EQ(Input.lastMouseKey, key);
    EXPECT_EQ(scripted.current.x, 315) << "put back to rest";
    EXPECT_EQ(scripted.current.y, 99);
    return key;
  };
  // Up right: vertical first at start and after a vertical move.
  EXPECT_EQ(moveTo(45, 10), MouseUp.code);
  EXPECT_EQ(moveTo(45, 10), MouseUp.code);
  EXPECT_EQ(moveTo(41, 13), MouseRight.code);
  // After a move right the horizontal direction comes first.
  EXPECT_EQ(moveTo(45, 10), MouseRight.code);
  EXPECT_EQ(moveTo(35, 20), MouseLeft.code);
  EXPECT_EQ(moveTo(40, 20), MouseDown.code);
  EXPECT_EQ(moveTo(35, 20), MouseDown.code);
  EXPECT_EQ(moveTo(40, 1), MouseUp.code);
  // The cells are counted from the pixel's nearest cell boundary.
  scripted.script = {{0, 40 * 8 - 1, 99}, {0, 40 * 8 - 1, 99}};
  EXPECT_EQ(WaitKey(), MouseRight.code);
}

TEST_F(InputTest, RestPositionGivesNoMouseKey) {
  StartUp({.idleAllowed = false});
  scripted.placed.clear();
  scripted.script = {AtCell(40, 13), AtCell(40, 13), AtCell(40, 13)};
  // Only the keyboard's key comes back.
  EXPECT_EQ(WaitKey(), 13);
  EXPECT_FALSE(Input.extendedKey);
  EXPECT_EQ(Input.lastMouseKey, 0);
  EXPECT_TRUE(scripted.placed.empty());
}

TEST_F(InputTest, WithoutMouseTheKeyboardIsRead) {
  scripted.answers = false;
  StartUp();
  scripted.script = {AtCell(50, 13, 1)};
  EXPECT_EQ(WaitKey(), 13);
  EXPECT_FALSE(Input.extendedKey);
  EXPECT_EQ(scripted.script.size(), 1u) << "the mouse is not read";
}

}  // namespace
