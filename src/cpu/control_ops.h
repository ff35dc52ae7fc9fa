#pragma once
// Control flow: jumps, conditional jumps, loops, calls, returns, software interrupts and the FF
// group (INC, DEC, CALL, JMP, PUSH r/m16).
#include "cpu/alu_ops.h"
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

inline void JumpRelative(CpuState& cpu, std::uint16_t disp) {
  cpu.regs[kIP] = static_cast<std::uint16_t>(cpu.regs[kIP] + disp);
}

// 70-7F. JL and JGE include a ZF term: with ZF set and SF != OF, JL is not taken and JGE is.
template <unsigned Cond>
inline bool Condition(const CpuState& cpu) {
  const bool less = SignFlag(cpu) != OverflowFlag(cpu);
  switch (Cond) {
    case 0x0: return OverflowFlag(cpu);
    case 0x1: return !OverflowFlag(cpu);
    case 0x2: return CarryFlag(cpu);
    case 0x3: return !CarryFlag(cpu);
    case 0x4: return ZeroFlag(cpu);
    case 0x5: return !ZeroFlag(cpu);
    case 0x6: return CarryFlag(cpu) || ZeroFlag(cpu);
    case 0x7: return !CarryFlag(cpu) && !ZeroFlag(cpu);
    case 0x8: return SignFlag(cpu);
    case 0x9: return !SignFlag(cpu);
    case 0xA: return ParityFlag(cpu);
    case 0xB: return !ParityFlag(cpu);
    case 0xC: return less && !ZeroFlag(cpu);
    case 0xD: return !less || ZeroFlag(cpu);
    case 0xE: return ZeroFlag(cpu) || less;
    default: return !ZeroFlag(cpu) && !less;
  }
}

template <unsigned Cond>
void JumpIf(Console& c) {
  const std::uint16_t disp = FetchDisp8(c);
  if (Condition<Cond>(c.cpu)) {
    JumpRelative(c.cpu, disp);
    Charge(c, 3);
  } else {
    Charge(c, 1);
  }
}

// E0 LOOPNE, E1 LOOPE, E2 LOOP, E3 JCXZ.
template <unsigned Kind>
void Loop(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t disp = FetchDisp8(c);
  bool taken;
  std::int32_t takenCost;
  std::int32_t notTakenCost;
  if constexpr (Kind == 3) {
    taken = cpu.regs[kCX] == 0;
    takenCost = 4;
    notTakenCost = 1;
  } else {
    cpu.regs[kCX] = static_cast<std::uint16_t>(cpu.regs[kCX] - 1);
    taken = cpu.regs[kCX] != 0;
    if constexpr (Kind == 0) taken = taken && !ZeroFlag(cpu);
    if constexpr (Kind == 1) taken = taken && ZeroFlag(cpu);
    takenCost = Kind == 2 ? 5 : 6;
    notTakenCost = Kind == 2 ? 2 : 3;
  }
  if (taken) {
    JumpRelative(cpu, disp);
    Charge(c, takenCost);
  } else {
    Charge(c, notTakenCost);
  }
}

// EB: JMP short; a jump to itself discards most of the remaining budget (idle loop).
inline void JumpShort(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t disp = Fetch8(c);
  Charge(cpu, 4);
  JumpRelative(cpu, static_cast<std::uint16_t>(static_cast<std::int8_t>(disp)));
  if (disp == 0xFE && !cpu.idleSkipBlocked && cpu.cycleCounter > 0) cpu.cycleCounter %= 12;
}

// E9: JMP near. 4.
inline void JumpNear(Console& c) {
  const std::uint16_t disp = Fetch16(c);
  JumpRelative(c.cpu, disp);
  Charge(c, 4);
}

// EA: JMP far. 7.
inline void JumpFar(Console& c) {
  const std::uint16_t ip = Fetch16(c);
  const std::uint16_t cs = Fetch16(c);
  c.cpu.regs[kIP] = ip;
  c.cpu.regs[kCS] = cs;
  Charge(c, 7);
}

// E8: CALL near. 5.
inline void CallNear(Console& c) {
  const std::uint16_t disp = Fetch16(c);
  Push(c, c.cpu.regs[kIP]);
  JumpRelative(c.cpu, disp);
  Charge(c, 5);
}

// 9A: CALL far. 10.
inline void CallFar(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t ip = Fetch16(c);
  const std::uint16_t cs = Fetch16(c);
  Push(c, cpu.regs[kCS]);
  Push(c, cpu.regs[kIP]);
  cpu.regs[kIP] = ip;
  cpu.regs[kCS] = cs;
  Charge(c, 10);
}

// C3 RET, C2 RET imm16. 6.
template <bool Imm>
void ReturnNear(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t extra = Imm ? Fetch16(c) : 0;
  cpu.regs[kIP] = Pop(c);
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] + extra);
  Charge(c, 6);
}

// CB RETF (8), CA RETF imm16 (9).
template <bool Imm>
void ReturnFar(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t extra = Imm ? Fetch16(c) : 0;
  cpu.regs[kIP] = Pop(c);
  cpu.regs[kCS] = Pop(c);
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] + extra);
  Charge(c, Imm ? 9 : 8);
}

// CF IRET: 10, plus the 3 of the flag pop.
inline void InterruptReturn(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[kIP] = Pop(c);
  cpu.regs[kCS] = Pop(c);
  PopFlags(c);
  Charge(c, 10);
}

// CC INT3 (9), CD INT imm8 (10), CE INTO (13 taken, 6 not); the flag push adds 2.
inline void Int3(Console& c) {
  SoftwareInterrupt(c, 3);
  Charge(c, 9);
}
inline void IntImm(Console& c) {
  const std::uint8_t vector = Fetch8(c);
  SoftwareInterrupt(c, vector);
  Charge(c, 10);
}
inline void IntOverflow(Console& c) {
  if (OverflowFlag(c.cpu)) {
    SoftwareInterrupt(c, 4);
    Charge(c, 13);
  } else {
    Charge(c, 6);
  }
}

// FF: INC, DEC, CALL near, CALL far, JMP near, JMP far, PUSH on r/m16; field 7 does nothing.
inline void GroupFF(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  switch (RegField(m)) {
    case 0:
      WriteRm<true>(c, m, Increment<true>(cpu, ReadRm<true>(c, m)));
      Charge(c, Cost(m, 1, 3));
      return;
    case 1:
      WriteRm<true>(c, m, Decrement<true>(cpu, ReadRm<true>(c, m)));
      Charge(c, Cost(m, 1, 3));
      return;
    case 2: {
      const std::uint32_t target = ReadRm<true>(c, m);
      Push(c, cpu.regs[kIP]);
      cpu.regs[kIP] = static_cast<std::uint16_t>(target);
      Charge(c, Cost(m, 5, 6));
      return;
    }
    case 3: {  // the segment comes from the word after the offset (stale for a register)
      const std::uint32_t offset = ReadRm<true>(c, m);
      const std::uint16_t segment = Read16(c, SecondWordAddress(cpu.eaLinear));
      const std::uint16_t oldCs = cpu.regs[kCS];
      cpu.regs[kCS] = segment;
      Push(c, oldCs);
      Push(c, cpu.regs[kIP]);
      cpu.regs[kIP] = static_cast<std::uint16_t>(offset);
      Charge(c, Cost(m, 1, 12));
      return;
    }
    case 4:
      cpu.regs[kIP] = static_cast<std::uint16_t>(ReadRm<true>(c, m));
      Charge(c, Cost(m, 4, 5));
      return;
    case 5: {
      const std::uint32_t offset = ReadRm<true>(c, m);
      const std::uint16_t segment = Read16(c, SecondWordAddress(cpu.eaLinear));
      cpu.regs[kIP] = static_cast<std::uint16_t>(offset);
      cpu.regs[kCS] = segment;
      Charge(c, Cost(m, 1, 10));
      return;
    }
    case 6:  // the operand is read before SP moves: PUSH SP pushes the old SP
      Push(c, ReadRm<true>(c, m));
      Charge(c, Cost(m, 1, 2));
      return;
    default:
      DecodeRm(c, m);
      ZeroCostStep(cpu);
      return;
  }
}

}  // namespace tarvo::cpu::ops
