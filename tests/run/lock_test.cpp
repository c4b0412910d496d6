#include "run/lock.h"

#include <gtest/gtest.h>

using namespace run;

namespace {

TEST(LockLine, OnlyTheFormThisProgramWritesNamesAProcess) {
  EXPECT_EQ(LockLine("bbs.example", 4321), "bbs.example 4321\r\n");
  std::string host;
  long pid = 0;
  ASSERT_TRUE(ParseLockLine(LockLine("node-2", 987654321), host, pid));
  EXPECT_EQ(host, "node-2");
  EXPECT_EQ(pid, 987654321);
  for (const char* other : {"", "\r\n", "node 12", "node 12\n", " 12\r\n", "node \r\n", "node 12x\r\n", "node -12\r\n",
                            "node 1234567890\r\n", "no de 12\r\n", "node 12\r\nnode 13\r\n", "node\t12\r\n"})
    EXPECT_FALSE(ParseLockLine(other, host, pid)) << other;
}

}  // namespace

namespace {

TEST(LockLine, NamesTheBootOfTheMachineToo) {
  const std::string boot = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
  EXPECT_EQ(LockLine("bbs.example", 4321, boot), "bbs.example 4321 " + boot + "\r\n");
  std::string host, bootId;
  long pid = 0;
  ASSERT_TRUE(ParseLockLine(LockLine("node-2", 77, boot), host, pid, bootId));
  EXPECT_EQ(host, "node-2");
  EXPECT_EQ(pid, 77);
  EXPECT_EQ(bootId, boot);
  // The older form has none; the parse of the older form alone takes no boot.
  ASSERT_TRUE(ParseLockLine(LockLine("node-2", 77), host, pid, bootId));
  EXPECT_EQ(bootId, "");
  EXPECT_FALSE(ParseLockLine(LockLine("node-2", 77, boot), host, pid));
  for (const std::string& other :
       {"node 12 " + boot + "\n", "node 12 " + boot.substr(1) + "\r\n", "node 12 " + boot + " x\r\n",
        "node " + boot + "\r\n", std::string("node 12 0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9\r\n")})
    EXPECT_FALSE(ParseLockLine(other, host, pid, bootId)) << other;
}

}  // namespace
