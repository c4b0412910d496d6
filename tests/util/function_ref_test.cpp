#include "util/function_ref.h"

#include <gtest/gtest.h>

#include <vector>

using namespace util;

namespace {

int CallTwice(FunctionRef<int(int)> f) { return f(1) + f(2); }

// The callee reaches the caller's own state through the reference, and an
// empty reference tells that nothing was handed on.
TEST(FunctionRef, CallsTheCallersLambdaWithItsState) {
  std::vector<int> seen;
  auto record = [&](int v) {
    seen.push_back(v);
    return v * 10;
  };
  EXPECT_EQ(CallTwice(record), 30);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_FALSE(FunctionRef<void()>{});
  EXPECT_TRUE(FunctionRef<int(int)>{record});
}

}  // namespace
