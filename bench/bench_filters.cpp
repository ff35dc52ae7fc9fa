// Each image filter on one 224 x 144 frame that looks like a game screen: 8 x 8 tiles of flat
// colour, dithering, diagonal lines and noise, in 4-bit host colours.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "video/filters.h"
#include "video/palette.h"

namespace tarvo::video {
namespace {

std::unique_ptr<FrameBuffer> GameLikeFrame() {
  auto frame = std::make_unique<FrameBuffer>();
  std::uint32_t seed = 2024;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  std::array<std::uint32_t, 16> colors{};
  for (auto& c : colors) c = HostColor(next() & 15, next() & 15, next() & 15);
  for (int ty = 0; ty < kScreenHeight / 8; ++ty) {
    for (int tx = 0; tx < kScreenWidth / 8; ++tx) {
      const unsigned kind = next() % 5;
      const std::uint32_t a = colors[next() & 15];
      const std::uint32_t b = colors[next() & 15];
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          std::uint32_t p = a;
          if (kind == 1) p = ((x + y) & 1) ? a : b;           // dither
          if (kind == 2) p = (x == y || x == 7 - y) ? b : a;  // diagonals
          if (kind == 3) p = colors[next() & 3];              // noise
          (*frame)[static_cast<std::size_t>((ty * 8 + y) * kScreenWidth + tx * 8 + x)] = p;
        }
      }
    }
  }
  return frame;
}

void BM_Filter(benchmark::State& state) {
  const int filter = static_cast<int>(state.range(0));
  const auto frame = GameLikeFrame();
  const auto out = std::make_unique<ScaleBuffer>();
  for (auto _ : state) {
    ApplyFilter(filter, *frame, *out);
    benchmark::DoNotOptimize(out->data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(filter == kFilterHq2x ? "HQ2x" : "");
}
BENCHMARK(BM_Filter)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_Orientation(benchmark::State& state) {
  const int orientation = static_cast<int>(state.range(0));
  const auto frame = GameLikeFrame();
  const auto buffer = std::make_unique<ScaleBuffer>();
  const auto scratch = std::make_unique<ScaleBuffer>();
  ApplyFilter(kFilterSimple2x, *frame, *buffer);
  for (auto _ : state) {
    ApplyOrientation(orientation, kFilterSimple2x, *buffer, *scratch);
    benchmark::DoNotOptimize(buffer->data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Orientation)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvo::video
