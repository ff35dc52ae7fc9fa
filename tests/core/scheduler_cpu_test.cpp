// The scheduler driving the real interpreter: interrupt dispatch and the carried slice budget.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "cpu/cpu.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using core::ScanlineStep;

std::uint16_t Word(const Console& console, std::uint16_t offset) {
  return static_cast<std::uint16_t>(console.memory.internalRam[offset] |
                                    console.memory.internalRam[offset + 1] << 8);
}

// Vector base 0x20; level 6 (VBlank) at 0x98, level 4 (line compare) at 0x90. Line compare on
// line 144, so both sources are raised in the same step. Each handler appends its level to a
// log at 0x310 (count at 0x300) and acknowledges its own bit.
const std::vector<std::uint8_t> kTwoSourcesProgram = {
    0xB0, 0x20, 0xE6, 0xB0,              // 00 MOV AL,20h; OUT B0h,AL
    0xC7, 0x06, 0x98, 0x00, 0x27, 0x00,  // 04 MOV [0098h],0027h (handler 6)
    0xC7, 0x06, 0x9A, 0x00, 0x00, 0xF0,  // 0A MOV [009Ah],F000h
    0xC7, 0x06, 0x90, 0x00, 0x39, 0x00,  // 10 MOV [0090h],0039h (handler 4)
    0xC7, 0x06, 0x92, 0x00, 0x00, 0xF0,  // 16 MOV [0092h],F000h
    0xB0, 0x90, 0xE6, 0x03,              // 1C MOV AL,144; OUT 03h,AL
    0xB0, 0x50, 0xE6, 0xB2,              // 20 MOV AL,50h; OUT B2h,AL
    0xFB,                                // 24 STI
    0xEB, 0xFE,                          // 25 JMP $
    0x8B, 0x1E, 0x00, 0x03,              // 27 MOV BX,[0300h]
    0xC6, 0x87, 0x10, 0x03, 0x06,        // 2B MOV BYTE [BX+0310h],6
    0xFF, 0x06, 0x00, 0x03,              // 30 INC WORD [0300h]
    0xB0, 0x40, 0xE6, 0xB6,              // 34 MOV AL,40h; OUT B6h,AL
    0xCF,                                // 38 IRET
    0x8B, 0x1E, 0x00, 0x03,              // 39 MOV BX,[0300h]
    0xC6, 0x87, 0x10, 0x03, 0x04,        // 3D MOV BYTE [BX+0310h],4
    0xFF, 0x06, 0x00, 0x03,              // 42 INC WORD [0300h]
    0xB0, 0x10, 0xE6, 0xB6,              // 46 MOV AL,10h; OUT B6h,AL
    0xCF,                                // 4A IRET
};

TEST(SchedulerWithCpu, HighestPendingLevelIsTakenFirst) {
  auto console = test::MakeConsoleWithCode(kTwoSourcesProgram);
  for (int i = 0; i < 2 * 159; ++i) ScanlineStep(*console, false);
  ASSERT_EQ(Word(*console, 0x300), 4);
  const auto& ram = console->memory.internalRam;
  EXPECT_EQ(std::vector<int>(ram.begin() + 0x310, ram.begin() + 0x314),
            (std::vector<int>{6, 4, 6, 4}));
  EXPECT_EQ(console->ports[0xB6], 0);
}

// Vector base 0xFE: level 6 (VBlank) takes the vector at (0xFE + 6) x 4 = 0x410, not at the
// 8-bit wrap 0x10, where a second handler would count instead.
const std::vector<std::uint8_t> kHighBaseProgram = {
    0xB0, 0xFE, 0xE6, 0xB0,              // 00 MOV AL,FEh; OUT B0h,AL
    0xC7, 0x06, 0x10, 0x04, 0x23, 0x00,  // 04 MOV [0410h],0023h
    0xC7, 0x06, 0x12, 0x04, 0x00, 0xF0,  // 0A MOV [0412h],F000h
    0xC7, 0x06, 0x10, 0x00, 0x2C, 0x00,  // 10 MOV [0010h],002Ch
    0xC7, 0x06, 0x12, 0x00, 0x00, 0xF0,  // 16 MOV [0012h],F000h
    0xB0, 0x40, 0xE6, 0xB2,              // 1C MOV AL,40h; OUT B2h,AL
    0xFB,                                // 20 STI
    0xEB, 0xFE,                          // 21 JMP $
    0xFF, 0x06, 0x00, 0x03,              // 23 INC WORD [0300h]
    0xB0, 0x40, 0xE6, 0xB6,              // 27 MOV AL,40h; OUT B6h,AL
    0xCF,                                // 2B IRET
    0xFF, 0x06, 0x02, 0x03,              // 2C INC WORD [0302h]
    0xB0, 0x40, 0xE6, 0xB6,              // 30 MOV AL,40h; OUT B6h,AL
    0xCF,                                // 34 IRET
};

TEST(SchedulerWithCpu, VectorAddressIsNotWrappedToEightBits) {
  auto console = test::MakeConsoleWithCode(kHighBaseProgram);
  for (int i = 0; i < 2 * 159; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(Word(*console, 0x300), 2);
  EXPECT_EQ(Word(*console, 0x302), 0);
}

// Vector base 0: level 6 at 0x18. Interrupts stay disabled; the handler counts and only
// acknowledges on its third entry.
const std::vector<std::uint8_t> kUnacknowledgedProgram = {
    0xC7, 0x06, 0x18, 0x00, 0x12, 0x00,  // 00 MOV [0018h],0012h (handler)
    0xC7, 0x06, 0x1A, 0x00, 0x00, 0xF0,  // 06 MOV [001Ah],F000h
    0xB0, 0x40, 0xE6, 0xB2,              // 0C MOV AL,40h; OUT B2h,AL
    0xEB, 0xFE,                          // 10 JMP $ (IF stays clear)
    0xFF, 0x06, 0x00, 0x03,              // 12 INC WORD [0300h]
    0x83, 0x3E, 0x00, 0x03, 0x03,        // 16 CMP WORD [0300h],3
    0x72, 0x04,                          // 1B JB 21h
    0xB0, 0x40, 0xE6, 0xB6,              // 1D MOV AL,40h; OUT B6h,AL
    0xCF,                                // 21 IRET
};

TEST(SchedulerWithCpu, PendingLevelIsOfferedAfterEverySliceUntilAcknowledged) {
  auto console = test::MakeConsoleWithCode(kUnacknowledgedProgram);
  for (int i = 0; i < 145; ++i) ScanlineStep(*console, false);  // through line 144
  EXPECT_EQ(console->ports[0xB6], 0x40);
  EXPECT_EQ(Word(*console, 0x300), 0);  // IF clear: offered, refused, still pending
  for (int i = 0; i < 5; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(Word(*console, 0x300), 0);
  cpu::SetCpuRegister(*console, 10, 0x0200);  // IF := 1
  for (int i = 0; i < 3; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(Word(*console, 0x300), 3);  // one raised bit, three entries, then acknowledged
  EXPECT_EQ(console->ports[0xB6], 0);
}

// INC AX (1 cycle); JMP short back (4 cycles): a 5-cycle loop that counts in AX.
const std::vector<std::uint8_t> kCountingLoop = {0x40, 0xEB, 0xFD};

// Every cycle executed is accounted: the reset's far jump (7), then INC AX and the jumps, sum to
// 256 per line plus the starting budget minus the final one.
void ExpectCyclesAccounted(const Console& console, int lines, std::int32_t startBudget) {
  const std::int64_t executed =
      std::int64_t{lines} * 256 + startBudget - console.machine.sliceBudget;
  const std::int64_t incs = cpu::GetCpuRegister(console, 2);
  const bool afterJump = 7 + incs + 4 * incs == executed;
  const bool afterInc = 7 + incs + 4 * (incs - 1) == executed;
  EXPECT_TRUE(afterJump || afterInc) << "executed " << executed << " AX " << incs;
}

TEST(SchedulerWithCpu, SliceBudgetCarriesTheOvershoot) {
  auto console = test::MakeConsoleWithCode(kCountingLoop);
  const std::int32_t start = console->machine.sliceBudget;
  for (int i = 0; i < 20; ++i) {
    ScanlineStep(*console, false);
    // A slice overshoots by 1 to 4 cycles (the longest instruction here).
    EXPECT_GE(console->machine.sliceBudget, 28);
    EXPECT_LE(console->machine.sliceBudget, 31);
  }
  ExpectCyclesAccounted(*console, 20, start);
}

TEST(SchedulerWithCpu, NegativeBudgetRunsNothingUntilRepaid) {
  auto console = test::MakeConsoleWithCode(kCountingLoop);
  console->machine.sliceBudget = -100;  // as after an instruction that overshot by 132
  ScanlineStep(*console, false);
  // Four slices run nothing (-100, -68, -36, -4 -> 28); the last four run 125 to 128 cycles.
  ExpectCyclesAccounted(*console, 1, -100);
  EXPECT_LE(cpu::GetCpuRegister(*console, 2), 25u);
  EXPECT_GE(cpu::GetCpuRegister(*console, 2), 22u);
}

TEST(SchedulerWithCpu, ResetStartsAtTheTopWithTheStackAt2000) {
  auto console = test::MakeConsoleWithCode(kCountingLoop);
  EXPECT_EQ(cpu::GetCpuRegister(*console, 6), 0x2000);
  EXPECT_EQ(cpu::GetCpuRegister(*console, 12), 0xFFFF);
  for (int i = 0; i < 3; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(cpu::GetCpuRegister(*console, 12), 0xF000);
  console->machine.sliceBudget = 17;
  core::MachineReset(*console);
  EXPECT_EQ(cpu::GetCpuRegister(*console, 12), 0xFFFF);
  EXPECT_EQ(cpu::GetCpuRegister(*console, 2), 0);
  EXPECT_EQ(console->machine.sliceBudget, 17);
}

}  // namespace
}  // namespace tarvo
