#pragma once
// The image filters that double the 224 x 144 picture to 448 x 288, and the turn that shows it
// the way the console is held. Pure functions of a frame: the desktop program, the screenshot
// writer and the tests share them.
#include <array>
#include <cstdint>

#include "video/video_state.h"

namespace tarvo::video {

constexpr int kScaleWidth = 448;
constexpr int kScaleHeight = 288;

// A filtered picture, rows packed: the first w x h pixels hold a picture w pixels wide.
using ScaleBuffer = std::array<std::uint32_t, kScaleWidth * kScaleHeight>;

// VideoFilter: 0..7, the commands "&Normal" to "HQ2x".
enum VideoFilters : int {
  kFilterNormal = 0,
  kFilterSimple2x = 1,
  kFilterScanLines = 2,
  kFilterHalfScanLines = 3,
  kFilterTvMode = 4,
  kFilterScale2x = 5,
  kFilter2xSai = 6,
  kFilterHq2x = 7,
};
constexpr int kFilterCount = 8;

struct PictureSize {
  int width;
  int height;
};

// 224 x 144 for the Normal filter, 448 x 288 for every other value.
constexpr PictureSize FilterOutputSize(int videoFilter) {
  return videoFilter == kFilterNormal ? PictureSize{kScreenWidth, kScreenHeight}
                                      : PictureSize{kScaleWidth, kScaleHeight};
}

// The frame through filter `videoFilter` into the first w x h pixels of `out`. The blends treat a
// pixel as three 8-bit channels in bits 0-23. A filter outside 0..7 writes nothing.
void ApplyFilter(int videoFilter, const FrameBuffer& in, ScaleBuffer& out);

// Turns the filter's w x h picture in `buffer` in place: orientation bit 0 (held vertically) a
// quarter turn counter-clockwise, bit 1 (upside down) a half turn. `scratch` is a work area.
void ApplyOrientation(int orientation, int videoFilter, ScaleBuffer& buffer, ScaleBuffer& scratch);

// Half: each channel of a pixel halved, rounding down.
constexpr std::uint32_t Half(std::uint32_t p) {
  return (p & 0xFEFEFE) >> 1;
}

// The two interpolating filters, also reached through ApplyFilter.
void Apply2xSai(const FrameBuffer& in, ScaleBuffer& out);
void ApplyHq2x(const FrameBuffer& in, ScaleBuffer& out);

// HQ2x's colour test: 1 when two pixels look different, 0 when they look alike.
constexpr int HqDiff(std::uint32_t a, std::uint32_t b) {
  if ((a & 0xF8F8F8) == (b & 0xF8F8F8)) return 0;
  const int dB = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  const int dG = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int dR = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  const auto magnitude = [](int v) { return v < 0 ? -v : v; };
  return (magnitude(dR + dG + dB) > 192 || magnitude(dR - dB) > 28 ||
          magnitude(2 * dG - dR - dB) > 48)
             ? 1
             : 0;
}

// HqRules: how HQ2x makes the top-left output pixel of a source pixel.
enum class HqRule : std::uint8_t { A, B, D, E, F, G, H, J, K, L, M, N };

// The rule for a neighbourhood pattern (bit k set: neighbour w1, w2, w3, w4, w6, w7, w8, w9
// differs from the centre, in that order).
HqRule HqRuleFor(std::uint8_t pattern);

}  // namespace tarvo::video
