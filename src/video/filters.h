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

// HQ2x's colour test on a pixel's brightness and two colour differences, kept per pixel so that
// a pixel met in several comparisons is taken apart once.
struct HqKey {
  std::int16_t y;  // R + G + B
  std::int16_t u;  // R - B
  std::int16_t v;  // 2G - R - B
};

constexpr HqKey MakeHqKey(std::uint32_t p) {
  const int b = static_cast<int>(p & 0xFF);
  const int g = static_cast<int>((p >> 8) & 0xFF);
  const int r = static_cast<int>((p >> 16) & 0xFF);
  return {static_cast<std::int16_t>(r + g + b), static_cast<std::int16_t>(r - b),
          static_cast<std::int16_t>(2 * g - r - b)};
}

// 1 when two pixels look different: the channel differences dR, dG, dB give
// |dR + dG + dB| > 192, |dR - dB| > 28 or |2 dG - dR - dB| > 48. Pixels alike in the top five
// bits of every channel differ by at most 7 per channel and so are always alike. Without
// branches: the outcome is unpredictable on a detailed picture.
constexpr int HqKeyDiff(const HqKey& a, const HqKey& b) {
  // d outside -limit..limit, as one unsigned comparison.
  const auto beyond = [](int d, int limit) {
    return static_cast<int>(static_cast<unsigned>(d + limit) > static_cast<unsigned>(2 * limit));
  };
  return beyond(a.y - b.y, 192) | beyond(a.u - b.u, 28) | beyond(a.v - b.v, 48);
}

// HqDiff on the low 24 bits of two pixels.
constexpr int HqDiff(std::uint32_t a, std::uint32_t b) {
  return HqKeyDiff(MakeHqKey(a), MakeHqKey(b));
}

// HqRules: how HQ2x makes the top-left output pixel of a source pixel.
enum class HqRule : std::uint8_t { A, B, D, E, F, G, H, J, K, L, M, N };

// The rule for a neighbourhood pattern (bit k set: neighbour w1, w2, w3, w4, w6, w7, w8, w9
// differs from the centre, in that order).
HqRule HqRuleFor(std::uint8_t pattern);

}  // namespace tarvo::video
