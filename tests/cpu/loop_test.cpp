// The execution loop, register access by number, reset, fetch and effective addresses, the
// prefixes, interrupt entry, HLT, the idle-loop shortcut and the guard against free code.
#include <gtest/gtest.h>

#include <vector>

#include "core/io_ports.h"
#include "cpu_rig.h"

namespace tarvo::test {
namespace {

// A rig whose code runs from internal RAM at 0000:0000 instead of the cartridge.
void RunFromRam(CpuRig& rig, std::uint16_t ip) {
  rig.Set(kCs, 0);
  rig.Set(kIp, ip);
}

TEST(CpuLoop, BudgetRules) {
  std::vector<std::uint8_t> nops(40, 0x90);
  CpuRig rig(nops);
  EXPECT_EQ(rig.Run(-5), 0);
  EXPECT_EQ(rig.Ip(), 0u);
  // The counter is 0 after the tenth NOP, still not negative: an eleventh runs.
  EXPECT_EQ(rig.Run(10), 11);
  EXPECT_EQ(rig.Ip(), 11u);
  EXPECT_EQ(rig.Run(0), 1);
  EXPECT_EQ(rig.Ip(), 12u);
}

TEST(CpuLoop, ResetState) {
  CpuRig rig({0x90});
  cpu::ResetCpu(*rig.console);
  EXPECT_EQ(rig.Get(kFlags), 0u);
  EXPECT_EQ(rig.Get(kCs), 0xFFFFu);
  EXPECT_EQ(rig.Get(kIp), 0u);
  EXPECT_EQ(rig.Get(kSp), 0u);
  // The first fetch is at linear 0xFFFF0: the reset vector's far jump (7 cycles).
  EXPECT_EQ(rig.Step(), 7);
  EXPECT_EQ(rig.Get(kCs), 0xF000u);
}

TEST(CpuLoop, RegisterIndices) {
  CpuRig rig({0x90});
  for (int index = 1; index <= 14; ++index) {
    if (index == kFlags) continue;
    rig.Set(index, 0x10000u + 0x1111u * static_cast<unsigned>(index));
  }
  for (int index = 1; index <= 14; ++index) {
    if (index == kFlags) continue;
    EXPECT_EQ(rig.Get(index), (0x1111u * static_cast<unsigned>(index)) & 0xFFFF) << index;
  }
  rig.Set(kFlags, 0xFFFF);
  EXPECT_EQ(rig.Get(kFlags), 0x0FD5u);
  rig.Set(kFlags, 0x002A);  // bits 1, 3, 5 are dropped
  EXPECT_EQ(rig.Get(kFlags), 0u);
  EXPECT_EQ(rig.Get(0), 0u);
  EXPECT_EQ(rig.Get(19), 0u);
  rig.Set(15, 0xDEADBEEF);
  EXPECT_EQ(rig.Get(15), 0xDEADBEEFu);
  rig.Set(16, 0x1234);
  rig.Set(0, 0x1234);
  EXPECT_EQ(rig.Get(16), 0u);
  EXPECT_EQ(rig.Get(17), 0u);
  EXPECT_EQ(rig.Get(18), 0u);
}

TEST(CpuLoop, FetchWrapsWithinTheCodeSegment) {
  CpuRig rig({});
  rig.Poke(0xFFFF, 0xB0);  // MOV AL, imm8 at 0000:FFFF
  rig.Poke(0x0000, 0x42);  // its immediate at 0000:0000
  RunFromRam(rig, 0xFFFF);
  EXPECT_EQ(rig.Step(), 1);
  EXPECT_EQ(rig.Get(kAx) & 0xFF, 0x42u);
  EXPECT_EQ(rig.Ip(), 1u);
}

// Instruction fetch sees code rewritten in RAM, follows the bank ports that move a code segment's
// ROM, and reads a segment that straddles two banks from whatever each bank maps.
TEST(CpuLoop, FetchFollowsRewrittenCodeAndMovedBanks) {
  // Image banks 0 and 1 hold MOV AL,55h and MOV AL,33h at their start, bank 2 MOV AL,77h at its
  // offset FFF0, bank 3 (the last) the rig's MOV AL,66h.
  std::vector<std::uint8_t> image = MakeImage({0xB0, 0x66}, {.size = 0x40000});
  image[0x00000] = 0xB0;
  image[0x00001] = 0x55;
  image[0x10000] = 0xB0;
  image[0x10001] = 0x33;
  image[0x2FFF0] = 0xB0;
  image[0x2FFF1] = 0x77;
  CpuRig rig({0x90});
  InstallImage(*rig.console, image);
  const auto runAt = [&rig](std::uint32_t cs, std::uint32_t ip) {
    rig.Set(kCs, cs);
    rig.Set(kIp, ip);
    rig.Step();
    return rig.Get(kAx) & 0xFF;
  };

  rig.PokeWord(0x1000, 0x11B0);  // MOV AL,11h in RAM at 0100:0000
  EXPECT_EQ(runAt(0x0100, 0), 0x11u);
  rig.Poke(0x1001, 0x22);
  EXPECT_EQ(runAt(0x0100, 0), 0x22u);

  core::PortWrite(*rig.console, 0xC2, 1);
  EXPECT_EQ(runAt(0x2000, 0), 0x33u);
  core::PortWrite(*rig.console, 0xC2, 0);
  EXPECT_EQ(runAt(0x2000, 0), 0x55u);

  // Segment 2FFF: its first 16 bytes lie in bank 2, the rest in bank 3.
  core::PortWrite(*rig.console, 0xC2, 1);
  core::PortWrite(*rig.console, 0xC3, 0);
  EXPECT_EQ(runAt(0x2FFF, 0x0010), 0x55u);  // image banks 1 then 0: not one block
  core::PortWrite(*rig.console, 0xC2, 2);
  core::PortWrite(*rig.console, 0xC3, 3);
  EXPECT_EQ(runAt(0x2FFF, 0x0010), 0x66u);  // image banks 2 then 3: one block
  EXPECT_EQ(runAt(0x2FFF, 0x0000), 0x77u);

  // Memories assigned over the running console's: the fetch reads the new image.
  EXPECT_EQ(runAt(0xF000, 0x0000), 0x66u);
  CpuRig other({0xB0, 0x99});
  rig.console->memory = other.console->memory;
  EXPECT_EQ(runAt(0xF000, 0x0000), 0x99u);
}

TEST(CpuLoop, EffectiveAddresses) {
  // BX + SI wraps at 16 bits.
  CpuRig rig({0x8B, 0x00, 0x8B, 0x46, 0x00, 0x3E, 0x8B, 0x46, 0x00, 0x8A,
              0x87, 0xFE, 0xFF, 0x8B, 0x0E, 0x34, 0x12, 0x8B, 0x42, 0xFE});
  rig.Set(kBx, 0xFFFF);
  rig.Set(kSi, 2);
  rig.PokeWord(0x0001, 0xBEEF);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0xBEEFu);
  // BP addresses default to SS, and an override replaces it.
  rig.Set(kSs, 0x0100);
  rig.Set(kBp, 0x0010);
  rig.PokeWord(0x1010, 0x1111);
  rig.PokeWord(0x0010, 0x2222);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0x1111u);
  EXPECT_EQ(rig.Step(), 2);
  EXPECT_EQ(rig.Get(kAx), 0x2222u);
  // disp16 with a base: [BX - 2] = 0xFFFD.
  rig.Poke(0xFFFD, 0x5A);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx) & 0xFF, 0x5Au);
  // mod 00 rm 6 is a bare address in DS.
  rig.PokeWord(0x1234, 0xCAFE);
  rig.Step();
  EXPECT_EQ(rig.Get(kCx), 0xCAFEu);
  // disp8 is sign-extended: [BP + SI - 2] in SS.
  rig.Set(kBp, 0x0100);
  rig.Set(kSi, 0x0000);
  rig.PokeWord(0x1000 + 0x00FE, 0x7777);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0x7777u);
}

TEST(CpuLoop, WordAtOffsetFFFFTakesItsHighByteAboveTheWindow) {
  ImageOptions sram;
  sram.saveType = 0x01;  // 8 KB of cartridge RAM at linear 0x10000
  CpuRig rig({0x8B, 0x07, 0xA1, 0xFF, 0xFF}, sram);
  rig.Set(kBx, 0xFFFF);
  rig.Poke(0xFFFF, 0x34);
  rig.Poke(0x10000, 0x12);
  rig.Poke(0x0000, 0x56);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0x1234u);
  // The direct-address form takes its high byte at the next offset of the same segment.
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0x5634u);
}

TEST(CpuLoop, SegmentOverridePrefixes) {
  // ES: CS: MOV AX, [BX]: the innermost (CS) wins; then no override remains.
  CpuRig rig({0x26, 0x2E, 0x8B, 0x07, 0x8B, 0x07});
  rig.Set(kBx, 0x0000);
  rig.Set(kEs, 0x0100);
  rig.PokeWord(0x0000, 0xD5D5);
  EXPECT_EQ(rig.Step(), 3);
  EXPECT_EQ(rig.Get(kAx), 0x2E26u);  // the code's own first bytes at F000:0000
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0xD5D5u);
}

TEST(CpuLoop, LockIsASeparateInstruction) {
  CpuRig rig({0xF0, 0x40});
  EXPECT_EQ(rig.Step(), 1);
  EXPECT_EQ(rig.Ip(), 1u);
  EXPECT_EQ(rig.Get(kAx), 0u);
}

TEST(CpuLoop, HaltEndsTheSliceAfterTheNextInstruction) {
  CpuRig rig({0xF4, 0x40, 0x40, 0x40});
  EXPECT_EQ(rig.Run(500), 501);
  EXPECT_EQ(rig.Get(kAx), 1u);
  EXPECT_EQ(rig.Ip(), 2u);
}

TEST(CpuLoop, IdleLoopShortcutKeepsTheEndOfSliceExact) {
  // NOP; JMP back to the NOP. 1002 cycles run through NOP/JMP pairs of 5: the slice ends after
  // a JMP with the counter at -3, shortcut or not.
  for (bool blocked : {false, true}) {
    CpuRig rig({0xF0, 0x90, 0xEB, 0xFD});
    if (blocked) {
      rig.Step();  // LOCK
    } else {
      rig.Set(kIp, 1);
    }
    EXPECT_EQ(rig.Run(1002), 1005) << blocked;
    EXPECT_EQ(rig.Ip(), 1u) << blocked;
    EXPECT_EQ(rig.Run(1000), 1001) << blocked;
    EXPECT_EQ(rig.Ip(), 2u) << blocked;
  }
  // A jump to itself with an enormous budget finishes at once: most of it is discarded.
  CpuRig spin({0xEB, 0xFE});
  EXPECT_EQ(spin.Run(0x40000000), 0x40000004);
  EXPECT_EQ(spin.Ip(), 0u);
}

TEST(CpuLoop, CodeThatCostsNothingStillEndsTheSlice) {
  // Internal RAM filled with one encoding, running from 0000:0000 around the whole segment.
  const std::vector<std::vector<std::uint8_t>> patterns = {
      {0x9B},        // WAIT
      {0xF4},        // HLT
      {0xF3},        // a chain of REP prefixes before nothing
      {0xF2, 0x26},  // REPNE ES: ...
      {0x26},        // segment overrides
      {0xF6, 0xC8},  // F6 /1
      {0xF7, 0xC8},  // F7 /1
      {0xFE, 0xD0},  // FE /2
      {0xFF, 0xF8},  // FF /7
      {0x0F, 0x00},  // an empty extension sub-opcode
  };
  for (const auto& pattern : patterns) {
    CpuRig rig({});
    for (std::uint32_t a = 0; a < 0x10000; ++a) rig.Poke(a, pattern[a % pattern.size()]);
    RunFromRam(rig, 0);
    // Prefix chains charge their prefixes, so the last chain may overshoot the budget.
    const int executed = rig.Run(32);
    EXPECT_GE(executed, 33) << int{pattern[0]};
    EXPECT_LE(executed, 32 + 2 * 15) << int{pattern[0]};
  }
}

TEST(CpuLoop, ZeroCostInstructionsInOrdinaryCodeCostNothing) {
  // WAIT, F6 /1, FE /7 and an empty 0F page entry between costed instructions: every slice
  // charges exactly the costed ones.
  std::vector<std::uint8_t> code;
  for (int i = 0; i < 200; ++i) {
    code.insert(code.end(), {0x9B, 0x40, 0xF6, 0xC8, 0x0F, 0x00, 0xFE, 0xF8});
  }
  CpuRig rig(code);
  EXPECT_EQ(rig.Run(99), 100);
  EXPECT_EQ(rig.Get(kAx), 100u);
}

TEST(CpuLoop, InterruptEntry) {
  CpuRig rig({0x90});
  rig.PokeWord(0x0040, 0x0123);  // vector 0x10 at 0x40: 4567:0123
  rig.PokeWord(0x0042, 0x4567);
  rig.Set(kFlags, kCF);
  rig.Set(kIp, 0x0005);
  cpu::CpuInterrupt(*rig.console, 0x40);  // IF = 0: nothing at all
  EXPECT_EQ(rig.Ip(), 5u);
  EXPECT_EQ(rig.Get(kSp), 0x2000u);
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0u);

  rig.Set(kFlags, kCF | kIF | kTF);
  cpu::CpuInterrupt(*rig.console, 0x40);
  EXPECT_EQ(rig.Get(kCs), 0x4567u);
  EXPECT_EQ(rig.Ip(), 0x0123u);
  EXPECT_EQ(rig.Get(kSp), 0x1FFAu);
  EXPECT_EQ(rig.PeekWord(0x1FFE), kCF | kIF | kTF);  // pushed with IF still set
  EXPECT_EQ(rig.PeekWord(0x1FFC), 0xF000u);
  EXPECT_EQ(rig.PeekWord(0x1FFA), 0x0005u);
  EXPECT_EQ(rig.Flags(), kCF);

  cpu::SoftwareInterrupt(*rig.console, 0x10);  // ignores IF
  EXPECT_EQ(rig.Get(kSp), 0x1FF4u);
  EXPECT_EQ(rig.PeekWord(0x1FF4), 0x0123u);
}

TEST(CpuLoop, PushFlagsAndPopFlags) {
  CpuRig rig({0x90});
  rig.Set(kFlags, 0x0FD5);
  cpu::PushFlags(*rig.console);
  EXPECT_EQ(rig.Get(kSp), 0x1FFEu);
  EXPECT_EQ(rig.PeekWord(0x1FFE), 0x0FD5u);
  rig.PokeWord(0x1FFE, 0xF02A | 0x0001);
  cpu::PopFlags(*rig.console);
  EXPECT_EQ(rig.Get(kSp), 0x2000u);
  EXPECT_EQ(rig.Flags(), kCF);
}

}  // namespace
}  // namespace tarvo::test
