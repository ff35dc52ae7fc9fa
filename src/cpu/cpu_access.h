#pragma once
// The interpreter's building blocks: register access, instruction fetch, the byte-wide memory
// bus, ModR/M effective addresses, the stack, the lazy flags and cycle charging. Everything here
// is inline: the handlers run one instruction each and are called once per opcode byte.
#include <array>
#include <cstdint>

#include "core/console.h"
#include "core/io_ports.h"
#include "core/memory.h"
#include "cpu/cpu.h"
#include "cpu/cpu_state.h"

namespace tarvo::cpu {

using Handler = void (*)(Console&);

// Entry i = 1 when i has an even number of set bits.
constexpr std::array<std::uint8_t, 256> kParityTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (i >> b) & 1;
    table[i] = (bits % 2 == 0) ? 1 : 0;
  }
  return table;
}();

// One ModR/M byte decoded: the reg and rm fields, and for memory forms the two registers summed
// into the offset (kZero for none), the displacement size and the default segment.
struct ModRm {
  std::uint8_t reg;
  std::uint8_t rm;
  std::uint8_t base1;
  std::uint8_t base2;
  std::uint8_t dispBytes;  // 0, 1 (sign-extended) or 2
  std::uint8_t segment;    // kDS or kSS
};

constexpr std::array<ModRm, 256> kModRmTable = [] {
  // rm:                                 BX+SI BX+DI BP+SI BP+DI  SI     DI     BP     BX
  constexpr std::uint8_t first[8] = {kBX, kBX, kBP, kBP, kSI, kDI, kBP, kBX};
  constexpr std::uint8_t second[8] = {kSI, kDI, kSI, kDI, kZero, kZero, kZero, kZero};
  constexpr std::uint8_t segment[8] = {kDS, kDS, kSS, kSS, kDS, kDS, kSS, kDS};
  std::array<ModRm, 256> table{};
  for (int m = 0; m < 256; ++m) {
    const int mod = m >> 6;
    const int rm = m & 7;
    ModRm& e = table[m];
    e.reg = static_cast<std::uint8_t>((m >> 3) & 7);
    e.rm = static_cast<std::uint8_t>(rm);
    e.base1 = first[rm];
    e.base2 = second[rm];
    e.segment = segment[rm];
    e.dispBytes = static_cast<std::uint8_t>(mod == 3 ? 0 : mod);
    if (mod == 0 && rm == 6) {  // a bare 16-bit address in DS
      e.base1 = kZero;
      e.segment = kDS;
      e.dispBytes = 2;
    }
  }
  return table;
}();

constexpr std::uint8_t RegField(std::uint8_t m) {
  return kModRmTable[m].reg;
}
constexpr bool IsRegister(std::uint8_t m) {
  return m >= 0xC0;
}
constexpr std::int32_t Cost(std::uint8_t m, std::int32_t reg, std::int32_t mem) {
  return IsRegister(m) ? reg : mem;
}

inline void Charge(CpuState& cpu, std::int32_t cycles) {
  cpu.cycleCounter -= cycles;
}
inline void Charge(Console& c, std::int32_t cycles) {
  c.cpu.cycleCounter -= cycles;
}

// An instruction that costs nothing. Ordinary code runs few of them; once a slice has run more
// than its budget allows for, the slice is ended so that such code cannot hold `RunCpu`.
inline void ZeroCostStep(CpuState& cpu) {
  if (--cpu.freeStepsLeft < 0 && cpu.cycleCounter >= 0) cpu.cycleCounter = -1;
}

// ---- Registers -------------------------------------------------------------------------------

// Byte registers 0-7 are AL CL DL BL AH CH DH BH: the low or high byte of AX..BX.
inline std::uint8_t GetReg8(const CpuState& cpu, unsigned n) {
  return static_cast<std::uint8_t>(cpu.regs[n & 3] >> ((n & 4) << 1));
}
inline void SetReg8(CpuState& cpu, unsigned n, std::uint32_t v) {
  const unsigned shift = (n & 4) << 1;
  std::uint16_t& word = cpu.regs[n & 3];
  word = static_cast<std::uint16_t>((word & ~(0xFFu << shift)) | ((v & 0xFFu) << shift));
}

inline std::uint32_t SegBase(const CpuState& cpu, unsigned segment) {
  return std::uint32_t{cpu.regs[segment]} << 4;
}
// The segment of DS:SI sources, direct addresses and XLAT: the override, else DS.
inline std::uint32_t DataBase(const CpuState& cpu) {
  return cpu.segOverride ? cpu.overrideBase : SegBase(cpu, kDS);
}

// ---- Memory: byte calls of the memory map, low byte first ---------------------------------------

inline std::uint8_t Read8(Console& c, std::uint32_t a) {
  return core::MemoryRead(c, a);
}
inline std::uint16_t Read16(Console& c, std::uint32_t a) {
  const std::uint32_t lo = Read8(c, a);
  const std::uint32_t hi = Read8(c, a + 1);
  return static_cast<std::uint16_t>(lo | (hi << 8));
}
inline void Write8(Console& c, std::uint32_t a, std::uint32_t v) {
  core::MemoryWrite(c, a, static_cast<std::uint8_t>(v));
}
inline void Write16(Console& c, std::uint32_t a, std::uint32_t v) {
  Write8(c, a, v);
  Write8(c, a + 1, v >> 8);
}
// The word after a far pointer's offset: +2 wraps within the 64 KB block of the linear address.
inline std::uint32_t SecondWordAddress(std::uint32_t linear) {
  return (linear & 0xF0000u) | ((linear + 2) & 0xFFFFu);
}

// ---- Instruction fetch ------------------------------------------------------------------------

// The byte at CS:ip, setting the code window up for CS when the segment allows it.
std::uint8_t FetchSlow(Console& c, std::uint16_t ip);

inline std::uint8_t Fetch8(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t ip = cpu.regs[kIP];
  cpu.regs[kIP] = static_cast<std::uint16_t>(ip + 1);
  const core::ReadWindows& windows = c.memory.readWindows;
  if (windows.codeSegment == cpu.regs[kCS]) return windows.code[ip];
  return FetchSlow(c, ip);
}
inline std::uint16_t Fetch16(Console& c) {
  const std::uint32_t lo = Fetch8(c);
  const std::uint32_t hi = Fetch8(c);
  return static_cast<std::uint16_t>(lo | (hi << 8));
}
inline std::uint16_t FetchDisp8(Console& c) {
  return static_cast<std::uint16_t>(static_cast<std::int8_t>(Fetch8(c)));
}

// ---- ModR/M operands ----------------------------------------------------------------------------

// Fetches the displacement of memory form m and sets EaOffset and EaLinear.
inline void DecodeEa(Console& c, std::uint8_t m) {
  CpuState& cpu = c.cpu;
  const ModRm& e = kModRmTable[m];
  std::uint32_t disp = 0;
  if (e.dispBytes == 1) {
    disp = FetchDisp8(c);
  } else if (e.dispBytes == 2) {
    disp = Fetch16(c);
  }
  const auto offset =
      static_cast<std::uint16_t>(std::uint32_t{cpu.regs[e.base1]} + cpu.regs[e.base2] + disp);
  cpu.eaOffset = offset;
  cpu.eaLinear = (cpu.segOverride ? cpu.overrideBase : SegBase(cpu, e.segment)) + offset;
}
inline void DecodeRm(Console& c, std::uint8_t m) {
  if (!IsRegister(m)) DecodeEa(c, m);
}

template <bool W>
constexpr std::int32_t kTop = W ? 0x10000 : 0x100;
template <bool W>
constexpr std::int32_t kSign = W ? 0x8000 : 0x80;
template <bool W>
constexpr std::uint32_t kMask = W ? 0xFFFFu : 0xFFu;

template <bool W>
inline std::uint32_t GetReg(const CpuState& cpu, unsigned n) {
  if constexpr (W) {
    return cpu.regs[n];
  } else {
    return GetReg8(cpu, n);
  }
}
template <bool W>
inline void SetReg(CpuState& cpu, unsigned n, std::uint32_t v) {
  if constexpr (W) {
    cpu.regs[n] = static_cast<std::uint16_t>(v);
  } else {
    SetReg8(cpu, n, v);
  }
}
template <bool W>
inline std::uint32_t ReadMem(Console& c, std::uint32_t a) {
  if constexpr (W) {
    return Read16(c, a);
  } else {
    return Read8(c, a);
  }
}
template <bool W>
inline void WriteMem(Console& c, std::uint32_t a, std::uint32_t v) {
  if constexpr (W) {
    Write16(c, a, v);
  } else {
    Write8(c, a, v);
  }
}
template <bool W>
inline std::uint32_t FetchImm(Console& c) {
  if constexpr (W) {
    return Fetch16(c);
  } else {
    return Fetch8(c);
  }
}
// Reads the r/m operand of m, decoding its effective address first for memory forms.
template <bool W>
inline std::uint32_t ReadRm(Console& c, std::uint8_t m) {
  if (IsRegister(m)) return GetReg<W>(c.cpu, m & 7u);
  DecodeEa(c, m);
  return ReadMem<W>(c, c.cpu.eaLinear);
}
// Writes the r/m operand of m; a memory form must have been decoded already.
template <bool W>
inline void WriteRm(Console& c, std::uint8_t m, std::uint32_t v) {
  if (IsRegister(m)) {
    SetReg<W>(c.cpu, m & 7u, v);
  } else {
    WriteMem<W>(c, c.cpu.eaLinear, v);
  }
}

// ---- Stack: SS:SP, never overridden -----------------------------------------------------------

inline void Push(Console& c, std::uint32_t v) {
  CpuState& cpu = c.cpu;
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] - 2);
  Write16(c, SegBase(cpu, kSS) + cpu.regs[kSP], v);
}
inline std::uint16_t Pop(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t v = Read16(c, SegBase(cpu, kSS) + cpu.regs[kSP]);
  cpu.regs[kSP] = static_cast<std::uint16_t>(cpu.regs[kSP] + 2);
  return v;
}

// ---- Lazy flags -------------------------------------------------------------------------------

template <bool W>
inline void SetSzp(CpuState& cpu, std::int32_t r) {
  std::int32_t v;
  if constexpr (W) {
    v = static_cast<std::int16_t>(r);
  } else {
    v = static_cast<std::int8_t>(r);
  }
  cpu.signVal = v;
  cpu.zeroVal = v;
  cpu.parityVal = v;
}

inline bool CarryFlag(const CpuState& cpu) {
  return cpu.carryVal != 0;
}
inline bool ZeroFlag(const CpuState& cpu) {
  return cpu.zeroVal == 0;
}
inline bool SignFlag(const CpuState& cpu) {
  return cpu.signVal < 0;
}
inline bool OverflowFlag(const CpuState& cpu) {
  return cpu.overVal != 0;
}
inline bool ParityFlag(const CpuState& cpu) {
  return kParityTable[cpu.parityVal & 0xFF] != 0;
}

}  // namespace tarvo::cpu
