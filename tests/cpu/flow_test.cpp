// Jumps, calls and returns, software interrupts and the stack instructions.
#include <gtest/gtest.h>

#include <vector>

#include "cpu_rig.h"

namespace tarvo::test {
namespace {

TEST(CpuFlow, JlAndJgeHaveAZeroFlagTerm) {
  // ADD AL,80 with AL=80: 0 with ZF, OF set and SF clear. JL is not taken, JGE is.
  CpuRig rig({0x04, 0x80, 0x7C, 0x10, 0x7D, 0x20});
  rig.Set(kAx, 0x80);
  rig.Step();
  EXPECT_EQ(rig.Flags() & (kZF | kOF | kSF), kZF | kOF);
  EXPECT_EQ(rig.Step(), 1);
  EXPECT_EQ(rig.Ip(), 4u);
  EXPECT_EQ(rig.Step(), 3);
  EXPECT_EQ(rig.Ip(), 6u + 0x20);
}

TEST(CpuFlow, ConditionTable) {
  struct Case {
    std::uint8_t opcode;
    std::uint32_t flags;
    bool taken;
  } cases[] = {
      {0x7C, kSF, true},        {0x7C, kOF, true},
      {0x7C, kSF | kOF, false}, {0x7C, kSF | kZF, false},
      {0x7D, kSF | kZF, true},  {0x7D, kSF, false},
      {0x7E, kSF, true},        {0x7E, kZF | kSF | kOF, true},
      {0x7E, kSF | kOF, false}, {0x7F, kSF | kOF, true},
      {0x7F, kSF, false},       {0x7F, kZF, false},
      {0x76, kCF, true},        {0x76, kZF, true},
      {0x77, 0, true},          {0x77, kZF, false},
      {0x7A, kPF, true},        {0x7B, kPF, false},
  };
  for (const Case& c : cases) {
    CpuRig rig({c.opcode, 0xFE});  // backwards by 2: to itself
    rig.Set(kFlags, c.flags);
    rig.Step();
    EXPECT_EQ(rig.Ip(), c.taken ? 0u : 2u) << std::hex << int{c.opcode} << " " << c.flags;
  }
}

TEST(CpuFlow, Loops) {
  // LOOP counts CX down to zero; LOOPNE stops on ZF; JCXZ does not touch CX.
  CpuRig rig({0xE2, 0xFE, 0xE3, 0x02, 0x90, 0x90, 0xE0, 0xFE});
  rig.Set(kCx, 3);
  EXPECT_EQ(rig.Step(), 5);
  EXPECT_EQ(rig.Step(), 5);
  EXPECT_EQ(rig.Step(), 2);
  EXPECT_EQ(rig.Get(kCx), 0u);
  EXPECT_EQ(rig.Step(), 4);
  EXPECT_EQ(rig.Ip(), 6u);
  EXPECT_EQ(rig.Get(kCx), 0u);
  rig.Set(kCx, 5);
  rig.Set(kFlags, kZF);
  EXPECT_EQ(rig.Step(), 3);
  EXPECT_EQ(rig.Get(kCx), 4u);
  EXPECT_EQ(rig.Ip(), 8u);
}

TEST(CpuFlow, NearAndFarCallsAndReturns) {
  // 0: CALL +3; 3: NOP... 6: RET 4
  CpuRig rig({0xE8, 0x03, 0x00, 0x90, 0x90, 0x90, 0xC2, 0x04, 0x00});
  rig.Step();
  EXPECT_EQ(rig.Ip(), 6u);
  EXPECT_EQ(rig.Get(kSp), 0x1FFEu);
  EXPECT_EQ(rig.PeekWord(0x1FFE), 3u);
  rig.Step();
  EXPECT_EQ(rig.Ip(), 3u);
  EXPECT_EQ(rig.Get(kSp), 0x2004u);

  CpuRig far({0x9A, 0x34, 0x12, 0x00, 0x01});
  far.Step();
  EXPECT_EQ(far.Get(kCs), 0x0100u);
  EXPECT_EQ(far.Ip(), 0x1234u);
  EXPECT_EQ(far.PeekWord(0x1FFE), 0xF000u);
  EXPECT_EQ(far.PeekWord(0x1FFC), 5u);
  // RETF 2 back from RAM at 0100:1234.
  far.Poke(0x2234, 0xCA);
  far.PokeWord(0x2235, 0x0002);
  EXPECT_EQ(far.Step(), 9);
  EXPECT_EQ(far.Get(kCs), 0xF000u);
  EXPECT_EQ(far.Ip(), 5u);
  EXPECT_EQ(far.Get(kSp), 0x2002u);
}

TEST(CpuFlow, IndirectJumpsAndCalls) {
  // FF /2 CALL [BX]; FF /4 JMP AX; FF /3 CALL FAR [BX+4]; FF /5 JMP FAR [BX+4].
  CpuRig rig({0xFF, 0x17});
  rig.Set(kBx, 0x1000);
  rig.PokeWord(0x1000, 0x0040);
  rig.Step();
  EXPECT_EQ(rig.Ip(), 0x40u);
  EXPECT_EQ(rig.PeekWord(0x1FFE), 2u);

  CpuRig far({0xFF, 0x5F, 0x04});
  far.Set(kBx, 0x1000);
  far.PokeWord(0x1004, 0x0123);
  far.PokeWord(0x1006, 0x0456);
  EXPECT_EQ(far.Step(), 12);
  EXPECT_EQ(far.Get(kCs), 0x0456u);
  EXPECT_EQ(far.Ip(), 0x0123u);
  EXPECT_EQ(far.PeekWord(0x1FFE), 0xF000u);
  EXPECT_EQ(far.PeekWord(0x1FFC), 3u);

  // The register form takes the offset from the register and the segment through the stale
  // EaLinear of the last memory operand (here the MOV's 0x1004 -> segment at 0x1006).
  CpuRig stale({0x8B, 0x4F, 0x04, 0xFF, 0xE8});
  stale.Set(kBx, 0x1000);
  stale.Set(kAx, 0x0777);
  stale.PokeWord(0x1006, 0x0888);
  stale.Step();
  EXPECT_EQ(stale.Step(), 1);
  EXPECT_EQ(stale.Get(kCs), 0x0888u);
  EXPECT_EQ(stale.Ip(), 0x0777u);
}

TEST(CpuFlow, SoftwareInterruptsAndIret) {
  CpuRig rig({0xCD, 0x21, 0xCE, 0xCE});
  rig.PokeWord(0x21 * 4, 0x0300);
  rig.PokeWord(0x21 * 4 + 2, 0x0000);
  rig.Poke(0x0300, 0xCF);  // IRET
  rig.Set(kFlags, kIF | kTF | kCF);
  EXPECT_EQ(rig.Step(), 12);
  EXPECT_EQ(rig.Ip(), 0x0300u);
  EXPECT_EQ(rig.Get(kCs), 0u);
  EXPECT_EQ(rig.Flags(), kCF);
  EXPECT_EQ(rig.PeekWord(0x1FFE), kIF | kTF | kCF);
  EXPECT_EQ(rig.PeekWord(0x1FFC), 0xF000u);
  EXPECT_EQ(rig.PeekWord(0x1FFA), 2u);
  EXPECT_EQ(rig.Step(), 13);
  EXPECT_EQ(rig.Ip(), 2u);
  EXPECT_EQ(rig.Get(kCs), 0xF000u);
  EXPECT_EQ(rig.Flags(), kIF | kTF | kCF);
  EXPECT_EQ(rig.Get(kSp), 0x2000u);
  // INTO with OF clear: 6 and nothing else; with OF set, vector 4.
  EXPECT_EQ(rig.Step(), 6);
  EXPECT_EQ(rig.Ip(), 3u);
  rig.PokeWord(0x0010, 0x0500);
  rig.Set(kFlags, kOF);
  EXPECT_EQ(rig.Step(), 15);
  EXPECT_EQ(rig.Ip(), 0x0500u);
  EXPECT_EQ(rig.PeekWord(0x1FFA), 4u);
}

TEST(CpuFlow, PushAndPopOfSpAndTheRegisterSet) {
  CpuRig rig({0x54, 0x5C, 0xFF, 0xF4});
  rig.Step();  // PUSH SP pushes the value after the decrement
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0x1FFEu);
  rig.PokeWord(0x1FFE, 0x1234);
  rig.Step();  // POP SP: the popped word, then + 2
  EXPECT_EQ(rig.Get(kSp), 0x1236u);
  rig.Set(kSp, 0x2000);
  rig.Step();  // FF /6 on SP pushes the old SP
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0x2000u);

  CpuRig all({0x60, 0x61});
  const std::uint32_t values[] = {0x1111, 0x2222, 0x3333, 0x4444, 0x2000, 0x6666, 0x7777, 0x8888};
  for (int i = 0; i < 8; ++i) all.Set(kAx + i, values[i]);
  all.Step();
  EXPECT_EQ(all.Get(kSp), 0x1FF0u);
  EXPECT_EQ(all.PeekWord(0x1FF6), 0x2000u);  // the SP from before the first push
  EXPECT_EQ(all.PeekWord(0x1FF0), 0x8888u);  // DI last
  EXPECT_EQ(all.PeekWord(0x1FFE), 0x1111u);  // AX first
  all.PokeWord(0x1FF6, 0x0BAD);              // read and discarded by POPA
  for (int i = 0; i < 8; ++i) {
    if (kAx + i != kSp) all.Set(kAx + i, 0);
  }
  all.Step();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(all.Get(kAx + i), values[i]) << i;
}

TEST(CpuFlow, SegmentPushPopAndPopRm) {
  CpuRig rig({0x1E, 0x07, 0x8F, 0x06, 0x00, 0x10, 0x0E, 0x17});
  rig.Set(kDs, 0x0000);
  rig.Set(kEs, 0x1234);
  rig.Step();
  rig.Step();
  EXPECT_EQ(rig.Get(kEs), 0u);
  rig.Set(kAx, 0);
  rig.PokeWord(0x1FFE, 0xABCD);
  rig.Set(kSp, 0x1FFE);
  rig.Step();  // POP [1000]
  EXPECT_EQ(rig.PeekWord(0x1000), 0xABCDu);
  EXPECT_EQ(rig.Get(kSp), 0x2000u);
  rig.Step();  // PUSH CS
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0xF000u);
  rig.Step();  // POP SS
  EXPECT_EQ(rig.Get(kSs), 0xF000u);
}

TEST(CpuFlow, EnterAndLeave) {
  // ENTER 4, 3 with BP = 0x3000: two words below the new frame pointer are copied.
  CpuRig rig({0xC8, 0x04, 0x00, 0x03, 0xC9});
  rig.Set(kBp, 0x3000);
  rig.Set(kSp, 0x2000);
  rig.PokeWord(0x1FFC, 0xAAAA);  // new BP - 2
  rig.PokeWord(0x1FFA, 0xBBBB);  // new BP - 4
  EXPECT_EQ(rig.Step(), 27);
  EXPECT_EQ(rig.Get(kBp), 0x1FFEu);
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0x3000u);  // the old BP
  // Locals at 1FFA..1FFD, then the copies at 1FF8 and 1FF6, then the frame pointer at 1FF4.
  EXPECT_EQ(rig.PeekWord(0x1FF8), 0xAAAAu);
  EXPECT_EQ(rig.PeekWord(0x1FF6), 0xBBBBu);
  EXPECT_EQ(rig.PeekWord(0x1FF4), 0x1FFEu);
  EXPECT_EQ(rig.Get(kSp), 0x1FF4u);
  EXPECT_EQ(rig.Step(), 2);
  EXPECT_EQ(rig.Get(kSp), 0x2000u);
  EXPECT_EQ(rig.Get(kBp), 0x3000u);

  CpuRig plain({0xC8, 0x10, 0x00, 0x00});
  plain.Set(kBp, 0x1234);
  plain.Step();
  EXPECT_EQ(plain.Get(kBp), 0x1FFEu);
  EXPECT_EQ(plain.Get(kSp), 0x1FEEu);
}

TEST(CpuFlow, BoundComparesUnsigned) {
  struct Case {
    std::uint16_t value, lower, upper;
    bool violation;
  } cases[] = {
      {0x8000, 0x0000, 0x7FFF, true},  {0x0005, 0x0000, 0x0010, false},
      {0x0010, 0x0000, 0x0010, false}, {0xFFF8, 0xFFF0, 0x0010, true},
      {0x0008, 0xFFF0, 0x0010, true},  {0x0000, 0x0001, 0xFFFF, true},
  };
  for (const Case& c : cases) {
    CpuRig rig({0x62, 0x07});
    rig.Set(kBx, 0x1000);
    rig.Set(kAx, c.value);
    rig.PokeWord(0x1000, c.lower);
    rig.PokeWord(0x1002, c.upper);
    rig.PokeWord(0x0014, 0x0600);  // vector 5
    EXPECT_EQ(rig.Step(), c.violation ? 22 : 13) << c.value;
    EXPECT_EQ(rig.Ip(), c.violation ? 0x0600u : 2u) << c.value;
  }
}

}  // namespace
}  // namespace tarvo::test
