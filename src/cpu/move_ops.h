#pragma once
// Data movement: MOV in all its forms, XCHG, LEA, LES/LDS, XLAT, CBW/CWD, LAHF/SAHF, SALC.
#include "cpu/cpu_access.h"

namespace tarvo::cpu::ops {

// 88/89: r/m = reg. 1.
template <bool W>
void MovRmReg(Console& c) {
  const std::uint8_t m = Fetch8(c);
  DecodeRm(c, m);
  WriteRm<W>(c, m, GetReg<W>(c.cpu, RegField(m)));
  Charge(c, 1);
}

// 8A/8B: reg = r/m. 1.
template <bool W>
void MovRegRm(Console& c) {
  const std::uint8_t m = Fetch8(c);
  SetReg<W>(c.cpu, RegField(m), ReadRm<W>(c, m));
  Charge(c, 1);
}

// 8C: r/m16 = segment register. Field 4 names the word after DS in the register file, IP; 5-7
// name the spare word and the two always-zero words.
inline void MovRmSreg(Console& c) {
  const std::uint8_t m = Fetch8(c);
  DecodeRm(c, m);
  WriteRm<true>(c, m, c.cpu.regs[kES + RegField(m)]);
  Charge(c, 1);
}

// 8E: segment register = r/m16; fields 4-7 write nothing. A new CS applies to the next fetch.
inline void MovSregRm(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<true>(c, m);
  const unsigned reg = RegField(m);
  if (reg < 4) c.cpu.regs[kES + reg] = static_cast<std::uint16_t>(v);
  c.cpu.idleSkipBlocked = true;
  Charge(c, Cost(m, 2, 3));
}

// A0-A3: AL/AX to or from a direct address in the override segment or DS. The word's high byte
// is at the next offset of the same segment.
template <bool W, bool Store>
void MovDirect(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t offset = Fetch16(c);
  const std::uint32_t base = DataBase(cpu);
  const std::uint32_t high = base + static_cast<std::uint16_t>(offset + 1);
  if constexpr (Store) {
    Write8(c, base + offset, cpu.regs[kAX]);
    if constexpr (W) Write8(c, high, cpu.regs[kAX] >> 8);
  } else if constexpr (W) {
    const std::uint32_t lo = Read8(c, base + offset);
    const std::uint32_t hi = Read8(c, high);
    cpu.regs[kAX] = static_cast<std::uint16_t>(lo | (hi << 8));
  } else {
    SetReg8(cpu, 0, Read8(c, base + offset));
  }
  Charge(c, 1);
}

// B0-B7: byte register = imm8. 1.
template <unsigned Reg>
void MovReg8Imm(Console& c) {
  SetReg8(c.cpu, Reg, Fetch8(c));
  Charge(c, 1);
}

// B8-BF: word register = imm16. 1.
template <unsigned Reg>
void MovReg16Imm(Console& c) {
  c.cpu.regs[Reg] = Fetch16(c);
  Charge(c, 1);
}

// C6/C7: r/m = immediate, the reg field ignored. 1.
template <bool W>
void MovRmImm(Console& c) {
  const std::uint8_t m = Fetch8(c);
  DecodeRm(c, m);
  WriteRm<W>(c, m, FetchImm<W>(c));
  Charge(c, 1);
}

// 86/87: the register takes the r/m value first, then r/m takes the old register value. 3/5.
template <bool W>
void XchgRmReg(Console& c) {
  const std::uint8_t m = Fetch8(c);
  const std::uint32_t v = ReadRm<W>(c, m);
  const unsigned reg = RegField(m);
  const std::uint32_t old = GetReg<W>(c.cpu, reg);
  SetReg<W>(c.cpu, reg, v);
  WriteRm<W>(c, m, old);
  Charge(c, Cost(m, 3, 5));
}

// 91-97: XCHG AX with a word register. 3.
template <unsigned Reg>
void XchgAx(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint16_t v = cpu.regs[Reg];
  cpu.regs[Reg] = cpu.regs[kAX];
  cpu.regs[kAX] = v;
  Charge(c, 3);
}

// 8D: reg = EaOffset. The register form has no address and leaves the register alone. 1.
inline void Lea(Console& c) {
  const std::uint8_t m = Fetch8(c);
  if (!IsRegister(m)) {
    DecodeEa(c, m);
    c.cpu.regs[RegField(m)] = c.cpu.eaOffset;
  }
  Charge(c, 1);
}

// C4 LES / C5 LDS: reg = word at EaLinear, segment = the word after it within its 64 KB block.
// The register form copies the rm register and reads the segment through the stale EaLinear.
template <unsigned Segment>
void LoadFarPointer(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint8_t m = Fetch8(c);
  const std::uint16_t offset = static_cast<std::uint16_t>(ReadRm<true>(c, m));
  cpu.regs[RegField(m)] = offset;
  cpu.regs[Segment] = Read16(c, SecondWordAddress(cpu.eaLinear));
  Charge(c, 6);
}

// D7 XLAT: AL = [BX + AL] in the override segment or DS. 5.
inline void Xlat(Console& c) {
  CpuState& cpu = c.cpu;
  const auto offset = static_cast<std::uint16_t>(cpu.regs[kBX] + GetReg8(cpu, 0));
  SetReg8(cpu, 0, Read8(c, DataBase(cpu) + offset));
  Charge(c, 5);
}

// 98 CBW, 99 CWD. 1.
inline void Cbw(Console& c) {
  CpuState& cpu = c.cpu;
  SetReg8(cpu, 4, (cpu.regs[kAX] & 0x80) ? 0xFF : 0x00);
  Charge(c, 1);
}
inline void Cwd(Console& c) {
  CpuState& cpu = c.cpu;
  cpu.regs[kDX] = (cpu.regs[kAX] & 0x8000) ? 0xFFFF : 0x0000;
  Charge(c, 1);
}

// 9F LAHF: AH = the low byte of the flag word. 2.
inline void Lahf(Console& c) {
  SetReg8(c.cpu, 4, FlagWord(c) & 0xFF);
  Charge(c, 2);
}

// 9E SAHF: CF, PF, AF, ZF, SF from AH as a flag word's low byte. 4.
inline void Sahf(Console& c) {
  CpuState& cpu = c.cpu;
  const std::uint32_t ah = GetReg8(cpu, 4);
  cpu.carryVal = static_cast<std::int32_t>(ah & 0x01);
  cpu.parityVal = (ah & 0x04) ? 0 : 1;
  cpu.auxVal = static_cast<std::int32_t>(ah & 0x10);
  cpu.zeroVal = (ah & 0x40) ? 0 : 1;
  cpu.signVal = (ah & 0x80) ? -1 : 0;
  Charge(c, 4);
}

// D6 SALC: AL = 0xFF when CF is set, else 0. 3.
inline void Salc(Console& c) {
  SetReg8(c.cpu, 0, CarryFlag(c.cpu) ? 0xFF : 0x00);
  Charge(c, 3);
}

}  // namespace tarvo::cpu::ops
