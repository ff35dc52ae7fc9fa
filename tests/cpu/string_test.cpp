// String instructions, the repeat prefixes, suspension and resumption, and the port
// instructions.
#include <gtest/gtest.h>

#include <vector>

#include "cpu_rig.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kSource = 0x1100;
constexpr std::uint32_t kDest = 0x1200;

CpuRig StringRig(std::vector<std::uint8_t> code, std::uint32_t count) {
  CpuRig rig(std::move(code));
  rig.Set(kSi, kSource);
  rig.Set(kDi, kDest);
  rig.Set(kCx, count);
  for (std::uint32_t i = 0; i < 256; ++i) rig.Poke(kSource + i, static_cast<std::uint8_t>(i + 1));
  return rig;
}

TEST(CpuString, SingleStepsAndDirection) {
  CpuRig rig = StringRig({0xA5, 0xFD, 0xA4, 0xAD, 0xAA, 0xFC, 0xAE}, 0);
  rig.Step();  // MOVSW
  EXPECT_EQ(rig.PeekWord(kDest), 0x0201u);
  EXPECT_EQ(rig.Get(kSi), kSource + 2);
  EXPECT_EQ(rig.Get(kDi), kDest + 2);
  rig.Step();  // STD
  rig.Step();  // MOVSB backwards
  EXPECT_EQ(rig.Peek(kDest + 2), 0x03u);
  EXPECT_EQ(rig.Get(kSi), kSource + 1);
  EXPECT_EQ(rig.Get(kDi), kDest + 1);
  rig.Step();  // LODSW
  EXPECT_EQ(rig.Get(kAx), 0x0302u);
  EXPECT_EQ(rig.Get(kSi), kSource - 1);
  rig.Step();  // STOSB
  EXPECT_EQ(rig.Peek(kDest + 1), 0x02u);
  EXPECT_EQ(rig.Get(kDi), kDest);
  rig.Step();  // CLD
  rig.Step();  // SCASB: AL (02) - [DI] (01)
  EXPECT_EQ(rig.Flags() & (kZF | kCF), 0u);
  EXPECT_EQ(rig.Get(kDi), kDest + 1);
}

TEST(CpuString, OverrideAppliesToTheSourceOnly) {
  CpuRig rig = StringRig({0x26, 0xA4}, 0);
  rig.Set(kEs, 0x0010);  // ES:DI = 0x1300, ES:SI = 0x1200
  rig.Poke(0x1200, 0x77);
  rig.Step();
  EXPECT_EQ(rig.Peek(0x1300), 0x77u);
}

TEST(CpuString, RepeatedMoveSuspendsAndResumes) {
  CpuRig rig = StringRig({0xF3, 0xA4, 0x90}, 100);
  // 5 setup + 40 steps of 7 leave -5: the 41st step is not started.
  EXPECT_EQ(rig.Run(280), 285);
  EXPECT_EQ(rig.Get(kCx), 60u);
  EXPECT_EQ(rig.Get(kSi), kSource + 40);
  EXPECT_EQ(rig.Get(kDi), kDest + 40);
  EXPECT_EQ(rig.Ip(), 0u);
  EXPECT_EQ(rig.Peek(kDest + 39), 40u);
  EXPECT_EQ(rig.Peek(kDest + 40), 0u);
  // The next slice pays the setup again and finishes.
  EXPECT_EQ(rig.Run(424), 425);
  EXPECT_EQ(rig.Get(kCx), 0u);
  EXPECT_EQ(rig.Ip(), 2u);
  EXPECT_EQ(rig.Peek(kDest + 99), 100u);
  // A repeat entered with a negative counter backs off without a step.
  CpuRig late = StringRig({0xF3, 0xA4}, 3);
  EXPECT_EQ(late.Run(0), 5);
  EXPECT_EQ(late.Get(kCx), 3u);
  EXPECT_EQ(late.Ip(), 0u);
}

TEST(CpuString, SuspendedRepeatBacksOffToItsFirstPrefix) {
  struct Case {
    std::vector<std::uint8_t> code;
  } cases[] = {
      {{0x90, 0x3E, 0xF3, 0xA4, 0xEB, 0xFE}},  // override first: back to the 3E
      {{0x90, 0xF3, 0x26, 0xA4, 0xEB, 0xFE}},  // override after the prefix: back to the F3
      {{0x90, 0xF3, 0xA4, 0xEB, 0xFE}},
  };
  for (const Case& c : cases) {
    CpuRig rig = StringRig(c.code, 10);
    rig.Step();
    rig.Run(9);
    EXPECT_LT(rig.Get(kCx), 10u);
    EXPECT_GT(rig.Get(kCx), 0u);
    EXPECT_EQ(rig.Ip(), 1u);
    rig.Run(1000);
    EXPECT_EQ(rig.Get(kCx), 0u);
    EXPECT_EQ(rig.Peek(kDest + 9), 10u);
  }
}

TEST(CpuString, CompareAndScanStopConditions) {
  // REPE CMPSB stops at the first difference; CX counts that step.
  CpuRig repe = StringRig({0xF3, 0xA6, 0xEB, 0xFE}, 10);
  for (std::uint32_t i = 0; i < 10; ++i) repe.Poke(kDest + i, static_cast<std::uint8_t>(i + 1));
  repe.Poke(kDest + 3, 0xEE);
  repe.Run(1000);
  EXPECT_EQ(repe.Get(kCx), 6u);
  EXPECT_EQ(repe.Get(kSi), kSource + 4);
  EXPECT_EQ(repe.Flags() & kZF, 0u);
  // REPNE SCASB stops at the first match with ZF set.
  CpuRig repne = StringRig({0xF2, 0xAE, 0xEB, 0xFE}, 10);
  repne.Set(kAx, 0x42);
  repne.Poke(kDest + 5, 0x42);
  repne.Run(1000);
  EXPECT_EQ(repne.Get(kCx), 4u);
  EXPECT_EQ(repne.Get(kDi), kDest + 6);
  EXPECT_EQ(repne.Flags() & kZF, kZF);
  // REPNE before a non-compare runs all CX steps with no budget check.
  CpuRig fill = StringRig({0xF2, 0xAA}, 200);
  fill.Set(kAx, 0x5A);
  EXPECT_EQ(fill.Run(0), 2 + 200 * 3);
  EXPECT_EQ(fill.Get(kCx), 0u);
  EXPECT_EQ(fill.Peek(kDest + 199), 0x5Au);
}

TEST(CpuString, CarryRepeats) {
  // 64 repeats while CF is clear: with CF set on entry it copies exactly one byte.
  CpuRig once = StringRig({0x64, 0xA4, 0xEB, 0xFE}, 5);
  once.Set(kFlags, kCF);
  once.Run(100);
  EXPECT_EQ(once.Get(kCx), 4u);
  EXPECT_EQ(once.Get(kDi), kDest + 1);
  // 65 repeats while CF is set: a CMPSB that borrows keeps it going, one that does not stops.
  CpuRig cmp = StringRig({0x65, 0xA6, 0xEB, 0xFE}, 5);
  for (std::uint32_t i = 0; i < 5; ++i) cmp.Poke(kDest + i, 0xF0);
  cmp.Poke(kDest + 2, 0x00);
  cmp.Set(kFlags, kCF);
  cmp.Run(100);
  EXPECT_EQ(cmp.Get(kCx), 2u);
  // Not a string opcode: run once, CX untouched.
  CpuRig other = StringRig({0x65, 0x40}, 5);
  EXPECT_EQ(other.Step(), 1);
  EXPECT_EQ(other.Get(kAx), 1u);
  EXPECT_EQ(other.Get(kCx), 5u);
}

TEST(CpuString, PortInstructionsUseEightBitPorts) {
  // OUT FF, AX writes AL to port FF and AH to port 00; IN AX, FF reads them back.
  CpuRig rig({0xE7, 0xFF, 0xB8, 0x00, 0x00, 0xE5, 0xFF});
  rig.Set(kAx, 0x1234);
  rig.Step();
  EXPECT_EQ(rig.console->ports[0xFF], 0x34u);
  EXPECT_EQ(rig.console->ports[0x00], 0x12u);
  rig.Step();
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0x1234u);

  CpuRig dx({0xEF, 0xEC, 0x6E, 0x6D});
  dx.Set(kDx, 0x01FF);  // only the low 8 bits select the port
  dx.Set(kAx, 0xABCD);
  dx.Step();
  EXPECT_EQ(dx.console->ports[0xFF], 0xCDu);
  EXPECT_EQ(dx.console->ports[0x00], 0xABu);
  dx.Set(kAx, 0);
  dx.Step();
  EXPECT_EQ(dx.Get(kAx), 0x00CDu);
  dx.Set(kSi, 0x1000);
  dx.Poke(0x1000, 0x66);
  dx.Step();  // OUTSB
  EXPECT_EQ(dx.console->ports[0xFF], 0x66u);
  EXPECT_EQ(dx.Get(kSi), 0x1001u);
  dx.Set(kDi, 0x1100);
  dx.Step();  // INSW: ports FF and 00
  EXPECT_EQ(dx.PeekWord(0x1100), 0xAB66u);
  EXPECT_EQ(dx.Get(kDi), 0x1102u);
}

}  // namespace
}  // namespace tarvo::test
