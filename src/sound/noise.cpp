#include "sound/noise.h"

#include <bit>
#include <memory>

namespace tarvo::sound {

namespace {

int RowOfWidth(int width) {
  for (int row = 0; row < static_cast<int>(kNoiseTaps.size()); ++row) {
    if (kNoiseTaps[row].width == width) return row;
  }
  return static_cast<int>(kNoiseTaps.size()) - 1;  // widths 0 and 1 have no row: width 15
}

std::unique_ptr<const NoiseData> BuildNoiseData() {
  auto data = std::make_unique<NoiseData>();
  NoiseGenerator generator;
  // One run of the generator: each table continues from the register the previous one left.
  for (int t = 0; t < 8; ++t) {
    for (auto& entry : data->tables[t]) entry = (NoiseStep(generator, 15 - t) & 1) ? 15 : 0;
  }
  for (auto& value : data->counter) value = static_cast<std::uint16_t>(NoiseStep(generator, 15));
  return data;
}

}  // namespace

std::uint32_t NoiseStep(NoiseGenerator& generator, int width) {
  if (!generator.started) {
    generator.started = true;
    generator.shift = kNoiseTaps[generator.row].top - 1;
  }
  if (width >= 16) {
    generator.row = 0;
    generator.shift = kNoiseTaps[0].top - 1;
    return 0;
  }
  if (width != kNoiseTaps[generator.row].width) {
    generator.row = RowOfWidth(width);
    const std::uint32_t mask = kNoiseTaps[generator.row].top - 1;
    generator.shift &= mask;
    if (generator.shift == 0) generator.shift = mask;
  }
  const NoiseTap& tap = kNoiseTaps[generator.row];
  if (std::popcount(generator.shift & tap.taps) & 1) {
    generator.shift |= tap.top;
  } else {
    generator.shift &= ~tap.top;
  }
  generator.shift >>= 1;
  return generator.shift;
}

const NoiseData& NoiseTables() {
  // Built once per program, on first use (thread-safe), and never written again.
  static const std::unique_ptr<const NoiseData> data = BuildNoiseData();
  return *data;
}

}  // namespace tarvo::sound
