#pragma once
// Ports, flag control, NOP with the idle-loop shortcut, HLT, LOCK, WAIT and the undefined
// encodings.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

// E4/E5 IN from an immediate port, EC/ED IN from DX. The word's high byte comes from the next
// port (port numbers are 8 bits: 0xFF + 1 is port 0). 6.
template <bool W, bool FromDx>
void In(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint32_t port = FromDx ? cpu.regs[kDX] : Fetch8(c);
  SetReg8(cpu, 0, core::PortRead(c, port & 0xFF));
  if constexpr (W) SetReg8(cpu, 4, core::PortRead(c, (port + 1) & 0xFF));
  Charge(c, 6);
}

// E6/E7 OUT to an immediate port, EE/EF OUT to DX. 6.
template <bool W, bool ToDx>
void Out(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint32_t port = ToDx ? cpu.regs[kDX] : Fetch8(c);
  core::PortWrite(c, port & 0xFF, GetReg8(cpu, 0));
  if constexpr (W) core::PortWrite(c, (port + 1) & 0xFF, GetReg8(cpu, 4));
  Charge(c, 6);
}

// F5 CMC, F8 CLC, F9 STC, FA CLI, FB STI, FC CLD, FD STD. 4.
template <std::uint8_t Opcode>
void FlagControl(Console& c) {
  CpuState& cpu = c.cpu;
  if constexpr (Opcode == 0xF5) cpu.carryVal = CarryFlag(cpu) ? 0 : 1;
  if constexpr (Opcode == 0xF8) cpu.carryVal = 0;
  if constexpr (Opcode == 0xF9) cpu.carryVal = 1;
  if constexpr (Opcode == 0xFA) cpu.interruptFlag = 0;
  if constexpr (Opcode == 0xFB) cpu.interruptFlag = 1;
  if constexpr (Opcode == 0xFC) cpu.directionFlag = 0;
  if constexpr (Opcode == 0xFD) cpu.directionFlag = 1;
  Charge(c, 4);
}

// 90 NOP: 1. A NOP followed by EB FD (a jump back to it) is a busy-wait loop: most of the
// remaining budget is discarded, leaving the loop a small remainder to run through exactly.
inline void Nop(Console& c) {
  CpuState& cpu = c.cpu;
  Charge(cpu, 1);
  if (cpu.idleSkipBlocked || cpu.cycleCounter <= 0) return;
  const std::uint32_t a = SegBase(cpu, kCS) + cpu.regs[kIP];
  if (Read8(c, a) == 0xEB && Read8(c, a + 1) == 0xFD) cpu.cycleCounter %= 15;
}

// F4 HLT: the counter drops to 0, so the slice ends after the next instruction that costs.
inline void Halt(Console& c) {
  c.cpu.cycleCounter = 0;
  ZeroCostStep(c.cpu);
}

// F0 LOCK: a separate 1-cycle instruction that turns the idle-loop shortcut off.
inline void Lock(Console& c) {
  c.cpu.idleSkipBlocked = true;
  Charge(c, 1);
}

// 9B WAIT: nothing, no cost.
inline void Wait(Console& c) {
  ZeroCostStep(c.cpu);
}

// 63, 66, 67, F1: nothing. 10.
inline void Undefined(Console& c) {
  Charge(c, 10);
}

// D8-DF: the ModR/M byte is fetched and ignored (no displacement, no operand). 3.
inline void Escape(Console& c) {
  (void)Fetch8(c);
  Charge(c, 3);
}

}  // namespace tarvo::cpu::ops
