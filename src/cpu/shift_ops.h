#pragma once
// Shifts and rotates: C0/C1 by an immediate, D0/D1 by one, D2/D3 by CL. The reg field selects
// ROL ROR RCL RCR SHL SHR (none) SAR.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

// By one. v is the zero-extended operand; returns the value to store.
template <bool W>
inline std::uint32_t ShiftOnce(CpuState& cpu, unsigned op, std::uint32_t v) {
  constexpr auto kTopU = static_cast<std::uint32_t>(kTop<W>);
  constexpr auto kSignU = static_cast<std::uint32_t>(kSign<W>);
  std::uint32_t r;
  switch (op) {
    case 0:  // ROL
      cpu.carryVal = static_cast<std::int32_t>(v & kSignU);
      r = v * 2 + (cpu.carryVal != 0 ? 1 : 0);
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      return r & kMask<W>;
    case 1:  // ROR
      cpu.carryVal = static_cast<std::int32_t>(v & 1);
      r = v / 2 + (cpu.carryVal != 0 ? kSignU : 0);
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      return r & kMask<W>;
    case 2:  // RCL
      r = v * 2 + (cpu.carryVal != 0 ? 1 : 0);
      cpu.carryVal = static_cast<std::int32_t>(r & kTopU);
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      return r & kMask<W>;
    case 3:  // RCR
      r = (v + (cpu.carryVal != 0 ? kTopU : 0)) / 2;
      cpu.carryVal = static_cast<std::int32_t>(v & 1);
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      return r & kMask<W>;
    case 4:  // SHL
      r = v * 2;
      cpu.carryVal = static_cast<std::int32_t>(r & kTopU);
      SetSzp<W>(cpu, static_cast<std::int32_t>(r));
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      cpu.auxVal = 1;
      return r & kMask<W>;
    case 5:  // SHR
      cpu.carryVal = static_cast<std::int32_t>(v & 1);
      r = v / 2;
      SetSzp<W>(cpu, static_cast<std::int32_t>(r));
      cpu.overVal = static_cast<std::int32_t>((v ^ r) & kSignU);
      cpu.auxVal = 1;
      return r;
    default: {  // SAR; the byte form leaves AF alone
      cpu.carryVal = static_cast<std::int32_t>(v & 1);
      std::int32_t s;
      if constexpr (W) {
        s = static_cast<std::int16_t>(v);
      } else {
        s = static_cast<std::int8_t>(v);
      }
      s >>= 1;
      SetSzp<W>(cpu, s);
      cpu.overVal = 0;
      if constexpr (W) cpu.auxVal = 1;
      return static_cast<std::uint32_t>(s) & kMask<W>;
    }
  }
}

// By n (1-31). The rotates touch only CF; no counted form touches OF.
template <bool W>
inline std::uint32_t ShiftCounted(CpuState& cpu, unsigned op, std::uint32_t v, unsigned n) {
  constexpr auto kTopU = static_cast<std::uint32_t>(kTop<W>);
  constexpr auto kSignU = static_cast<std::uint32_t>(kSign<W>);
  switch (op) {
    case 0:  // ROL
      for (unsigned i = 0; i < n; ++i) {
        cpu.carryVal = static_cast<std::int32_t>(v & kSignU);
        v = ((v << 1) & kMask<W>) | (cpu.carryVal != 0 ? 1 : 0);
      }
      return v;
    case 1:  // ROR
      for (unsigned i = 0; i < n; ++i) {
        cpu.carryVal = static_cast<std::int32_t>(v & 1);
        v = (v >> 1) | (cpu.carryVal != 0 ? kSignU : 0);
      }
      return v;
    case 2:  // RCL
      for (unsigned i = 0; i < n; ++i) {
        v = (v << 1) | (cpu.carryVal != 0 ? 1 : 0);
        cpu.carryVal = static_cast<std::int32_t>(v & kTopU);
        v &= kMask<W>;
      }
      return v;
    case 3:  // RCR
      for (unsigned i = 0; i < n; ++i) {
        v |= cpu.carryVal != 0 ? kTopU : 0;
        cpu.carryVal = static_cast<std::int32_t>(v & 1);
        v >>= 1;
      }
      return v;
    case 4: {  // SHL
      const std::uint32_t t = v << n;
      cpu.carryVal = static_cast<std::int32_t>(t & kTopU);
      SetSzp<W>(cpu, static_cast<std::int32_t>(t & kMask<W>));
      cpu.auxVal = 1;
      return t & kMask<W>;
    }
    case 5: {  // SHR
      const std::uint32_t t = v >> (n - 1);
      cpu.carryVal = static_cast<std::int32_t>(t & 1);
      SetSzp<W>(cpu, static_cast<std::int32_t>(t >> 1));
      cpu.auxVal = 1;
      return t >> 1;
    }
    default: {  // SAR; AF unchanged
      std::int32_t t;
      if constexpr (W) {
        t = static_cast<std::int16_t>(v);
      } else {
        t = static_cast<std::int8_t>(v);
      }
      t >>= (n - 1);
      cpu.carryVal = t & 1;
      t >>= 1;
      SetSzp<W>(cpu, t);
      return static_cast<std::uint32_t>(t) & kMask<W>;
    }
  }
}

// D0 / D1.
template <bool W>
void ShiftByOne(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<W>(c, m);
  const unsigned op = RegField(m);
  if (op != 6) WriteRm<W>(c, m, ShiftOnce<W>(c.cpu, op, v));
  Charge(c, Cost(m, 1, 3));
}

// C0 / C1 (Imm) and D2 / D3 (CL). The base cost is charged before the count is looked at; the
// CL forms of the rotates add one cycle per counted step.
template <bool W, bool Imm>
void ShiftCountedBy(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<W>(c, m);
  const unsigned n = (Imm ? Fetch8(c) : GetReg8(c.cpu, 1)) & 0x1Fu;
  Charge(c, Cost(m, 3, 5));
  const unsigned op = RegField(m);
  if (n == 0 || op == 6) return;
  WriteRm<W>(c, m, ShiftCounted<W>(c.cpu, op, v, n));
  if (!Imm && op < 4) Charge(c, static_cast<std::int32_t>(n));
}

}  // namespace tarvo::cpu::ops
