#include "run/lock.h"

#include <gtest/gtest.h>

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
