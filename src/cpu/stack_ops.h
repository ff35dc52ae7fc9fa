#pragma once
// The stack: pushes and pops of registers, immediates and flags, PUSHA/POPA, POP r/m16,
// ENTER/LEAVE and BOUND.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

// 50-57: PUSH SP pushes SP as it is after the decrement. 1.
template <unsigned Reg>
void PushReg(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] - 2);
  Write16(c, SegBase(cpu, kSS) + cpu.regs[kSP], cpu.regs[Reg]);
  Charge(c, 1);
}

// 58-5F: the register takes the word, then SP moves on, so POP SP leaves the word + 2. 1.
template <unsigned Reg>
void PopReg(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[Reg] = Read16(c, SegBase(cpu, kSS) + cpu.regs[kSP]);
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] + 2);
  Charge(c, 1);
}

// 06, 0E, 16, 1E: PUSH segment register. 2.
template <unsigned Segment>
void PushSeg(Console& c) {
  Push(c, c.cpu.regs[Segment]);
  Charge(c, 2);
}

// 07, 17, 1F: POP segment register; POP SS turns the idle-loop shortcut off. 3.
template <unsigned Segment>
void PopSeg(Console& c) {
  c.cpu.regs[Segment] = Pop(c);
  if constexpr (Segment == kSS) c.cpu.idleSkipBlocked = true;
  Charge(c, 3);
}

// 68 PUSH imm16, 6A PUSH imm8 sign-extended. 1.
template <bool Imm16>
void PushImm(Console& c) {
  Push(c, Imm16 ? Fetch16(c) : FetchDisp8(c));
  Charge(c, 1);
}

// 9C PUSHF, 9D POPF.
inline void PushF(Console& c) {
  PushFlags(c);
}
inline void PopF(Console& c) {
  PopFlags(c);
}

// 60 PUSHA: AX CX DX BX, the SP from before, BP SI DI. 9.
inline void PushAll(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t sp = cpu.regs[kSP];
  Push(c, cpu.regs[kAX]);
  Push(c, cpu.regs[kCX]);
  Push(c, cpu.regs[kDX]);
  Push(c, cpu.regs[kBX]);
  Push(c, sp);
  Push(c, cpu.regs[kBP]);
  Push(c, cpu.regs[kSI]);
  Push(c, cpu.regs[kDI]);
  Charge(c, 9);
}

// 61 POPA: DI SI BP, one word discarded, BX DX CX AX. 8.
inline void PopAll(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[kDI] = Pop(c);
  cpu.regs[kSI] = Pop(c);
  cpu.regs[kBP] = Pop(c);
  (void)Pop(c);
  cpu.regs[kBX] = Pop(c);
  cpu.regs[kDX] = Pop(c);
  cpu.regs[kCX] = Pop(c);
  cpu.regs[kAX] = Pop(c);
  Charge(c, 8);
}

// 8F: POP r/m16, the reg field ignored. The word is popped before the operand is decoded. 1/3.
inline void PopRm(Console& c) {
  const std::uint16_t v = Pop(c);
  const std::uint8_t m = Fetch8(c);
  DecodeRm(c, m);
  WriteRm<true>(c, m, v);
  Charge(c, Cost(m, 1, 3));
}

// C8 ENTER size16, level8: 19, plus 4 per frame pointer copied from the enclosing frames. The
// copies are read below the new BP without 16-bit wrap, in the override segment or SS.
inline void Enter(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t size = Fetch16(c);
  const std::uint8_t level = Fetch8(c);
  Charge(c, 19);
  Push(c, cpu.regs[kBP]);
  const std::uint16_t frame = cpu.regs[kSP];
  cpu.regs[kBP] = frame;
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] - size);
  const std::uint32_t base = cpu.segOverride ? cpu.overrideBase : SegBase(cpu, kSS);
  for (unsigned i = 1; i < level; ++i) {
    // frame − 2i may go below zero: the linear address is then below the segment's base.
    const std::uint32_t source = base + frame - 2 * i;
    cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] - 2);
    Write16(c, SegBase(cpu, kSS) + cpu.regs[kSP], Read16(c, source));
    Charge(c, 4);
  }
  if (level != 0) Push(c, frame);
}

// C9 LEAVE: SP = BP, pop BP. 2.
inline void Leave(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[kSP] = cpu.regs[kBP];
  cpu.regs[kBP] = Pop(c);
  Charge(c, 2);
}

// 62 BOUND: unsigned bounds at EaLinear and the word after it in its 64 KB block (the register
// form takes the lower bound from the rm register and the upper through the stale EaLinear).
// 13; out of range enters interrupt 5 for 7 more.
inline void Bound(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t lower = ReadRm<true>(c, m);
  const std::uint32_t upper = Read16(c, SecondWordAddress(cpu.eaLinear));
  const std::uint32_t value = cpu.regs[RegField(m)];
  Charge(c, 13);
  if (value < lower || value > upper) {
    SoftwareInterrupt(c, 5);
    Charge(c, 7);
  }
}

}  // namespace tarvo::cpu::ops
