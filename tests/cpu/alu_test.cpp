// Results and flags of the arithmetic, logic, multiply/divide, BCD and shift instructions,
// worked out by hand from the flag formulas of the processor.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "cpu_rig.h"

namespace tarvo::test {
namespace {

struct FlagCase {
  const char* what;
  std::vector<std::uint8_t> code;
  std::vector<RegValue> in;
  std::uint32_t flagsIn;
  std::vector<RegValue> out;
  std::uint32_t flagsOut;  // compared under kArithFlags
};

void RunCases(const std::vector<FlagCase>& cases) {
  for (const FlagCase& c : cases) {
    CpuRig rig(c.code);
    rig.Set(kFlags, c.flagsIn);
    for (const RegValue& r : c.in) rig.Set(r.index, r.value);
    rig.Step();
    for (const RegValue& r : c.out) {
      EXPECT_EQ(rig.Get(r.index), r.value) << c.what << ": register " << r.index;
    }
    EXPECT_EQ(rig.Flags() & kArithFlags, c.flagsOut)
        << c.what << std::hex << ": flags " << rig.Flags();
  }
}

TEST(CpuAlu, TwoOperandOperations) {
  RunCases({
      {"ADD AL,7F with AL=01", {0x04, 0x7F}, {{kAx, 0x01}}, 0, {{kAx, 0x80}}, kOF | kAF | kSF},
      {"SUB AL,1 with AL=0", {0x2C, 0x01}, {{kAx, 0x00}}, 0, {{kAx, 0xFF}}, kCF | kPF | kAF | kSF},
      // s' = 0xFF + 1 = 0x100 is not truncated: AF stays clear.
      {"ADC AL,FF with AL=05 CF=1", {0x14, 0xFF}, {{kAx, 0x05}}, kCF, {{kAx, 0x05}}, kCF | kPF},
      {"SBB AL,FF with AL=05 CF=1", {0x1C, 0xFF}, {{kAx, 0x05}}, kCF, {{kAx, 0x05}}, kCF | kPF},
      {"ADC AL,1 with CF=0", {0x14, 0x01}, {{kAx, 0x0F}}, 0, {{kAx, 0x10}}, kAF},
      {"ADD AL,80 with AL=80",
       {0x04, 0x80},
       {{kAx, 0x80}},
       0,
       {{kAx, 0x00}},
       kCF | kPF | kZF | kOF},
      {"SUB AX,8000 with AX=0",
       {0x2D, 0x00, 0x80},
       {{kAx, 0}},
       0,
       {{kAx, 0x8000}},
       kCF | kPF | kSF | kOF},
      {"ADD AX,1 with AX=FFFF",
       {0x05, 0x01, 0x00},
       {{kAx, 0xFFFF}},
       0,
       {{kAx, 0}},
       kCF | kPF | kAF | kZF},
      {"SBB AX,FFFF with AX=0 CF=1",
       {0x1D, 0xFF, 0xFF},
       {{kAx, 0}},
       kCF,
       {{kAx, 0}},
       kCF | kPF | kZF},
      {"AND AX,0F0F clears CF OF AF",
       {0x25, 0x0F, 0x0F},
       {{kAx, 0x00FF}},
       kCF | kOF | kAF,
       {{kAx, 0x000F}},
       kPF},
      {"XOR AL,AL", {0x32, 0xC0}, {{kAx, 0x1255}}, 0, {{kAx, 0x1200}}, kPF | kZF},
      {"OR AL,80", {0x0C, 0x80}, {{kAx, 0x01}}, 0, {{kAx, 0x81}}, kPF | kSF},
      {"CMP AL,10 equal", {0x3C, 0x10}, {{kAx, 0x10}}, 0, {{kAx, 0x10}}, kPF | kZF},
      // 38 computes r/m - reg, 3A reg - r/m: BL=2, AL=1.
      {"CMP BL,AL via 38", {0x38, 0xC3}, {{kAx, 1}, {kBx, 2}}, 0, {}, 0},
      {"CMP AL,BL via 3A", {0x3A, 0xC3}, {{kAx, 1}, {kBx, 2}}, 0, {}, kCF | kPF | kAF | kSF},
      {"ADD BH,CL via 00",
       {0x00, 0xCF},
       {{kBx, 0x7000}, {kCx, 0x20}},
       0,
       {{kBx, 0x9000}},
       kPF | kSF | kOF},
      {"SUB DX,AX via 2B",
       {0x2B, 0xD0},
       {{kDx, 0x1000}, {kAx, 0x0001}},
       0,
       {{kDx, 0x0FFF}},
       kPF | kAF},
      // s' = 0x10: (0x100 ^ 0x10 ^ 0xF0) has bit 4 clear, so AF stays clear.
      {"80 /2 ADC CL,imm with CF=1",
       {0x80, 0xD1, 0x0F},
       {{kCx, 0x00F0}},
       kCF,
       {{kCx, 0x0000}},
       kCF | kPF | kZF},
      {"83 /5 SUB AX,-1", {0x83, 0xE8, 0xFF}, {{kAx, 0x0000}}, 0, {{kAx, 0x0001}}, kCF | kAF},
      {"80 /7 CMP stores nothing", {0x80, 0xF8, 0x01}, {{kAx, 0x0001}}, 0, {{kAx, 1}}, kPF | kZF},
      {"TEST AL,imm via F6 /0", {0xF6, 0xC0, 0x80}, {{kAx, 0x81}}, kCF, {{kAx, 0x81}}, kSF},
      {"TEST via 85", {0x85, 0xC3}, {{kAx, 0xF000}, {kBx, 0x0F00}}, 0, {{kAx, 0xF000}}, kPF | kZF},
  });
}

TEST(CpuAlu, IncrementDecrementNegNot) {
  RunCases({
      {"INC AX at 7FFF keeps CF",
       {0x40},
       {{kAx, 0x7FFF}},
       kCF,
       {{kAx, 0x8000}},
       kCF | kPF | kAF | kSF | kOF},
      {"DEC AL at 80 (FE /1)", {0xFE, 0xC8}, {{kAx, 0x0080}}, 0, {{kAx, 0x007F}}, kAF | kOF},
      {"DEC CX to zero", {0x49}, {{kCx, 1}}, 0, {{kCx, 0}}, kPF | kZF},
      {"INC BH (FE /0)", {0xFE, 0xC7}, {{kBx, 0xFF00}}, 0, {{kBx, 0x0000}}, kPF | kAF | kZF},
      {"DEC word (FF /1)",
       {0xFF, 0xC8},
       {{kAx, 0x8000}},
       kCF,
       {{kAx, 0x7FFF}},
       kCF | kPF | kAF | kOF},
      {"NEG 0 keeps OF and AF",
       {0xF6, 0xD8},
       {{kAx, 0}},
       kOF | kAF,
       {{kAx, 0}},
       kPF | kAF | kZF | kOF},
      {"NEG 80", {0xF6, 0xD8}, {{kAx, 0x80}}, 0, {{kAx, 0x80}}, kCF | kSF},
      {"NEG word 1", {0xF7, 0xD9}, {{kCx, 1}}, 0, {{kCx, 0xFFFF}}, kCF | kPF | kSF},
      {"NOT leaves flags", {0xF6, 0xD0}, {{kAx, 0x0F}}, kZF, {{kAx, 0xF0}}, kZF},
      {"NOT word", {0xF7, 0xD3}, {{kBx, 0x1234}}, 0, {{kBx, 0xEDCB}}, 0},
  });
}

TEST(CpuAlu, MultiplyTestsTheHighHalf) {
  RunCases({
      {"MUL 10x10",
       {0xF6, 0xE3},
       {{kAx, 0x10}, {kBx, 0x10}},
       kZF,
       {{kAx, 0x0100}},
       kCF | kOF | kZF},
      {"MUL small", {0xF6, 0xE3}, {{kAx, 0x03}, {kBx, 0x04}}, kCF | kOF, {{kAx, 0x000C}}, 0},
      // -1 x 1 = 0xFFFF: the high half is nonzero, so CF and OF are set.
      {"IMUL FF x 01", {0xF6, 0xEB}, {{kAx, 0xFF}, {kBx, 0x01}}, 0, {{kAx, 0xFFFF}}, kCF | kOF},
      {"IMUL FF x FF", {0xF6, 0xEB}, {{kAx, 0xFF}, {kBx, 0xFF}}, kCF | kOF, {{kAx, 0x0001}}, 0},
      {"MUL word",
       {0xF7, 0xE3},
       {{kAx, 0xFFFF}, {kBx, 0xFFFF}},
       0,
       {{kAx, 0x0001}, {kDx, 0xFFFE}},
       kCF | kOF},
      {"IMUL word -1 x 2",
       {0xF7, 0xEB},
       {{kAx, 0xFFFF}, {kBx, 0x0002}},
       0,
       {{kAx, 0xFFFE}, {kDx, 0xFFFF}},
       kCF | kOF},
      {"IMUL word 100 x 3",
       {0xF7, 0xEB},
       {{kAx, 100}, {kBx, 3}, {kDx, 0x5555}},
       kCF,
       {{kAx, 300}, {kDx, 0}},
       0},
      {"IMUL AX,BX,0100", {0x69, 0xC3, 0x00, 0x01}, {{kBx, 0x80}}, 0, {{kAx, 0x8000}}, kCF | kOF},
      {"IMUL AX,BX,-1", {0x6B, 0xC3, 0xFF}, {{kBx, 0x8000}}, 0, {{kAx, 0x8000}}, kCF | kOF},
      {"IMUL CX,BX,2", {0x6B, 0xCB, 0x02}, {{kBx, 0xFFFD}}, kCF | kOF, {{kCx, 0xFFFA}}, 0},
  });
}

TEST(CpuAlu, DivideStoresQuotientAndRemainder) {
  RunCases({
      {"DIV 100 / 7", {0xF6, 0xF3}, {{kAx, 100}, {kBx, 7}}, 0, {{kAx, 0x020E}}, 0},
      // IDIV accepts every negative quotient and keeps its low byte.
      {"IDIV -200 / 1", {0xF6, 0xFB}, {{kAx, 0xFF38}, {kBx, 1}}, 0, {{kAx, 0x0038}}, 0},
      {"IDIV -100 / 7", {0xF6, 0xFB}, {{kAx, 0xFF9C}, {kBx, 7}}, 0, {{kAx, 0xFEF2}}, 0},
      {"DIV 65536 / 2",
       {0xF7, 0xF3},
       {{kDx, 1}, {kAx, 0}, {kBx, 2}},
       0,
       {{kAx, 0x8000}, {kDx, 0}},
       0},
      {"IDIV -7 / 2",
       {0xF7, 0xFB},
       {{kDx, 0xFFFF}, {kAx, 0xFFF9}, {kBx, 2}},
       kZF,
       {{kAx, 0xFFFD}, {kDx, 0xFFFF}},
       kZF},
      {"IDIV 7 / -2",
       {0xF7, 0xFB},
       {{kDx, 0}, {kAx, 7}, {kBx, 0xFFFE}},
       0,
       {{kAx, 0xFFFD}, {kDx, 1}},
       0},
  });
}

// The divide interrupt: vector 0 at 0000:0000 points to 0000:0400.
class CpuDivideError : public ::testing::Test {
 protected:
  static void PointVectorZero(CpuRig& rig) {
    rig.PokeWord(0x0000, 0x0400);
    rig.PokeWord(0x0002, 0x0000);
  }
};

TEST_F(CpuDivideError, OverflowEntersInterruptZeroWithRegistersKept) {
  struct Case {
    std::vector<std::uint8_t> code;
    std::uint32_t ax, dx, bx;
    int cost;
  } cases[] = {
      {{0xF6, 0xF3}, 0x0100, 0x1111, 1, 2},       // 256 / 1 > 0xFF
      {{0xF6, 0xF3}, 0x1234, 0x1111, 0, 2 + 15},  // by zero: the cost follows the interrupt
      {{0xF6, 0xFB}, 0x0100, 0x1111, 1, 2},       // IDIV quotient 256
      {{0xF7, 0xFB}, 0x0000, 0x8000, 0xFFFF, 2},  // -2^31 / -1 = +2^31
      {{0xF7, 0xF3}, 0x0000, 0x0001, 1, 2},       // 65536 / 1
      {{0xF7, 0xFB}, 0x0000, 0x0000, 0, 2 + 24},
  };
  for (const Case& c : cases) {
    CpuRig rig(c.code);
    PointVectorZero(rig);
    rig.Set(kAx, c.ax);
    rig.Set(kDx, c.dx);
    rig.Set(kBx, c.bx);
    rig.Set(kFlags, kIF | kCF);
    EXPECT_EQ(rig.Step(), c.cost);
    EXPECT_EQ(rig.Get(kAx), c.ax);
    EXPECT_EQ(rig.Get(kDx), c.dx);
    EXPECT_EQ(rig.Get(kCs), 0x0000u);
    EXPECT_EQ(rig.Ip(), 0x0400u);
    EXPECT_EQ(rig.Flags(), kCF);  // IF cleared by the entry
    // The return address is the instruction after the divide.
    EXPECT_EQ(rig.PeekWord(0x1FFA), 2u);
    EXPECT_EQ(rig.PeekWord(0x1FFC), 0xF000u);
    EXPECT_EQ(rig.PeekWord(0x1FFE), kIF | kCF);
  }
}

TEST(CpuAlu, DecimalAdjustments) {
  RunCases({
      {"DAA 9A", {0x27}, {{kAx, 0x9A}}, 0, {{kAx, 0x00}}, kCF | kPF | kAF | kZF},
      {"DAA 0F", {0x27}, {{kAx, 0x0F}}, 0, {{kAx, 0x15}}, kAF},
      {"DAA keeps AF and CF set", {0x27}, {{kAx, 0x12}}, kAF | kCF, {{kAx, 0x78}}, kCF | kPF | kAF},
      {"DAS 00 with CF", {0x2F}, {{kAx, 0x00}}, kCF, {{kAx, 0xA0}}, kCF | kPF | kSF},
      {"DAS 1F", {0x2F}, {{kAx, 0x1F}}, 0, {{kAx, 0x19}}, kAF},
      {"AAA 0B", {0x37}, {{kAx, 0x010B}}, kZF, {{kAx, 0x0201}}, kCF | kAF | kZF},
      {"AAA 05 clears AF CF", {0x37}, {{kAx, 0x0035}}, kCF, {{kAx, 0x0005}}, 0},
      {"AAS 0B", {0x3F}, {{kAx, 0x020B}}, 0, {{kAx, 0x0105}}, kCF | kAF},
      // The immediate is ignored: the base is always 10.
      {"AAM 25 with imm 00", {0xD4, 0x00}, {{kAx, 0x0025}}, 0, {{kAx, 0x0307}}, 0},
      {"AAM 25 with imm 10", {0xD4, 0x10}, {{kAx, 0xFF25}}, 0, {{kAx, 0x0307}}, 0},
      {"AAM 0", {0xD4, 0x0A}, {{kAx, 0x0000}}, 0, {{kAx, 0x0000}}, kPF | kZF},
      {"AAM 99 flags from AX", {0xD4, 0x0A}, {{kAx, 0x0063}}, 0, {{kAx, 0x0909}}, kPF},
      {"AAD 0307 with imm 00", {0xD5, 0x00}, {{kAx, 0x0307}}, 0, {{kAx, 0x0025}}, 0},
      {"AAD wraps to 8 bits", {0xD5, 0x0A}, {{kAx, 0x1A04}}, 0, {{kAx, 0x0008}}, 0},
      {"AAD 0C08 -> 80", {0xD5, 0x0A}, {{kAx, 0x0C08}}, 0, {{kAx, 0x0080}}, kSF},
  });
}

TEST(CpuAlu, ShiftsAndRotates) {
  RunCases({
      // Counted shifts leave OF alone.
      {"SHL AL,9", {0xC0, 0xE0, 0x09}, {{kAx, 0xFF}}, kOF, {{kAx, 0x00}}, kPF | kAF | kZF | kOF},
      {"SHL AL,20 is a count of 0",
       {0xC0, 0xE0, 0x20},
       {{kAx, 0x81}},
       kCF | kZF,
       {{kAx, 0x81}},
       kCF | kZF},
      {"SHL AL,1 counted", {0xC0, 0xE0, 0x01}, {{kAx, 0xC0}}, 0, {{kAx, 0x80}}, kCF | kAF | kSF},
      {"SHL AX,CL=16",
       {0xD3, 0xE0},
       {{kAx, 0x0001}, {kCx, 16}},
       0,
       {{kAx, 0}},
       kCF | kPF | kAF | kZF},
      {"SHL AX,CL=17", {0xD3, 0xE0}, {{kAx, 0xFFFF}, {kCx, 17}}, kCF, {{kAx, 0}}, kPF | kAF | kZF},
      {"SHR AL,CL=8", {0xD2, 0xE8}, {{kAx, 0x80}, {kCx, 8}}, 0, {{kAx, 0}}, kCF | kPF | kAF | kZF},
      {"SHR AX,4", {0xC1, 0xE8, 0x04}, {{kAx, 0x8018}}, kOF, {{kAx, 0x0801}}, kCF | kAF | kOF},
      {"SAR AL,CL=9", {0xD2, 0xF8}, {{kAx, 0x80}, {kCx, 9}}, 0, {{kAx, 0xFF}}, kCF | kPF | kSF},
      {"SAR AX,3",
       {0xC1, 0xF8, 0x03},
       {{kAx, 0x8004}},
       kAF,
       {{kAx, 0xF000}},
       kCF | kPF | kAF | kSF},
      {"ROL AL,CL=3 keeps OF",
       {0xD2, 0xC0},
       {{kAx, 0x81}, {kCx, 3}},
       kOF | kZF,
       {{kAx, 0x0C}},
       kOF | kZF},
      {"ROR AL,CL=1 counted: no OF", {0xD2, 0xC8}, {{kAx, 0x01}, {kCx, 1}}, 0, {{kAx, 0x80}}, kCF},
      {"RCL AL,CL=9 comes full circle",
       {0xD2, 0xD0},
       {{kAx, 0x00}, {kCx, 9}},
       kCF,
       {{kAx, 0x00}},
       kCF},
      {"RCL AX,1 counted", {0xC1, 0xD0, 0x01}, {{kAx, 0x8000}}, 0, {{kAx, 0x0000}}, kCF},
      {"RCR AX,CL=1", {0xD3, 0xD8}, {{kAx, 0x0001}, {kCx, 1}}, kCF, {{kAx, 0x8000}}, kCF},
      {"ROL AX,4", {0xC1, 0xC0, 0x04}, {{kAx, 0x1234}}, kCF, {{kAx, 0x2341}}, kCF},
      {"ROR AX,4", {0xC1, 0xC8, 0x04}, {{kAx, 0x1234}}, 0, {{kAx, 0x4123}}, 0},
      {"field 6 counted does nothing", {0xC0, 0xF0, 0x03}, {{kAx, 0x81}}, kZF, {{kAx, 0x81}}, kZF},
      // By one: OF from the sign change.
      {"ROL AL,1", {0xD0, 0xC0}, {{kAx, 0x80}}, 0, {{kAx, 0x01}}, kCF | kOF},
      {"ROR AL,1", {0xD0, 0xC8}, {{kAx, 0x01}}, 0, {{kAx, 0x80}}, kCF | kOF},
      {"RCL AL,1", {0xD0, 0xD0}, {{kAx, 0x80}}, 0, {{kAx, 0x00}}, kCF | kOF},
      {"RCR AL,1", {0xD0, 0xD8}, {{kAx, 0x01}}, kCF, {{kAx, 0x80}}, kCF | kOF},
      {"RCR AX,1 no carry in", {0xD1, 0xD8}, {{kAx, 0x0002}}, kOF, {{kAx, 0x0001}}, 0},
      {"SHL AL,1", {0xD0, 0xE0}, {{kAx, 0x40}}, 0, {{kAx, 0x80}}, kAF | kSF | kOF},
      {"SHL AX,1", {0xD1, 0xE0}, {{kAx, 0x8001}}, 0, {{kAx, 0x0002}}, kCF | kAF | kOF},
      {"SHR AL,1", {0xD0, 0xE8}, {{kAx, 0x81}}, 0, {{kAx, 0x40}}, kCF | kAF | kOF},
      // SAR by one: the byte form leaves AF alone, the word form sets it.
      {"SAR AL,1", {0xD0, 0xF8}, {{kAx, 0x81}}, 0, {{kAx, 0xC0}}, kCF | kPF | kSF},
      {"SAR AL,1 AF kept", {0xD0, 0xF8}, {{kAx, 0x02}}, kAF | kOF, {{kAx, 0x01}}, kAF},
      {"SAR AX,1", {0xD1, 0xF8}, {{kAx, 0x0001}}, 0, {{kAx, 0x0000}}, kCF | kPF | kAF | kZF},
      {"field 6 by one does nothing", {0xD0, 0xF0}, {{kAx, 0x81}}, kOF, {{kAx, 0x81}}, kOF},
  });
}

}  // namespace
}  // namespace tarvo::test
