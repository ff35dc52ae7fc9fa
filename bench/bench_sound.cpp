// One emulated frame of sound at 48,000 Hz: 159 lines of four samples, every source active and
// the sound DMA feeding the voice.
#include <benchmark/benchmark.h>

#include "core/console.h"
#include "core/io_ports.h"
#include "core/memory.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

void ArmDma(Console& console) {
  core::PortWrite(console, 0x4A, 0x00);
  core::PortWrite(console, 0x4B, 0x10);
  core::PortWrite(console, 0x4C, 0x00);
  core::PortWrite(console, 0x4E, 0xFF);
  core::PortWrite(console, 0x4F, 0xFF);
  core::PortWrite(console, 0x52, 0x80);
}

void BM_SoundFrame48k(benchmark::State& state) {
  auto console = test::MakeConsoleWithCode({0xEB, 0xFE});
  sound::SetSampleRate(*console, 48000);
  sound::OpenOutput(*console);
  sound::StartPlayback(*console);
  for (int i = 0; i < 64; ++i) core::MemoryWrite(*console, i, static_cast<std::uint8_t>(i * 37));
  for (int i = 0; i < 0x1000; ++i)
    core::MemoryWrite(*console, 0x1000 + i, static_cast<std::uint8_t>(i));
  const int frequencies[4] = {1800, 1500, 1000, 2000};
  for (int c = 0; c < 4; ++c) {
    core::PortWrite(*console, 0x80 + 2 * c, frequencies[c] & 0xFF);
    core::PortWrite(*console, 0x81 + 2 * c, static_cast<std::uint8_t>(frequencies[c] >> 8));
  }
  core::PortWrite(*console, 0x8C, 0x01);
  core::PortWrite(*console, 0x8D, 0x00);
  core::PortWrite(*console, 0x8E, 0x03);
  core::PortWrite(*console, 0x90, 0x0F);  // the four tones
  for (int port : {0x88, 0x89, 0x8A, 0x8B}) core::PortWrite(*console, port, 0x9C);
  core::PortWrite(*console, 0x90, 0xEF);  // channel 1, voice, channel 3 sweeping, noise
  core::PortWrite(*console, 0x8B, 0x9C);
  // Channel 2's and channel 4's tone modes exclude voice and noise on the ports; keep them in the
  // mix as well so that all six sources are mixed.
  console->sound.sourceActive.fill(1);
  ArmDma(*console);
  for (auto _ : state) {
    if ((console->ports[0x52] & 0x80) == 0) ArmDma(*console);
    for (int line = 0; line < 159; ++line) {
      for (int sub = 0; sub < 4; ++sub) sound::SoundSample(*console, sub);
    }
    benchmark::DoNotOptimize(console->output.fillPos);
  }
  state.counters["samples/frame"] = 636;
}
BENCHMARK(BM_SoundFrame48k)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvo
