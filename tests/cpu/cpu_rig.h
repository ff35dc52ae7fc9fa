#pragma once
// A console running a few bytes of machine code from F000:0000, stepped one instruction at a
// time. Registers are reached through the numbered register access, memory through the map.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/console.h"
#include "core/memory.h"
#include "cpu/cpu.h"
#include "support/test_console.h"

namespace tarvo::test {

// Register indices of GetCpuRegister / SetCpuRegister.
enum CpuIndex : int {
  kIp = 1,
  kAx = 2,
  kCx = 3,
  kDx = 4,
  kBx = 5,
  kSp = 6,
  kBp = 7,
  kSi = 8,
  kDi = 9,
  kFlags = 10,
  kEs = 11,
  kCs = 12,
  kSs = 13,
  kDs = 14,
};

// Flag-word bits.
constexpr std::uint32_t kCF = 0x001, kPF = 0x004, kAF = 0x010, kZF = 0x040, kSF = 0x080,
                        kTF = 0x100, kIF = 0x200, kDF = 0x400, kOF = 0x800;
constexpr std::uint32_t kArithFlags = kCF | kPF | kAF | kZF | kSF | kOF;

struct RegValue {
  int index;
  std::uint32_t value;
};
struct MemValue {
  std::uint32_t address;
  std::uint8_t value;
};

// The registers and memory of the console a rig runs, for both processors' rigs.
struct ConsoleAccess {
  std::unique_ptr<Console> console;

  std::uint32_t Get(int index) const { return cpu::GetCpuRegister(*console, index); }
  void Set(int index, std::uint32_t value) { cpu::SetCpuRegister(*console, index, value); }
  std::uint32_t Flags() const { return Get(kFlags); }
  std::uint32_t Ip() const { return Get(kIp); }

  std::uint8_t Peek(std::uint32_t address) { return core::MemoryRead(*console, address); }
  std::uint16_t PeekWord(std::uint32_t address) {
    return static_cast<std::uint16_t>(Peek(address) | (Peek(address + 1) << 8));
  }
  void Poke(std::uint32_t address, std::uint8_t value) {
    core::MemoryWrite(*console, address, value);
  }
  void PokeWord(std::uint32_t address, std::uint16_t value) {
    Poke(address, static_cast<std::uint8_t>(value));
    Poke(address + 1, static_cast<std::uint8_t>(value >> 8));
  }
};

struct CpuRig : ConsoleAccess {
  explicit CpuRig(std::vector<std::uint8_t> code, const ImageOptions& options = {}) {
    console = MakeConsoleWithCode(std::span<const std::uint8_t>(code), options);
    cpu::RunCpu(*console, 0);  // the reset vector's far jump to F000:0000
  }
  CpuRig(std::initializer_list<std::uint8_t> code)
      : CpuRig(std::vector<std::uint8_t>(code.begin(), code.end())) {}

  // Runs one instruction (any instruction that costs) and returns the cycles it took.
  int Step() { return cpu::RunCpu(*console, 0); }
  int Run(int budget) { return cpu::RunCpu(*console, budget); }
};

}  // namespace tarvo::test
