#include "console/end.h"

#include <gtest/gtest.h>

#include "console/input.h"
#include "platform/screen.h"
#include "support/fake_exit.h"

using namespace console;

namespace {

TEST(EndProgram, ExitsWithTheCodeEveryTime) {
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  InputStartUp(InputSwitches{});
  for (int code : {3, 0, 99}) {
    try {
      EndProgram(code);
      FAIL() << "EndProgram returned";
    } catch (const ExitCalled& exit) {
      EXPECT_EQ(exit.code, code);
    }
  }
}

}  // namespace
