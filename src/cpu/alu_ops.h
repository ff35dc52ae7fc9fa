#pragma once
// Arithmetic and logic: the eight two-operand operations, INC/DEC, TEST, NOT/NEG, multiply and
// divide, three-operand IMUL and the BCD adjustments.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

enum AluOp : unsigned { kAdd, kOr, kAdc, kSbb, kAnd, kSub, kXor, kCmp };

// d and s are zero-extended operands; returns the untruncated result. ADC and SBB add the carry
// to s before the formulas, untruncated (s = 0xFF with CF set is 0x100).
template <bool W, unsigned Op>
inline std::int32_t Alu(CpuState& cpu, std::int32_t d, std::int32_t s) {
  std::int32_t r;
  if constexpr (Op == kAdd || Op == kAdc) {
    if constexpr (Op == kAdc) s += CarryFlag(cpu) ? 1 : 0;
    r = d + s;
    cpu.carryVal = r & kTop<W>;
    cpu.overVal = (r ^ s) & (r ^ d) & kSign<W>;
    cpu.auxVal = (r ^ s ^ d) & 0x10;
  } else if constexpr (Op == kSub || Op == kSbb || Op == kCmp) {
    if constexpr (Op == kSbb) s += CarryFlag(cpu) ? 1 : 0;
    r = d - s;
    cpu.carryVal = r & kTop<W>;
    cpu.overVal = (d ^ s) & (d ^ r) & kSign<W>;
    cpu.auxVal = (d ^ s ^ r) & 0x10;
  } else {
    if constexpr (Op == kOr) r = d | s;
    if constexpr (Op == kAnd) r = d & s;
    if constexpr (Op == kXor) r = d ^ s;
    cpu.carryVal = 0;
    cpu.overVal = 0;
    cpu.auxVal = 0;
  }
  SetSzp<W>(cpu, r);
  return r;
}

template <bool W>
inline std::int32_t AluBy(CpuState& cpu, unsigned op, std::int32_t d, std::int32_t s) {
  switch (op & 7) {
    case kAdd: return Alu<W, kAdd>(cpu, d, s);
    case kOr: return Alu<W, kOr>(cpu, d, s);
    case kAdc: return Alu<W, kAdc>(cpu, d, s);
    case kSbb: return Alu<W, kSbb>(cpu, d, s);
    case kAnd: return Alu<W, kAnd>(cpu, d, s);
    case kSub: return Alu<W, kSub>(cpu, d, s);
    case kXor: return Alu<W, kXor>(cpu, d, s);
    default: return Alu<W, kCmp>(cpu, d, s);
  }
}

// 00/01, 08/09 ... 38/39: r/m = r/m op reg. 1/3, CMP 1/2.
template <unsigned Op, bool W>
void AluRmReg(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const auto d = static_cast<std::int32_t>(ReadRm<W>(c, m));
  const auto s = static_cast<std::int32_t>(GetReg<W>(c.cpu, RegField(m)));
  const std::int32_t r = Alu<W, Op>(c.cpu, d, s);
  if constexpr (Op == kCmp) {
    Charge(c, Cost(m, 1, 2));
  } else {
    WriteRm<W>(c, m, static_cast<std::uint32_t>(r));
    Charge(c, Cost(m, 1, 3));
  }
}

// 02/03 ... 3A/3B: reg = reg op r/m. 1/2.
template <unsigned Op, bool W>
void AluRegRm(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const auto s = static_cast<std::int32_t>(ReadRm<W>(c, m));
  const unsigned reg = RegField(m);
  const auto d = static_cast<std::int32_t>(GetReg<W>(c.cpu, reg));
  const std::int32_t r = Alu<W, Op>(c.cpu, d, s);
  if constexpr (Op != kCmp) SetReg<W>(c.cpu, reg, static_cast<std::uint32_t>(r));
  Charge(c, Cost(m, 1, 2));
}

// 04/05 ... 3C/3D: AL or AX op immediate. 1.
template <unsigned Op, bool W>
void AluAccImm(Console& c) {
  const auto s = static_cast<std::int32_t>(FetchImm<W>(c));
  const auto d = static_cast<std::int32_t>(GetReg<W>(c.cpu, kAX));
  const std::int32_t r = Alu<W, Op>(c.cpu, d, s);
  if constexpr (Op != kCmp) SetReg<W>(c.cpu, kAX, static_cast<std::uint32_t>(r));
  Charge(c, 1);
}

// 80, 81, 82, 83: r/m op immediate, the operation in the reg field. 1/3, CMP included.
// Imm: 1 imm8, 2 imm16, 3 imm8 sign-extended to a word.
template <bool W, int Imm>
void AluGroup(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const auto d = static_cast<std::int32_t>(ReadRm<W>(c, m));
  std::int32_t s;
  if constexpr (Imm == 1) s = Fetch8(c);
  if constexpr (Imm == 2) s = Fetch16(c);
  if constexpr (Imm == 3) s = FetchDisp8(c);
  const unsigned op = RegField(m);
  const std::int32_t r = AluBy<W>(c.cpu, op, d, s);
  if (op != kCmp) WriteRm<W>(c, m, static_cast<std::uint32_t>(r));
  Charge(c, Cost(m, 1, 3));
}

// 84/85: r/m AND reg, flags only. 1/2.
template <bool W>
void TestRmReg(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const auto d = static_cast<std::int32_t>(ReadRm<W>(c, m));
  Alu<W, kAnd>(c.cpu, d, static_cast<std::int32_t>(GetReg<W>(c.cpu, RegField(m))));
  Charge(c, Cost(m, 1, 2));
}

// A8/A9: AL or AX AND immediate, flags only. 1.
template <bool W>
void TestAccImm(Console& c) {
  const auto s = static_cast<std::int32_t>(FetchImm<W>(c));
  Alu<W, kAnd>(c.cpu, static_cast<std::int32_t>(GetReg<W>(c.cpu, kAX)), s);
  Charge(c, 1);
}

// INC and DEC leave CF alone; OF only at the one value that overflows.
template <bool W>
inline std::uint32_t Increment(CpuState& cpu, std::uint32_t d) {
  const std::int32_t r = static_cast<std::int32_t>(d) + 1;
  cpu.overVal = (d == static_cast<std::uint32_t>(kSign<W> - 1)) ? 1 : 0;
  cpu.auxVal = (static_cast<std::int32_t>(d) ^ 1 ^ r) & 0x10;
  SetSzp<W>(cpu, r);
  return static_cast<std::uint32_t>(r) & kMask<W>;
}
template <bool W>
inline std::uint32_t Decrement(CpuState& cpu, std::uint32_t d) {
  const std::int32_t r = static_cast<std::int32_t>(d) - 1;
  cpu.overVal = (d == static_cast<std::uint32_t>(kSign<W>)) ? 1 : 0;
  cpu.auxVal = (static_cast<std::int32_t>(d) ^ 1 ^ r) & 0x10;
  SetSzp<W>(cpu, r);
  return static_cast<std::uint32_t>(r) & kMask<W>;
}

// 40-47, 48-4F: INC / DEC word register. 1.
template <unsigned Reg>
void IncReg(Console& c) {
  c.cpu.regs[Reg] = static_cast<std::uint16_t>(Increment<true>(c.cpu, c.cpu.regs[Reg]));
  Charge(c, 1);
}
template <unsigned Reg>
void DecReg(Console& c) {
  c.cpu.regs[Reg] = static_cast<std::uint16_t>(Decrement<true>(c.cpu, c.cpu.regs[Reg]));
  Charge(c, 1);
}

// FE: INC, DEC r/m8; fields 2-7 do nothing after decoding the operand, at no cost.
inline void GroupFE(Console& c) {
  const std::uint8_t m = Fetch8(c);
  switch (RegField(m)) {
    case 0: WriteRm<false>(c, m, Increment<false>(c.cpu, ReadRm<false>(c, m))); break;
    case 1: WriteRm<false>(c, m, Decrement<false>(c.cpu, ReadRm<false>(c, m))); break;
    default:
      DecodeRm(c, m);
      ZeroCostStep(c.cpu);
      return;
  }
  Charge(c, Cost(m, 1, 3));
}

// DIV / IDIV by the zero-extended divisor. A zero divisor enters interrupt 0 and then charges
// the cost; a quotient too large enters it charging nothing more than the flag push. Worked in
// 64 bits, so that no operand pair (−2^31 / −1 included) can trap on the host.
template <bool W, bool Signed>
inline void Divide(Console& c, std::uint32_t divisor, std::int32_t cost) {
  CpuState& cpu = c.cpu;
  if (divisor == 0) {
    SoftwareInterrupt(c, 0);
    Charge(c, cost);
    return;
  }
  std::int64_t q;
  std::int64_t rem;
  if constexpr (Signed) {
    std::int64_t dividend;
    std::int64_t dv;
    if constexpr (W) {
      dividend = static_cast<std::int32_t>((std::uint32_t{cpu.regs[kDX]} << 16) | cpu.regs[kAX]);
      dv = static_cast<std::int16_t>(divisor);
    } else {
      dividend = static_cast<std::int16_t>(cpu.regs[kAX]);
      dv = static_cast<std::int8_t>(divisor);
    }
    q = dividend / dv;  // truncates toward zero; the remainder takes the dividend's sign
    rem = dividend % dv;
  } else {
    std::uint32_t dividend;
    if constexpr (W) {
      dividend = (std::uint32_t{cpu.regs[kDX]} << 16) | cpu.regs[kAX];
    } else {
      dividend = cpu.regs[kAX];
    }
    q = dividend / divisor;
    rem = dividend % divisor;
  }
  // IDIV accepts every negative quotient and stores its low bits.
  if (q > static_cast<std::int64_t>(kMask<W>)) {
    SoftwareInterrupt(c, 0);
    return;
  }
  const auto uq = static_cast<std::uint32_t>(static_cast<std::uint64_t>(q));
  const auto urem = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rem));
  if constexpr (W) {
    cpu.regs[kAX] = static_cast<std::uint16_t>(uq);
    cpu.regs[kDX] = static_cast<std::uint16_t>(urem);
  } else {
    cpu.regs[kAX] = static_cast<std::uint16_t>((uq & 0xFF) | ((urem & 0xFF) << 8));
  }
  Charge(c, cost);
}

// F6 / F7: TEST imm, (none), NOT, NEG, MUL, IMUL, DIV, IDIV on r/m.
template <bool W>
void GroupF6(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  switch (RegField(m)) {
    case 0: {
      const auto d = static_cast<std::int32_t>(ReadRm<W>(c, m));
      const auto s = static_cast<std::int32_t>(FetchImm<W>(c));
      Alu<W, kAnd>(cpu, d, s);
      Charge(c, Cost(m, 1, 2));
      return;
    }
    case 1:  // nothing, and no immediate
      DecodeRm(c, m);
      ZeroCostStep(cpu);
      return;
    case 2:
      WriteRm<W>(c, m, ~ReadRm<W>(c, m) & kMask<W>);
      Charge(c, Cost(m, 1, 3));
      return;
    case 3: {
      const auto d = static_cast<std::int32_t>(ReadRm<W>(c, m));
      const std::int32_t r = -d;
      cpu.carryVal = d != 0 ? 1 : 0;
      SetSzp<W>(cpu, r);
      WriteRm<W>(c, m, static_cast<std::uint32_t>(r) & kMask<W>);
      Charge(c, Cost(m, 1, 3));
      return;
    }
    case 4: {
      const std::uint32_t d = ReadRm<W>(c, m);
      std::uint32_t high;
      if constexpr (W) {
        const std::uint32_t p = std::uint32_t{cpu.regs[kAX]} * d;
        cpu.regs[kAX] = static_cast<std::uint16_t>(p);
        cpu.regs[kDX] = static_cast<std::uint16_t>(p >> 16);
        high = p >> 16;
      } else {
        const std::uint32_t p = GetReg8(cpu, 0) * d;
        cpu.regs[kAX] = static_cast<std::uint16_t>(p);
        high = p >> 8;
      }
      cpu.carryVal = cpu.overVal = high != 0 ? 1 : 0;
      Charge(c, Cost(m, 3, 4));
      return;
    }
    case 5: {
      const std::uint32_t d = ReadRm<W>(c, m);
      std::uint32_t high;
      if constexpr (W) {
        const std::int32_t p =
            std::int32_t{static_cast<std::int16_t>(cpu.regs[kAX])} * static_cast<std::int16_t>(d);
        const auto up = static_cast<std::uint32_t>(p);
        cpu.regs[kAX] = static_cast<std::uint16_t>(up);
        cpu.regs[kDX] = static_cast<std::uint16_t>(up >> 16);
        high = up >> 16;
      } else {
        const std::int32_t p =
            std::int32_t{static_cast<std::int8_t>(GetReg8(cpu, 0))} * static_cast<std::int8_t>(d);
        const auto up = static_cast<std::uint32_t>(p) & 0xFFFF;
        cpu.regs[kAX] = static_cast<std::uint16_t>(up);
        high = up >> 8;
      }
      // The high half being nonzero, the same test as MUL.
      cpu.carryVal = cpu.overVal = high != 0 ? 1 : 0;
      Charge(c, Cost(m, 3, 4));
      return;
    }
    case 6: {
      const std::uint32_t d = ReadRm<W>(c, m);
      Divide<W, false>(c, d, W ? Cost(m, 23, 24) : Cost(m, 15, 16));
      return;
    }
    default: {
      const std::uint32_t d = ReadRm<W>(c, m);
      Divide<W, true>(c, d, W ? Cost(m, 24, 25) : Cost(m, 17, 18));
      return;
    }
  }
}

// 69 / 6B: reg = r/m × immediate (signed); CF and OF when the product leaves the word range.
template <bool Imm16>
void ImulImm(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  const auto d = static_cast<std::int16_t>(ReadRm<true>(c, m));
  const auto s = static_cast<std::int16_t>(Imm16 ? Fetch16(c) : FetchDisp8(c));
  const std::int32_t p = std::int32_t{d} * s;
  cpu.regs[RegField(m)] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(p));
  cpu.carryVal = cpu.overVal = (p < -32768 || p > 32767) ? 1 : 0;
  Charge(c, Cost(m, 3, 4));
}

// 27 DAA / 2F DAS: AF and CF are only ever set.
template <bool Subtract>
void DecimalAdjust(Console& c) {
  CpuState& cpu = c.cpu;
  std::uint32_t al = GetReg8(cpu, 0);
  if (cpu.auxVal != 0 || (al & 0x0F) > 9) {
    al = (Subtract ? al - 6 : al + 6) & 0xFF;
    cpu.auxVal = 1;
  }
  if (cpu.carryVal != 0 || al > 0x9F) {
    al = (Subtract ? al - 0x60 : al + 0x60) & 0xFF;
    cpu.carryVal = 1;
  }
  SetReg8(cpu, 0, al);
  SetSzp<false>(cpu, static_cast<std::int32_t>(al));
  Charge(c, 10);
}

// 37 AAA / 3F AAS.
template <bool Subtract>
void AsciiAdjust(Console& c) {
  CpuState& cpu = c.cpu;
  std::uint32_t al = GetReg8(cpu, 0);
  if (cpu.auxVal != 0 || (al & 0x0F) > 9) {
    al = Subtract ? al - 6 : al + 6;
    const std::uint32_t ah = GetReg8(cpu, 4);
    SetReg8(cpu, 4, Subtract ? ah - 1 : ah + 1);
    cpu.auxVal = cpu.carryVal = 1;
  } else {
    cpu.auxVal = cpu.carryVal = 0;
  }
  SetReg8(cpu, 0, al & 0x0F);
  Charge(c, 9);
}

// D4 AAM: the immediate is fetched but the base is always 10; flags from the whole AX.
inline void Aam(Console& c) {
  CpuState& cpu = c.cpu;
  (void)Fetch8(c);
  const std::uint32_t al = GetReg8(cpu, 0);
  cpu.regs[kAX] = static_cast<std::uint16_t>(((al / 10) << 8) | (al % 10));
  SetSzp<true>(cpu, cpu.regs[kAX]);
  Charge(c, 17);
}

// D5 AAD: the immediate is fetched but the base is always 10.
inline void Aad(Console& c) {
  CpuState& cpu = c.cpu;
  (void)Fetch8(c);
  const std::uint32_t al = (GetReg8(cpu, 4) * 10 + GetReg8(cpu, 0)) & 0xFF;
  cpu.regs[kAX] = static_cast<std::uint16_t>(al);
  SetSzp<false>(cpu, static_cast<std::int32_t>(al));
  Charge(c, 6);
}

}  // namespace tarvo::cpu::ops
