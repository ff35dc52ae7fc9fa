#pragma once
// Drift correction for a host audio device. The emulation is paced by the wall clock and the sound
// card plays by its own, so over a long run its fill level creeps up (latency, then dropped
// blocks) or down (underruns). The control below watches the fill level and asks for a few sample
// frames more or fewer, spread through a block, so the block ring and the mix stay as they are.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvo::shell {

struct DriftControl {
  double target = 0;          // bytes held aimed at
  double bytesPerSecond = 1;  // the error is counted in seconds of sound
  double blockSeconds = 0;    // one reading comes per block
  double learnBand = 0;       // seconds of error within which the clock difference is learnt
  double filtered = 0;        // the error, smoothed, in seconds
  double learned = 0;         // the learnt clock difference, a fraction of the rate
  double correction = 0;      // the fraction of frames added (positive) or left out (negative)
  bool primed = false;
};

// The largest correction asked for: 5 % of the frames.
inline constexpr double kMaxDriftCorrection = 0.05;

// A control for blocks of `blockBytes` at `sampleRate` that holds `targetBlocks` blocks, learning
// the clocks' difference only while within `learnBand` blocks of that (a burst of fast-forward
// teaches nothing).
DriftControl MakeDriftControl(int sampleRate, int blockBytes, double targetBlocks,
                              double learnBand);

// Takes one reading of the bytes held, made once per block; updates `control.correction`.
void DriftReading(DriftControl& control, std::uint32_t held);

// Frames to add (positive) or leave out (negative) in a block of `blockFrames`; the fraction
// left over carries into the next block.
int DriftFrames(DriftControl& control, double& carry, int blockFrames);

// Copies the stereo frames of `in` to `out` with `frames` of them repeated (positive) or left out
// (negative), spread evenly; `out` holds at least in.size() + 2 x frames values. Returns the
// values written.
std::size_t StretchBlock(std::span<const std::int16_t> in, int frames, std::span<std::int16_t> out);

}  // namespace tarvo::shell
