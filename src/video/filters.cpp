// The plain doubling filters (Simple 2X, the scan lines, TV mode, Scale2x), the dispatch by
// filter number and the picture's turn.
#include "video/filters.h"

#include <algorithm>
#include <cstddef>

namespace tarvo::video {
namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
constexpr int kOutW = kScaleWidth;

// The four output pixels of source pixel (x, y): top-left, top-right, bottom-left, bottom-right.
inline void Put(ScaleBuffer& out, int x, int y, std::uint32_t tl, std::uint32_t tr,
                std::uint32_t bl, std::uint32_t br) {
  const std::size_t top = static_cast<std::size_t>(2 * y) * kOutW + static_cast<std::size_t>(2 * x);
  out[top] = tl;
  out[top + 1] = tr;
  out[top + kOutW] = bl;
  out[top + kOutW + 1] = br;
}

inline std::uint32_t Src(const FrameBuffer& in, int x, int y) {
  return in[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
}

void Normal(const FrameBuffer& in, ScaleBuffer& out) {
  std::copy(in.begin(), in.end(), out.begin());
}

// Simple 2X, ScanLines and HalfScanLines: the bottom pair is the top pair through `bottom`.
template <typename Bottom>
void LineDouble(const FrameBuffer& in, ScaleBuffer& out, Bottom bottom) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t c = Src(in, x, y);
      const std::uint32_t b = bottom(c);
      Put(out, x, y, c, c, b, b);
    }
  }
}

// Odd columns are the mean of their neighbours, odd rows three quarters as bright.
void TvMode(const FrameBuffer& in, ScaleBuffer& out) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t c = Src(in, x, y);
      const std::uint32_t n = x + 1 < kW ? Src(in, x + 1, y) : c;
      const std::uint32_t m = Half(c) + Half(n);
      Put(out, x, y, c, m, Half(c) + Half(Half(c)), Half(m) + Half(Half(m)));
    }
  }
}

// Scale2x: neighbours outside the picture are the centre itself.
void Scale2x(const FrameBuffer& in, ScaleBuffer& out) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t e = Src(in, x, y);
      const std::uint32_t b = y > 0 ? Src(in, x, y - 1) : e;
      const std::uint32_t h = y + 1 < kH ? Src(in, x, y + 1) : e;
      const std::uint32_t d = x > 0 ? Src(in, x - 1, y) : e;
      const std::uint32_t f = x + 1 < kW ? Src(in, x + 1, y) : e;
      if (b != h && d != f) {
        Put(out, x, y, d == b ? d : e, b == f ? f : e, d == h ? d : e, h == f ? f : e);
      } else {
        Put(out, x, y, e, e, e, e);
      }
    }
  }
}

}  // namespace

void ApplyFilter(int videoFilter, const FrameBuffer& in, ScaleBuffer& out) {
  switch (videoFilter) {
    case kFilterNormal: Normal(in, out); break;
    case kFilterSimple2x: LineDouble(in, out, [](std::uint32_t c) { return c; }); break;
    case kFilterScanLines:
      LineDouble(in, out, [](std::uint32_t) { return std::uint32_t{0}; });
      break;
    case kFilterHalfScanLines: LineDouble(in, out, [](std::uint32_t c) { return Half(c); }); break;
    case kFilterTvMode: TvMode(in, out); break;
    case kFilterScale2x: Scale2x(in, out); break;
    case kFilter2xSai: Apply2xSai(in, out); break;
    case kFilterHq2x: ApplyHq2x(in, out); break;
    default: break;  // an unknown filter leaves the buffer as it was
  }
}

void ApplyOrientation(int orientation, int videoFilter, ScaleBuffer& buffer, ScaleBuffer& scratch) {
  const PictureSize size = FilterOutputSize(videoFilter);
  const std::size_t w = static_cast<std::size_t>(size.width);
  const std::size_t h = static_cast<std::size_t>(size.height);
  const auto first = buffer.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(w * h);
  if (orientation & 1) {
    // A quarter turn counter-clockwise: column x becomes row w - 1 - x, h pixels wide.
    std::copy(first, last, scratch.begin());
    for (std::size_t y = 0; y < h; ++y) {
      const std::uint32_t* row = scratch.data() + y * w;
      for (std::size_t x = 0; x < w; ++x) buffer[(w - 1 - x) * h + y] = row[x];
    }
  }
  // Upside down: a half turn is the pixels in reverse order.
  if (orientation & 2) std::reverse(first, last);
}

}  // namespace tarvo::video
