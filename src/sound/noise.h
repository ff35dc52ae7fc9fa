#pragma once
// The noise generator of channel 4: a shift register with selectable width and taps. Its output
// is precomputed once per program into the noise tables, which the mixer reads.
#include <array>
#include <cstdint>

namespace tarvo::sound {

struct NoiseTap {
  int width;           // register width in bits
  std::uint32_t top;   // 1 << width
  std::uint32_t taps;  // bits whose parity feeds the top bit
};

// NoiseTaps, one row per register width.
inline constexpr std::array<NoiseTap, 14> kNoiseTaps{{
    {2, 0x4, 0x3},
    {3, 0x8, 0x3},
    {4, 0x10, 0x3},
    {5, 0x20, 0x5},
    {6, 0x40, 0x3},
    {7, 0x80, 0x3},
    {8, 0x100, 0x1D},
    {9, 0x200, 0x11},
    {10, 0x400, 0x9},
    {11, 0x800, 0x5},
    {12, 0x1000, 0x53},
    {13, 0x2000, 0x1B},
    {14, 0x4000, 0x33},
    {15, 0x8000, 0x3},
}};

// The generator's state between steps; a fresh one is the state at program start.
struct NoiseGenerator {
  int row = 0;  // index into kNoiseTaps
  std::uint32_t shift = 0;
  bool started = false;
};

// One step at register width `width`; returns the new register value.
std::uint32_t NoiseStep(NoiseGenerator& generator, int width);

constexpr int kNoiseTableLength = 65536;
using NoiseTable = std::array<std::uint8_t, kNoiseTableLength>;  // entries 15 or 0

struct NoiseData {
  std::array<NoiseTable, 8> tables;  // NoiseTables: table t for tap mode t, width 15 - t
  std::array<std::uint16_t, kNoiseTableLength> counter;  // NoiseCounterTable
};

// The tables, built by one run of the generator on first use and constant afterwards.
const NoiseData& NoiseTables();

}  // namespace tarvo::sound
