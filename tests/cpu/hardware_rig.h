#pragma once
// A hardware-machine console running a few bytes of machine code from F000:0000 (code past the
// first bytes may sit at later offsets, as interrupt handlers), stepped one instruction at a time
// through the hardware processor's run call.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/console.h"
#include "core/interrupt_controller.h"
#include "core/memory.h"
#include "cpu/cpu.h"
#include "cpu/hardware_cpu.h"
#include "cpu_rig.h"
#include "support/test_console.h"

namespace tarvo::test {

// The bits PUSHF shows that the flag register access leaves out: bit 1 and bits 12-15.
constexpr std::uint32_t kFixedBits = 0xF002;
// Where the rig's stack starts (SS = 0) and where code at offset `at` of the cartridge lies.
constexpr std::uint32_t kStackTop = 0x2000;
constexpr std::uint32_t kCodeBase = 0xF0000;

struct HwRig : ConsoleAccess {
  explicit HwRig(std::vector<std::uint8_t> code, core::Chip chip = core::Chip::kColor) {
    console = MakeConsoleWithCode(std::span<const std::uint8_t>(code));
    console->setup.kind = core::MachineKind::kHardware;
    console->setup.chip = chip;
    Step();  // the reset vector's far jump to F000:0000
    Set(kSp, kStackTop);
  }

  // Places `bytes` at offset `at` of the code segment F000 (cartridge ROM).
  void Code(std::uint32_t at, std::vector<std::uint8_t> bytes) {
    auto& rom = console->memory.romImage;
    std::copy(bytes.begin(), bytes.end(), rom.begin() + (rom.size() - 0x10000 + at));
  }
  // Interrupt `vector` enters F000:offset.
  void Vector(int vector, std::uint16_t offset) {
    PokeWord(static_cast<std::uint32_t>(vector) * 4, offset);
    PokeWord(static_cast<std::uint32_t>(vector) * 4 + 2, 0xF000);
  }

  // Raises edge source `bit` (vector base 0x08) at the interrupt controller.
  void Request(int bit) {
    const auto source = static_cast<std::uint8_t>(1 << bit);
    console->ports[0xB0] = 0x08;
    console->ports[0xB2] = source;
    core::FireInterrupt(*console, source);
  }

  // Runs one instruction (or an interrupt entry) and returns the cycles it took.
  int Step() { return cpu::HardwareRunCpu(*console, 1); }
  int Run(int cycles) { return cpu::HardwareRunCpu(*console, cycles); }
  // Steps until IP is `ip` (a repeated string instruction stays at its start until it is done).
  void StepTo(std::uint32_t ip) {
    for (int i = 0; i < 10000 && Ip() != ip; ++i) Step();
  }

  // The word on top of the stack.
  std::uint16_t Top() { return PeekWord(Get(kSp)); }
};

}  // namespace tarvo::test
