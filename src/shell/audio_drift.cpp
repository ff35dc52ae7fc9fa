#include "shell/audio_drift.h"

#include <algorithm>
#include <cmath>

namespace tarvo::shell {

namespace {

// The error is smoothed over a fifth of a second; the gains make the fill level settle in about
// a second (critically damped) and are slow enough that the jitter of the frame pacing and of
// the card's periods is not heard. Proportional: per second of error; learning: per second of
// error and per second.
constexpr double kSmoothingSeconds = 0.2;
constexpr double kProportional = 2.0;
constexpr double kLearning = 1.0;

}  // namespace

DriftControl MakeDriftControl(int sampleRate, int blockBytes, double targetBlocks,
                              double learnBand) {
  DriftControl control;
  control.bytesPerSecond = 4.0 * std::max(1, sampleRate);
  control.blockSeconds = std::max(1, blockBytes) / control.bytesPerSecond;
  control.target = targetBlocks * std::max(1, blockBytes);
  control.learnBand = learnBand * control.blockSeconds;
  return control;
}

void DriftReading(DriftControl& control, std::uint32_t held) {
  // Positive when the device holds too much: fewer frames are wanted.
  const double error = (static_cast<double>(held) - control.target) / control.bytesPerSecond;
  if (!control.primed) {
    control.filtered = error;
    control.primed = true;
  } else {
    const double weight = std::min(1.0, control.blockSeconds / kSmoothingSeconds);
    control.filtered += weight * (error - control.filtered);
  }
  if (std::abs(error) < control.learnBand) {
    control.learned =
        std::clamp(control.learned - kLearning * control.filtered * control.blockSeconds,
                   -kMaxDriftCorrection, kMaxDriftCorrection);
  }
  control.correction = std::clamp(control.learned - kProportional * control.filtered,
                                  -kMaxDriftCorrection, kMaxDriftCorrection);
}

int DriftFrames(DriftControl& control, double& carry, int blockFrames) {
  carry += control.correction * blockFrames;
  const double whole = std::trunc(carry);
  carry -= whole;
  return static_cast<int>(whole);
}

std::size_t StretchBlock(std::span<const std::int16_t> in, int frames,
                         std::span<std::int16_t> out) {
  const std::size_t inFrames = in.size() / 2;
  const std::size_t changes = static_cast<std::size_t>(std::abs(frames));
  if (changes == 0 || inFrames == 0) {
    std::copy(in.begin(), in.end(), out.begin());
    return in.size();
  }
  // Frame i is changed when the count of changes up to it steps, so changes are spread evenly.
  std::size_t written = 0;
  std::size_t done = 0;
  for (std::size_t i = 0; i < inFrames; ++i) {
    const std::size_t due = (i + 1) * changes / inFrames;
    const bool change = due > done && done < changes;
    if (change) ++done;
    if (change && frames < 0) continue;  // left out
    out[written++] = in[2 * i];
    out[written++] = in[2 * i + 1];
    if (change) {  // repeated
      out[written++] = in[2 * i];
      out[written++] = in[2 * i + 1];
    }
  }
  return written;
}

}  // namespace tarvo::shell
