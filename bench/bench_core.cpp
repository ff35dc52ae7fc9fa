// Throughput of the machine core's hot paths: the memory bus, the port space, one frame.
#include <benchmark/benchmark.h>

#include <string>

#include "core/io_ports.h"
#include "core/machine.h"
#include "core/memory.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

// 1 MB image with 32 KB of cartridge RAM; the CPU spins on JMP $.
std::unique_ptr<Console> BenchConsole() {
  return test::MakeConsoleWithCode({0xEB, 0xFE}, {.size = 0x100000, .saveType = 0x02});
}

void ReadLoop(benchmark::State& state, std::uint32_t base) {
  auto console = BenchConsole();
  std::uint32_t offset = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1024; ++i) {
      benchmark::DoNotOptimize(core::MemoryRead(*console, base + offset));
      offset = (offset + 97) & 0xFFFF;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_MemoryReadRam(benchmark::State& state) {
  ReadLoop(state, 0x00000);
}
void BM_MemoryReadSram(benchmark::State& state) {
  ReadLoop(state, 0x10000);
}
void BM_MemoryReadRomBank2(benchmark::State& state) {
  ReadLoop(state, 0x20000);
}
void BM_MemoryReadRomTop(benchmark::State& state) {
  ReadLoop(state, 0xF0000);
}

void WriteLoop(benchmark::State& state, std::uint32_t base) {
  auto console = BenchConsole();
  std::uint32_t offset = 0;
  std::uint8_t value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1024; ++i) {
      // Every RAM write passes through the renderer's and the sound generator's hooks.
      core::MemoryWrite(*console, base + offset, value++);
      offset = (offset + 97) & 0xFFFF;
    }
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_MemoryWriteRam(benchmark::State& state) {
  WriteLoop(state, 0x00000);
}
void BM_MemoryWriteSram(benchmark::State& state) {
  WriteLoop(state, 0x10000);
}

void BM_PortRead(benchmark::State& state) {
  auto console = BenchConsole();
  static constexpr std::uint8_t kPorts[] = {0x00, 0x02, 0xA0, 0xB3, 0xB5, 0xC0, 0xC1, 0x90};
  for (auto _ : state) {
    for (std::uint8_t port : kPorts) benchmark::DoNotOptimize(core::PortRead(*console, port));
  }
  state.SetItemsProcessed(state.iterations() * std::size(kPorts));
}

// One 159-line frame. Arguments: draw the visible lines; keep the CPU busy (INC AX; JMP back, no
// idle-loop shortcut) rather than spinning on JMP $.
void BM_ScanlineFrame(benchmark::State& state) {
  const bool draw = state.range(0) != 0;
  const bool busy = state.range(1) != 0;
  auto console =
      busy ? test::MakeConsoleWithCode({0x40, 0xEB, 0xFD}, {.size = 0x100000, .saveType = 0x02})
           : BenchConsole();
  for (auto _ : state) {
    for (int line = 0; line < core::kLinesPerFrame; ++line) core::ScanlineStep(*console, draw);
  }
  state.SetItemsProcessed(state.iterations() * core::kLinesPerFrame);
  state.SetLabel(std::string(draw ? "drawn" : "skipped") + (busy ? ", busy CPU" : ", idle CPU"));
}

BENCHMARK(BM_MemoryReadRam);
BENCHMARK(BM_MemoryReadSram);
BENCHMARK(BM_MemoryReadRomBank2);
BENCHMARK(BM_MemoryReadRomTop);
BENCHMARK(BM_MemoryWriteRam);
BENCHMARK(BM_MemoryWriteSram);
BENCHMARK(BM_PortRead);
BENCHMARK(BM_ScanlineFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace
}  // namespace tarvo
