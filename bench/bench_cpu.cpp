// The interpreter on a CPU-bound instruction mix (ALU, memory operands, calls, multiply and
// divide, a repeated string move, loops and branches; no idle loop and no HLT), run in 32-cycle
// slices as the scanline scheduler runs it. Reports emulated cycles per host second and the
// multiple of the real console's 3,072,000.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cpu/cpu.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

// clang-format off
constexpr std::uint8_t kMix[] = {
  0xBB, 0x00, 0x10,        // 00 MOV BX, 1000
  0x03, 0x07,              // 03 loop: ADD AX, [BX]
  0x13, 0x57, 0x02,        // 05 ADC DX, [BX+2]
  0x31, 0xC1,              // 08 XOR CX, AX
  0x89, 0x47, 0x04,        // 0A MOV [BX+4], AX
  0x83, 0xC3, 0x02,        // 0D ADD BX, 2
  0x81, 0xE3, 0xFF, 0x17,  // 10 AND BX, 17FF
  0xE8, 0x29, 0x00,        // 14 CALL 40
  0x8B, 0xC8,              // 17 MOV CX, AX
  0xF7, 0xE1,              // 19 MUL CX
  0xB9, 0x07, 0x00,        // 1B MOV CX, 7
  0x31, 0xD2,              // 1E XOR DX, DX
  0xF7, 0xF1,              // 20 DIV CX
  0xBE, 0x00, 0x10,        // 22 MOV SI, 1000
  0xBF, 0x00, 0x30,        // 25 MOV DI, 3000
  0xB9, 0x08, 0x00,        // 28 MOV CX, 8
  0xF3, 0xA5,              // 2B REP MOVSW
  0xB9, 0x04, 0x00,        // 2D MOV CX, 4
  0xD1, 0xE0,              // 30 inner: SHL AX, 1
  0x01, 0xC2,              // 32 ADD DX, AX
  0xE2, 0xFA,              // 34 LOOP inner
  0x3D, 0x34, 0x12,        // 36 CMP AX, 1234
  0x74, 0x01,              // 39 JE +1
  0x40,                    // 3B INC AX
  0x90,                    // 3C NOP
  0xE9, 0xC3, 0xFF,        // 3D JMP loop
  0xD1, 0xE0,              // 40 SHL AX, 1
  0x05, 0x01, 0x00,        // 42 ADD AX, 1
  0xC3,                    // 45 RET
};
// clang-format on

constexpr int kSlicesPerFrame = 8 * 159;
constexpr std::int32_t kSlice = 32;
constexpr double kConsoleCyclesPerSecond = 3072000.0;

void BM_CpuInstructionMix(benchmark::State& state) {
  auto console = test::MakeConsoleWithCode(kMix);
  std::int32_t budget = kSlice;
  std::int64_t cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSlicesPerFrame; ++i) {
      const std::int32_t executed = cpu::RunCpu(*console, budget);
      budget += kSlice - executed;
      cycles += executed;
    }
    benchmark::DoNotOptimize(budget);
  }
  const auto total = static_cast<double>(cycles);
  state.counters["cycles_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(total / kConsoleCyclesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuInstructionMix);

}  // namespace
}  // namespace tarvo
