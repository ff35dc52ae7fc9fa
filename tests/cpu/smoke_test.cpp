/*
 * Steps through a move, an add and a jump, checking each one's cycle count and its result.
 */
#include <gtest/gtest.h>

#include "cpu_rig.h"

namespace tarvo::test {
namespace {

TEST(CpuSmoke, MovAddJump) {
  CpuRig rig({0xB8, 0x34, 0x12, 0x05, 0x01, 0x00, 0xEB, 0xFE});
  EXPECT_EQ(rig.Get(kCs), 0xF000u);
  EXPECT_EQ(rig.Step(), 1);
  EXPECT_EQ(rig.Get(kAx), 0x1234u);
  EXPECT_EQ(rig.Step(), 1);
  EXPECT_EQ(rig.Get(kAx), 0x1235u);
  EXPECT_EQ(rig.Step(), 4);
  // Displacement FE is -2, counted from the next instruction: 8 - 2 = 6, the jump itself.
  EXPECT_EQ(rig.Ip(), 6u);
}

}  // namespace
}  // namespace tarvo::test
