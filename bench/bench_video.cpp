// RenderLine over a busy frame: colour 4-bit packed tiles on both screens, screen 2 windowed,
// the sprite window on and 128 sprites spread over the picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/console.h"
#include "video/renderer.h"

namespace {

using tarvo::Console;

std::unique_ptr<Console> BusyConsole(int displayMode = 0xE0) {
  auto console = tarvo::MakeConsole();
  Console& c = *console;
  tarvo::video::TileCacheAlloc(c);
  auto ram = [&](std::uint32_t a, std::uint32_t v) {
    tarvo::video::VideoRamWrite(c, static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(v));
  };
  auto port = [&](int p, int v) {
    c.ports[p] = static_cast<std::uint8_t>(v);
    tarvo::video::VideoPortWrite(c, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(v));
  };
  port(0x60, displayMode);
  // Every colour of every palette distinct; every tile of every format varied, some index 0.
  for (std::uint32_t i = 0; i < 256; ++i) {
    ram(0xFE00 + 2 * i, i * 37);
    ram(0xFE01 + 2 * i, i >> 4);
  }
  for (std::uint32_t a = 0x2000; a < 0xC000; ++a) ram(a, (a * 2654435761u) >> 24);
  // Screen 1 map at 0x0000, screen 2 at 0x0800: varied tiles, palettes, banks and flips.
  for (std::uint32_t i = 0; i < 2048; ++i) {
    const std::uint32_t entry = (i * 40503u) & 0xFFFF;
    ram(i * 2, entry);
    ram(i * 2 + 1, entry >> 8);
  }
  port(0x07, 0x10);
  port(0x10, 3);
  port(0x11, 17);
  port(0x12, 250);
  port(0x13, 5);
  port(0x08, 16);  // screen 2 drawn outside x 16..200, lines 20..120
  port(0x09, 20);
  port(0x0A, 200);
  port(0x0B, 120);
  port(0x0C, 40);  // sprite window x 40..180, lines 10..130
  port(0x0D, 10);
  port(0x0E, 180);
  port(0x0F, 130);
  port(0x00, 0x3F);
  // 128 sprites on a 16 x 8 grid covering the picture, every attribute mixed.
  auto& sprites = c.machine.latchedSprites;
  for (int i = 0; i < 128; ++i) {
    const int attr = (i * 7) & 0xFF;
    sprites.entries[i * 4 + 0] = static_cast<std::uint8_t>(i * 3);
    sprites.entries[i * 4 + 1] = static_cast<std::uint8_t>(attr);
    sprites.entries[i * 4 + 2] = static_cast<std::uint8_t>((i / 16) * 18);
    sprites.entries[i * 4 + 3] = static_cast<std::uint8_t>((i % 16) * 14 + (i / 16));
  }
  sprites.count = 128;
  return console;
}

// Caches warm: the frame as a game that has not changed its tiles sees it.
void BM_RenderBusyFrame(benchmark::State& state) {
  auto console = BusyConsole();
  for (int line = 0; line < 144; ++line) tarvo::video::RenderLine(*console, line);
  for (auto _ : state) {
    for (int line = 0; line < 144; ++line) tarvo::video::RenderLine(*console, line);
    benchmark::DoNotOptimize(console->video.frame.data());
  }
  state.SetItemsProcessed(state.iterations() * 144);
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMicrosecond);

// Every tile stale before the frame: each tile drawn is decoded again once.
void BM_RenderBusyFrameAllStale(benchmark::State& state) {
  auto console = BusyConsole();
  for (auto _ : state) {
    tarvo::video::MarkAllTilesStale(*console);
    for (int line = 0; line < 144; ++line) tarvo::video::RenderLine(*console, line);
    benchmark::DoNotOptimize(console->video.frame.data());
  }
  state.SetItemsProcessed(state.iterations() * 144);
}
BENCHMARK(BM_RenderBusyFrameAllStale)->Unit(benchmark::kMicrosecond);

// The same frame on 2-bit mono tiles and mono palettes.
void BM_RenderBusyMonoFrame(benchmark::State& state) {
  auto console = BusyConsole(0x00);
  for (int line = 0; line < 144; ++line) tarvo::video::RenderLine(*console, line);
  for (auto _ : state) {
    for (int line = 0; line < 144; ++line) tarvo::video::RenderLine(*console, line);
    benchmark::DoNotOptimize(console->video.frame.data());
  }
  state.SetItemsProcessed(state.iterations() * 144);
}
BENCHMARK(BM_RenderBusyMonoFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
