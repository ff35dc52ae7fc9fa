#pragma once
// The 0F page: the bit-field instructions TEST1/CLR1/SET1/NOT1, the packed-decimal string
// instructions ADD4S/SUB4S/CMP4S and the nibble rotates ROL4/ROR4.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

// 10-1F: the operation in bits 1-2 of the sub-opcode, the width in bit 0, the bit number from CL
// (10-17) or from an imm8 after the operand (18-1F). 4.
template <bool W>
inline void BitOp(Console& c, std::uint8_t sub) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<W>(c, m);
  const std::uint32_t count = (sub & 0x08) ? Fetch8(c) : GetReg8(cpu, 1);
  const std::uint32_t bit = 1u << (count & (W ? 15u : 7u));
  switch ((sub >> 1) & 3) {
    case 0:  // TEST1: ZF set when the bit is clear
      cpu.zeroVal = (v & bit) ? 1 : 0;
      cpu.carryVal = 0;
      cpu.overVal = 0;
      break;
    case 1: WriteRm<W>(c, m, v & ~bit); break;
    case 2: WriteRm<W>(c, m, v | bit); break;
    default: WriteRm<W>(c, m, v ^ bit); break;
  }
  Charge(c, 4);
}

constexpr std::uint32_t DecimalValue(std::uint32_t b) {
  return (b >> 4) * 10 + (b & 0x0F);
}
constexpr std::uint32_t Packed(std::uint32_t v) {
  return ((v / 10) << 4) | (v % 10);
}

// 20 ADD4S, 22 SUB4S, 26 CMP4S: (CL + 1) / 2 packed bytes from DS:SI (or the override) onto
// ES:DI, indices not wrapped at 16 bits; SI, DI and CL unchanged. ZF ends set only when every
// result byte was 0. 2.
inline void DecimalString(Console& c, std::uint8_t sub) {
  CpuState& cpu = c.cpu;
  const std::uint32_t count = (GetReg8(cpu, 1) + 1u) / 2;
  const std::uint32_t source = DataBase(cpu) + cpu.regs[kSI];
  const std::uint32_t dest = SegBase(cpu, kES) + cpu.regs[kDI];
  cpu.carryVal = 0;
  cpu.zeroVal = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t s = DecimalValue(Read8(c, source + i));
    const std::uint32_t d = DecimalValue(Read8(c, dest + i));
    std::uint32_t result;
    if (sub == 0x20) {
      const std::uint32_t sum = s + d + (CarryFlag(cpu) ? 1 : 0);
      cpu.carryVal = sum > 99 ? 1 : 0;
      result = Packed(sum % 100);
    } else {
      const std::uint32_t e = s + (CarryFlag(cpu) ? 1 : 0);
      std::uint32_t v;
      if (d < e) {
        cpu.carryVal = 1;
        v = d + 100 - e;
      } else {
        cpu.carryVal = 0;
        v = d - e;
      }
      result = Packed(v);
    }
    if (sub != 0x26) Write8(c, dest + i, result);
    if (result != 0) cpu.zeroVal = 1;
  }
  Charge(c, 2);
}

// 28 ROL4 (15/9), 2A ROR4 (19/13): AL's low nibble rotates through the byte operand.
template <bool Left>
inline void NibbleRotate(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<false>(c, m);
  const std::uint32_t al = GetReg8(cpu, 0);
  if constexpr (Left) {
    WriteRm<false>(c, m, ((v << 4) | (al & 0x0F)) & 0xFF);
    SetReg8(cpu, 0, (al & 0xF0) | (v >> 4));
    Charge(c, Cost(m, 15, 9));
  } else {
    WriteRm<false>(c, m, ((al & 0x0F) << 4) | (v >> 4));
    SetReg8(cpu, 0, (al & 0xF0) | (v & 0x0F));
    Charge(c, Cost(m, 19, 13));
  }
}

// 0F: one sub-opcode byte, then the instruction's own operands.
inline void ExtensionPage(Console& c) {
  const std::uint8_t sub = Fetch8(c);
  if (sub >= 0x10 && sub <= 0x1F) {
    if (sub & 1) {
      BitOp<true>(c, sub);
    } else {
      BitOp<false>(c, sub);
    }
    return;
  }
  switch (sub) {
    case 0x20:
    case 0x22:
    case 0x26: DecimalString(c, sub); return;
    case 0x28: NibbleRotate<true>(c); return;
    case 0x2A: NibbleRotate<false>(c); return;
    case 0x92: Charge(c, 2); return;
    case 0x31:
    case 0x33:
    case 0xE0:
    case 0xF0:
    case 0xFF:  // one more byte, ignored
      (void)Fetch8(c);
      ZeroCostStep(c.cpu);
      return;
    default: ZeroCostStep(c.cpu); return;
  }
}

}  // namespace tarvo::cpu::ops
