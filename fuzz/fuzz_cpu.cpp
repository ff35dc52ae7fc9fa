// Runs random machine code from random register state on a fresh console for a bounded number
// of slices, offering interrupts between them as the scheduler does. The input is: a cartridge
// save-type byte, 13 register words and the flag word, then the code, which fills the
// cartridge's last 64 KB and, repeated, the internal RAM.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/memory.h"
#include "cpu/cpu.h"
#include "support/test_console.h"

namespace {

constexpr std::size_t kHeader = 1 + 14 * 2;
constexpr int kSlices = 256;
constexpr std::int32_t kSlice = 32;
constexpr std::uint8_t kSaveTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x10, 0x20, 0x50};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvo;
  if (size < kHeader + 1) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::span<const std::uint8_t> code = input.subspan(kHeader);

  test::ImageOptions options;
  options.saveType = kSaveTypes[input[0] % sizeof kSaveTypes];
  options.size = (input[0] & 0x80) ? 0x20000 : 0x10000;
  auto console = test::MakeConsoleWithCode(code, options);
  for (std::uint32_t a = 0; a < 0x10000; ++a) {
    core::MemoryWrite(*console, a, code[a % code.size()]);
  }
  // Registers by index 1-14 (IP, AX..DI, flags, ES, CS, SS, DS) from the header.
  for (int index = 1; index <= 14; ++index) {
    const std::size_t at = 1 + static_cast<std::size_t>(index - 1) * 2;
    cpu::SetCpuRegister(*console, index, input[at] | (input[at + 1] << 8));
  }

  std::int32_t budget = kSlice;
  for (int slice = 0; slice < kSlices; ++slice) {
    const std::int32_t executed = cpu::RunCpu(*console, budget);
    budget += kSlice - executed;
    // A pending interrupt at some level, as the scheduler offers it.
    if ((slice & 7) == 7) cpu::CpuInterrupt(*console, (0x08u + (slice >> 3 & 7)) * 4);
  }
  return 0;
}
