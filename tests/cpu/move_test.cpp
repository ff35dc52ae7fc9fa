// Data movement, flag transfers, the undefined encodings and the 0F extension page.
#include <gtest/gtest.h>

#include <vector>

#include "cpu_rig.h"

namespace tarvo::test {
namespace {

TEST(CpuMove, RegistersMemoryAndImmediates) {
  CpuRig rig({0xB4, 0x12, 0xB0, 0x34, 0x88, 0xE7, 0x89, 0x07, 0x8A, 0x4F, 0x01, 0xC7, 0x47,
              0x02, 0xEF, 0xBE, 0xC6, 0x07, 0x99, 0xA0, 0x03, 0x10, 0xA3, 0x10, 0x10});
  rig.Set(kBx, 0x1000);
  rig.Step();  // MOV AH, 12
  rig.Step();  // MOV AL, 34
  EXPECT_EQ(rig.Get(kAx), 0x1234u);
  rig.Step();  // MOV BH, AH
  EXPECT_EQ(rig.Get(kBx), 0x1200u);
  rig.Set(kBx, 0x1000);
  rig.Step();  // MOV [BX], AX
  EXPECT_EQ(rig.PeekWord(0x1000), 0x1234u);
  rig.Step();  // MOV CL, [BX+1]
  EXPECT_EQ(rig.Get(kCx) & 0xFF, 0x12u);
  rig.Step();  // MOV WORD [BX+2], BEEF
  EXPECT_EQ(rig.PeekWord(0x1002), 0xBEEFu);
  rig.Step();  // MOV BYTE [BX], 99
  EXPECT_EQ(rig.Peek(0x1000), 0x99u);
  rig.Step();  // MOV AL, [1003]
  EXPECT_EQ(rig.Get(kAx), 0x12BEu);
  rig.Step();  // MOV [1010], AX
  EXPECT_EQ(rig.PeekWord(0x1010), 0x12BEu);
}

TEST(CpuMove, SegmentRegisterMoves) {
  // MOV ES, AX; MOV AX, CS; 8C with field 4 stores IP; 8E with field 5 writes nothing.
  CpuRig rig({0x8E, 0xC0, 0x8C, 0xC8, 0x8C, 0xE1, 0x8E, 0xEB});
  rig.Set(kAx, 0x4321);
  EXPECT_EQ(rig.Step(), 2);
  EXPECT_EQ(rig.Get(kEs), 0x4321u);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 0xF000u);
  rig.Step();
  EXPECT_EQ(rig.Get(kCx), 6u);  // IP after the instruction
  const std::uint32_t before[] = {rig.Get(kEs), rig.Get(kCs), rig.Get(kSs), rig.Get(kDs)};
  EXPECT_EQ(rig.Step(), 2);
  EXPECT_EQ(rig.Get(kEs), before[0]);
  EXPECT_EQ(rig.Get(kCs), before[1]);
  EXPECT_EQ(rig.Get(kSs), before[2]);
  EXPECT_EQ(rig.Get(kDs), before[3]);
  EXPECT_EQ(rig.Ip(), 8u);
}

TEST(CpuMove, MovToCsTakesEffectAtOnce) {
  CpuRig rig({0x8E, 0xC8});
  rig.Set(kAx, 0x0000);
  rig.Poke(0x0002, 0x40);  // INC AX at 0000:0002
  rig.Step();
  EXPECT_EQ(rig.Get(kCs), 0u);
  rig.Step();
  EXPECT_EQ(rig.Get(kAx), 1u);
}

TEST(CpuMove, ExchangeLeaAndConversions) {
  CpuRig rig({0x87, 0x07, 0x93, 0x8D, 0x40, 0x05, 0x8D, 0xC1, 0x98, 0x99, 0xD7});
  rig.Set(kBx, 0x1000);
  rig.Set(kAx, 0x1111);
  rig.PokeWord(0x1000, 0x2222);
  rig.Step();  // XCHG AX, [BX]
  EXPECT_EQ(rig.Get(kAx), 0x2222u);
  EXPECT_EQ(rig.PeekWord(0x1000), 0x1111u);
  rig.Step();  // XCHG AX, BX
  EXPECT_EQ(rig.Get(kAx), 0x1000u);
  EXPECT_EQ(rig.Get(kBx), 0x2222u);
  rig.Set(kBx, 0xFFFF);
  rig.Set(kSi, 2);
  rig.Step();  // LEA AX, [BX+SI+5] wraps to 6
  EXPECT_EQ(rig.Get(kAx), 6u);
  rig.Step();  // LEA AX, CX: no address, AX unchanged
  EXPECT_EQ(rig.Get(kAx), 6u);
  rig.Set(kAx, 0x0080);
  rig.Step();  // CBW
  EXPECT_EQ(rig.Get(kAx), 0xFF80u);
  rig.Step();  // CWD
  EXPECT_EQ(rig.Get(kDx), 0xFFFFu);
  rig.Set(kBx, 0x1FFF);
  rig.Set(kAx, 0x0002);
  rig.Poke(0x2001, 0x5C);
  rig.Step();  // XLAT: [BX + AL]
  EXPECT_EQ(rig.Get(kAx), 0x005Cu);
}

TEST(CpuMove, FarPointerLoadsWrapWithinTheir64KBlock) {
  ImageOptions sram;
  sram.saveType = 0x01;
  CpuRig rig({0xC4, 0x07, 0xC5, 0xCB}, sram);
  rig.Set(kDs, 0x1000);
  rig.Set(kBx, 0xFFFE);  // linear 0x1FFFE
  rig.PokeWord(0x1FFFE, 0x1234);
  rig.PokeWord(0x10000, 0x5678);
  rig.Step();  // LES AX, [BX]
  EXPECT_EQ(rig.Get(kAx), 0x1234u);
  EXPECT_EQ(rig.Get(kEs), 0x5678u);
  rig.Set(kBx, 0x4444);
  rig.Step();  // LDS CX, BX: CX = BX, DS from the stale EaLinear
  EXPECT_EQ(rig.Get(kCx), 0x4444u);
  EXPECT_EQ(rig.Get(kDs), 0x5678u);
}

TEST(CpuMove, FlagTransfers) {
  CpuRig rig({0x9F, 0x9E, 0xD6, 0xF5, 0xD6, 0xF9, 0xFD, 0xFB, 0x9C, 0x9D});
  rig.Set(kFlags, 0x0FD5);
  rig.Step();  // LAHF
  EXPECT_EQ(rig.Get(kAx) >> 8, 0xD5u);
  rig.Set(kAx, 0x0000);
  rig.Step();  // SAHF: CF PF AF ZF SF cleared, TF IF DF OF kept
  EXPECT_EQ(rig.Flags(), 0x0F00u);
  rig.Step();  // SALC with CF clear
  EXPECT_EQ(rig.Get(kAx), 0x0000u);
  rig.Step();  // CMC
  rig.Step();  // SALC with CF set
  EXPECT_EQ(rig.Get(kAx), 0x00FFu);
  rig.Set(kFlags, 0);
  rig.Step();  // STC
  rig.Step();  // STD
  rig.Step();  // STI
  EXPECT_EQ(rig.Flags(), kCF | kDF | kIF);
  rig.Step();  // PUSHF
  EXPECT_EQ(rig.PeekWord(0x1FFE), kCF | kDF | kIF);
  rig.PokeWord(0x1FFE, 0xFFFF);
  rig.Step();  // POPF
  EXPECT_EQ(rig.Flags(), 0x0FD5u);
}

TEST(CpuMove, OddEncodingsConsumeTheirBytes) {
  // D9 with mod 10 takes only its ModR/M byte: the displacement bytes run as INC AX, INC CX.
  CpuRig esc({0xD9, 0x80, 0x40, 0x41});
  EXPECT_EQ(esc.Step(), 3);
  esc.Step();
  esc.Step();
  EXPECT_EQ(esc.Get(kAx), 1u);
  EXPECT_EQ(esc.Get(kCx), 1u);
  // F6 /1 fetches no immediate: the next byte is the next opcode.
  CpuRig none({0xF6, 0xC8, 0x40});
  EXPECT_EQ(none.Step(), 1);
  EXPECT_EQ(none.Get(kAx), 1u);
  // FF /7 with a disp16 decodes its operand and does nothing.
  CpuRig ff7({0xFF, 0xBF, 0x00, 0x10, 0x40});
  EXPECT_EQ(ff7.Step(), 1);
  EXPECT_EQ(ff7.Get(kAx), 1u);
  // 63, 66, 67, F1: ten cycles, one byte.
  CpuRig undefined({0x63, 0x66, 0x67, 0xF1});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(undefined.Step(), 10);
  EXPECT_EQ(undefined.Ip(), 4u);
}

TEST(CpuExtension, BitInstructions) {
  CpuRig rig({0x0F, 0x10, 0xC0, 0x0F, 0x15, 0xC1, 0x0F, 0x1F, 0xC3, 0x0F, 0x0F, 0x1A, 0x07, 0x03,
              0x0F, 0x19, 0xC3, 0x0F});
  rig.Set(kAx, 0x0008);
  rig.Set(kCx, 0x000B);  // CL = 11: bit 3 of a byte
  rig.Set(kFlags, kCF | kOF);
  rig.Step();  // TEST1 AL, CL: bit 3 set -> ZF clear; CF, OF cleared
  EXPECT_EQ(rig.Flags() & (kZF | kCF | kOF), 0u);
  rig.Set(kCx, 0x0009);
  rig.Step();  // SET1 CX, CL: bit 9 of a word
  EXPECT_EQ(rig.Get(kCx), 0x0209u);
  rig.Set(kBx, 0x1000);
  rig.Step();  // NOT1 BX, 15
  EXPECT_EQ(rig.Get(kBx), 0x9000u);
  rig.Set(kBx, 0x1000);
  rig.Poke(0x1000, 0xFF);
  rig.Set(kFlags, kZF);
  rig.Step();  // CLR1 [BX], 3: flags unchanged
  EXPECT_EQ(rig.Peek(0x1000), 0xF7u);
  EXPECT_EQ(rig.Flags(), kZF);
  rig.Set(kBx, 0x7FFF);
  rig.Step();  // TEST1 BX, 15: clear -> ZF set
  EXPECT_EQ(rig.Flags() & kZF, kZF);
}

TEST(CpuExtension, PackedDecimalStrings) {
  // ADD4S with CL = 3: two bytes, 3412 + 6539 = 9951 (stored low byte first).
  CpuRig add({0x0F, 0x20});
  add.Set(kSi, 0x1100);
  add.Set(kDi, 0x1200);
  add.Set(kCx, 3);
  add.PokeWord(0x1100, 0x3412);
  add.PokeWord(0x1200, 0x6539);
  add.Poke(0x1202, 0x77);
  add.Step();
  EXPECT_EQ(add.PeekWord(0x1200), 0x9951u);
  EXPECT_EQ(add.Peek(0x1202), 0x77u);
  EXPECT_EQ(add.Flags() & (kCF | kZF), 0u);
  EXPECT_EQ(add.Get(kSi), 0x1100u);
  EXPECT_EQ(add.Get(kCx), 3u);
  // A carry out of the first byte: 55 + 55 = 110 -> 10, carry into 00 + 00 -> 01.
  CpuRig carry({0x0F, 0x20});
  carry.Set(kSi, 0x1100);
  carry.Set(kDi, 0x1200);
  carry.Set(kCx, 4);
  carry.Poke(0x1100, 0x55);
  carry.Poke(0x1200, 0x55);
  carry.Step();
  EXPECT_EQ(carry.PeekWord(0x1200), 0x0110u);
  // SUB4S: 10 - 25 borrows: 85 with CF; CMP4S computes the same and stores nothing.
  CpuRig sub({0x0F, 0x22, 0x0F, 0x26});
  sub.Set(kSi, 0x1100);
  sub.Set(kDi, 0x1200);
  sub.Set(kCx, 1);
  sub.Poke(0x1100, 0x25);
  sub.Poke(0x1200, 0x10);
  sub.Step();
  EXPECT_EQ(sub.Peek(0x1200), 0x85u);
  EXPECT_EQ(sub.Flags() & (kCF | kZF), kCF);
  sub.Poke(0x1200, 0x25);
  sub.Step();
  EXPECT_EQ(sub.Peek(0x1200), 0x25u);
  EXPECT_EQ(sub.Flags() & (kCF | kZF), kZF);
  // CL = 0: no bytes; CF clear and ZF set.
  CpuRig empty({0x0F, 0x20});
  empty.Set(kFlags, kCF);
  empty.Step();
  EXPECT_EQ(empty.Flags() & (kCF | kZF), kZF);
}

TEST(CpuExtension, NibbleRotates) {
  CpuRig rig({0x0F, 0x28, 0xC3, 0x0F, 0x2A, 0x07});
  rig.Set(kAx, 0x0012);
  rig.Set(kBx, 0x0034);
  EXPECT_EQ(rig.Step(), 15);  // ROL4 BL
  EXPECT_EQ(rig.Get(kBx), 0x0042u);
  EXPECT_EQ(rig.Get(kAx), 0x0013u);
  rig.Set(kAx, 0x0012);
  rig.Set(kBx, 0x1000);
  rig.Poke(0x1000, 0x34);
  EXPECT_EQ(rig.Step(), 13);  // ROR4 [BX]
  EXPECT_EQ(rig.Peek(0x1000), 0x23u);
  EXPECT_EQ(rig.Get(kAx), 0x0014u);
}

TEST(CpuExtension, EmptySubOpcodesConsumeOnlyTheirBytes) {
  CpuRig rig({0x0F, 0x31, 0x40, 0x41, 0x0F, 0x55, 0x42});
  EXPECT_EQ(rig.Step(), 1);  // 0F 31 swallows the 40; the 41 (INC CX) ends the step
  EXPECT_EQ(rig.Get(kAx), 0u);
  EXPECT_EQ(rig.Get(kCx), 1u);
  EXPECT_EQ(rig.Step(), 1);  // 0F 55 then INC DX
  EXPECT_EQ(rig.Get(kDx), 1u);
}

}  // namespace
}  // namespace tarvo::test
