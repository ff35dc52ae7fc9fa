#pragma once
// String instructions, the four repeat prefixes and the segment-override prefixes.
#include "cpu/alu_ops.h"
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

enum StringOp : unsigned { kIns, kOuts, kMovs, kCmps, kStos, kLods, kScas };

// SI and DI step by the operand size, downwards when DF is set; 16-bit wrap.
template <bool W>
inline void StepIndex(CpuState& cpu, unsigned reg) {
  const int delta = (W ? 2 : 1) * (cpu.directionFlag != 0 ? -1 : 1);
  cpu.regs[reg] = static_cast<std::uint16_t>(cpu.regs[reg] + delta);
}

// One execution, with its own cost. The source DS:SI takes the override; ES:DI never does.
template <unsigned Op, bool W>
inline void StringStep(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint32_t source = DataBase(cpu) + cpu.regs[kSI];
  const std::uint32_t dest = SegBase(cpu, kES) + cpu.regs[kDI];
  if constexpr (Op == kMovs) {
    WriteMem<W>(c, dest, ReadMem<W>(c, source));
    StepIndex<W>(cpu, kSI);
    StepIndex<W>(cpu, kDI);
    Charge(cpu, 5);
  } else if constexpr (Op == kCmps) {
    const auto d = static_cast<std::int32_t>(ReadMem<W>(c, source));
    const auto s = static_cast<std::int32_t>(ReadMem<W>(c, dest));
    Alu<W, kSub>(cpu, d, s);
    StepIndex<W>(cpu, kSI);
    StepIndex<W>(cpu, kDI);
    Charge(cpu, 6);
  } else if constexpr (Op == kStos) {
    WriteMem<W>(c, dest, cpu.regs[kAX]);
    StepIndex<W>(cpu, kDI);
    Charge(cpu, 3);
  } else if constexpr (Op == kLods) {
    SetReg<W>(cpu, kAX, ReadMem<W>(c, source));
    StepIndex<W>(cpu, kSI);
    Charge(cpu, 3);
  } else if constexpr (Op == kScas) {
    const auto s = static_cast<std::int32_t>(ReadMem<W>(c, dest));
    Alu<W, kSub>(cpu, static_cast<std::int32_t>(GetReg<W>(cpu, kAX)), s);
    StepIndex<W>(cpu, kDI);
    Charge(cpu, 4);
  } else if constexpr (Op == kIns) {
    const std::uint32_t port = cpu.regs[kDX];
    Write8(c, dest, core::PortRead(c, port & 0xFF));
    if constexpr (W) {
      const std::uint32_t high = SegBase(cpu, kES) + static_cast<std::uint16_t>(cpu.regs[kDI] + 1);
      Write8(c, high, core::PortRead(c, (port + 1) & 0xFF));
    }
    StepIndex<W>(cpu, kDI);
    Charge(cpu, 6);
  } else {  // kOuts
    const std::uint32_t port = cpu.regs[kDX];
    core::PortWrite(c, port & 0xFF, Read8(c, source));
    if constexpr (W) {
      const std::uint32_t high = DataBase(cpu) + static_cast<std::uint16_t>(cpu.regs[kSI] + 1);
      core::PortWrite(c, (port + 1) & 0xFF, Read8(c, high));
    }
    StepIndex<W>(cpu, kSI);
    Charge(cpu, 7);
  }
}

// A4-AF, 6C-6F without a repeat prefix.
template <unsigned Op, bool W>
void StringOnce(Console& c) {
  StringStep<Op, W>(c);
}

// Extra cost per step on top of the step's own: REP (F3) and REPNE (F2). The F3 OUTS refund
// of one cycle is a negative extra.
constexpr std::int32_t kRepExtra[7] = {0, -1, 2, 4, 3, 3, 4};
constexpr std::int32_t kRepneExtra[7] = {0, 0, 0, 3, 0, 0, 5};

// The repeat loop of `prefix` (F3, F2, 64, 65) over string opcode Op; CX counts down.
template <unsigned Op, bool W>
void Repeat(Console& c, std::uint8_t prefix) {
  CpuState& cpu = c.cpu;
  std::uint32_t n = cpu.regs[kCX];
  constexpr bool kCompares = Op == kCmps || Op == kScas;
  if (prefix == 0xF3 || (prefix == 0xF2 && kCompares)) {
    // Resumable: the budget is checked before every step, and a suspended repeat backs IP off
    // to its prefix (or to the override byte) so the next slice runs it again, setup included.
    const std::int32_t extra = prefix == 0xF3 ? kRepExtra[Op] : kRepneExtra[Op];
    Charge(cpu, 5);
    while (n != 0) {
      if (cpu.cycleCounter < 0) {
        cpu.regs[kIP] = static_cast<std::uint16_t>(cpu.regs[kIP] - (cpu.segOverride ? 3 : 2));
        break;
      }
      StringStep<Op, W>(c);
      --n;
      Charge(cpu, extra);
      if constexpr (kCompares) {
        if (ZeroFlag(cpu) != (prefix == 0xF3)) break;
      }
    }
  } else if (prefix == 0xF2) {
    Charge(cpu, 2);
    for (; n != 0; --n) StringStep<Op, W>(c);
  } else {
    // 64 repeats while CF is clear, 65 while it is set, tested after every step.
    Charge(cpu, 2);
    const bool whileCarry = prefix == 0x65;
    while (n != 0) {
      StringStep<Op, W>(c);
      --n;
      if (n == 0 || CarryFlag(cpu) != whileCarry) break;
    }
  }
  cpu.regs[kCX] = static_cast<std::uint16_t>(n);
}

constexpr bool IsSegmentPrefix(std::uint8_t b) {
  return b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E;
}
constexpr bool IsRepeatPrefix(std::uint8_t b) {
  return b == 0xF2 || b == 0xF3 || b == 0x64 || b == 0x65;
}

inline void SetOverride(CpuState& cpu, std::uint8_t prefix) {
  cpu.segOverride = true;
  cpu.overrideBase = SegBase(cpu, kES + ((prefix >> 3) & 3));  // 26 ES, 2E CS, 36 SS, 3E DS
}

// Runs the repeat loop when b is one of the fourteen string opcodes; false otherwise.
inline bool RepeatString(Console& c, std::uint8_t prefix, std::uint8_t b) {
  switch (b) {
    case 0x6C: Repeat<kIns, false>(c, prefix); return true;
    case 0x6D: Repeat<kIns, true>(c, prefix); return true;
    case 0x6E: Repeat<kOuts, false>(c, prefix); return true;
    case 0x6F: Repeat<kOuts, true>(c, prefix); return true;
    case 0xA4: Repeat<kMovs, false>(c, prefix); return true;
    case 0xA5: Repeat<kMovs, true>(c, prefix); return true;
    case 0xA6: Repeat<kCmps, false>(c, prefix); return true;
    case 0xA7: Repeat<kCmps, true>(c, prefix); return true;
    case 0xAA: Repeat<kStos, false>(c, prefix); return true;
    case 0xAB: Repeat<kStos, true>(c, prefix); return true;
    case 0xAC: Repeat<kLods, false>(c, prefix); return true;
    case 0xAD: Repeat<kLods, true>(c, prefix); return true;
    case 0xAE: Repeat<kScas, false>(c, prefix); return true;
    case 0xAF: Repeat<kScas, true>(c, prefix); return true;
    default: return false;
  }
}

// Longest prefix chain run as one instruction; a longer one (only ever seen in runaway code)
// ends the instruction there, so that a code segment made of prefixes cannot hold the host.
constexpr int kMaxPrefixBytes = 15;

// A prefixed instruction, from its first prefix byte b. Prefixes nest: each segment override
// (1 cycle) replaces the pending one; a repeat prefix takes an override byte right after it (2
// cycles), then repeats a string opcode or runs any other opcode once, as if unprefixed. Run as
// a loop rather than by recursion; the override is cleared once the whole instruction is done.
inline void RunPrefixed(Console& c, std::uint8_t b, const Handler* table) {
  CpuState& cpu = c.cpu;
  for (int count = 0;; ++count) {
    if (count == kMaxPrefixBytes) {
      ZeroCostStep(cpu);
      break;
    }
    if (IsSegmentPrefix(b)) {
      SetOverride(cpu, b);
      Charge(cpu, 1);
      b = Fetch8(c);
      continue;
    }
    if (IsRepeatPrefix(b)) {
      const std::uint8_t prefix = b;
      b = Fetch8(c);
      if (IsSegmentPrefix(b)) {
        SetOverride(cpu, b);
        Charge(cpu, 2);
        b = Fetch8(c);
      }
      if (RepeatString(c, prefix, b)) break;
      continue;
    }
    table[b](c);
    break;
  }
  cpu.segOverride = false;
}

}  // namespace tarvo::cpu::ops
