// The doubling filters, Scale2x, 2xSaI and the picture's turn, on small marked frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "video/filters.h"

namespace tarvo::video {
namespace {

struct Pictures {
  std::unique_ptr<FrameBuffer> in = std::make_unique<FrameBuffer>();
  std::unique_ptr<ScaleBuffer> out = std::make_unique<ScaleBuffer>();

  std::uint32_t& Src(int x, int y) { return (*in)[static_cast<std::size_t>(y * kScreenWidth + x)]; }
  std::uint32_t Out(int x, int y, int width = kScaleWidth) const {
    return (*out)[static_cast<std::size_t>(y * width + x)];
  }
  // The four output pixels of source pixel (x, y): top-left, top-right, bottom-left, bottom-right.
  std::vector<std::uint32_t> Quad(int x, int y) const {
    return {Out(2 * x, 2 * y), Out(2 * x + 1, 2 * y), Out(2 * x, 2 * y + 1),
            Out(2 * x + 1, 2 * y + 1)};
  }
  // Every pixel a different value that no test case uses.
  void FillDistinct() {
    for (std::size_t i = 0; i < in->size(); ++i)
      (*in)[i] = 0x00C00000u + static_cast<std::uint32_t>(i);
  }
};

using Quad = std::vector<std::uint32_t>;

TEST(Filters, DoublingFiltersOfOnePixel) {
  // c at (5, 7) with n to its right; the rest black. c carries bits 24-31, which copies keep and
  // blends drop.
  constexpr std::uint32_t c = 0xAAF0F0F0;
  constexpr std::uint32_t n = 0x00102030;
  struct Case {
    int filter;
    Quad expected;  // of c
    Quad left;      // of the black pixel left of c
  };
  const Case cases[] = {
      {kFilterSimple2x, {c, c, c, c}, {0, 0, 0, 0}},
      {kFilterScanLines, {c, c, 0, 0}, {0, 0, 0, 0}},
      {kFilterHalfScanLines, {c, c, 0x00787878, 0x00787878}, {0, 0, 0, 0}},
      // m = 0x787878 + 0x081018 = 0x808890; bottom-right 0x404448 + 0x202224. Left of c:
      // m = 0x787878, bottom-right 0x3C3C3C + 0x1E1E1E.
      {kFilterTvMode, {c, 0x00808890, 0x00B4B4B4, 0x0060666C}, {0, 0x00787878, 0, 0x005A5A5A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.filter);
    Pictures p;
    p.Src(5, 7) = c;
    p.Src(6, 7) = n;
    ApplyFilter(k.filter, *p.in, *p.out);
    EXPECT_EQ(p.Quad(5, 7), k.expected);
    EXPECT_EQ(p.Quad(4, 7), k.left);
  }
}

TEST(Filters, NormalCopiesAndSimple2xDoublesEveryPixel) {
  Pictures p;
  p.FillDistinct();
  ApplyFilter(kFilterNormal, *p.in, *p.out);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(p.Out(x, y, kScreenWidth), p.Src(x, y));
  }
  ApplyFilter(kFilterSimple2x, *p.in, *p.out);
  for (int y = 0; y < kScaleHeight; ++y) {
    for (int x = 0; x < kScaleWidth; ++x) ASSERT_EQ(p.Out(x, y), p.Src(x / 2, y / 2));
  }
}

TEST(Filters, TvModeOnUniformPictureAndLastColumn) {
  Pictures p;
  p.in->fill(0x00F0F0F0);
  ApplyFilter(kFilterTvMode, *p.in, *p.out);
  for (int x : {0, 1, 222, 223}) {
    EXPECT_EQ(p.Quad(x, 0), (Quad{0x00F0F0F0, 0x00F0F0F0, 0x00B4B4B4, 0x00B4B4B4}));
  }
  // In the last column the right neighbour is the pixel itself.
  p.Src(223, 3) = 0x00404040;
  ApplyFilter(kFilterTvMode, *p.in, *p.out);
  EXPECT_EQ(p.Quad(223, 3), (Quad{0x00404040, 0x00404040, 0x00303030, 0x00303030}));
}

TEST(Filters, UnknownFilterWritesNothing) {
  Pictures p;
  p.FillDistinct();
  for (int filter : {-1, 8, 100}) {
    p.out->fill(0x12345678);
    ApplyFilter(filter, *p.in, *p.out);
    EXPECT_EQ(std::count(p.out->begin(), p.out->end(), 0x12345678u),
              static_cast<std::ptrdiff_t>(p.out->size()));
  }
}

TEST(Filters, Scale2x) {
  constexpr std::uint32_t e = 5;
  struct Case {
    const char* name;
    std::uint32_t b, d, f, h;  // above, left, right, below
    Quad expected;
  };
  const Case cases[] = {
      {"B = D", 1, 1, 2, 3, {1, e, e, e}},
      {"B = D and F = H", 1, 1, 2, 2, {1, e, e, 2}},
      {"B = F", 1, 2, 1, 3, {e, 1, e, e}},
      {"D = H", 2, 1, 3, 1, {e, e, 1, e}},
      {"B = H: all centre", 1, 1, 3, 1, {e, e, e, e}},
      {"D = F: all centre", 1, 3, 3, 2, {e, e, e, e}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pictures p;
    p.FillDistinct();
    p.Src(50, 50) = e;
    p.Src(50, 49) = k.b;
    p.Src(49, 50) = k.d;
    p.Src(51, 50) = k.f;
    p.Src(50, 51) = k.h;
    ApplyFilter(kFilterScale2x, *p.in, *p.out);
    EXPECT_EQ(p.Quad(50, 50), k.expected);
  }

  // Pixels that all differ become plain blocks; outside the picture the centre stands in, so at
  // the corner B = D = E and only H = F can act.
  Pictures p;
  p.FillDistinct();
  const std::uint32_t plain = p.Src(100, 100);
  p.Src(0, 0) = e;
  p.Src(1, 0) = 1;
  p.Src(0, 1) = 1;
  ApplyFilter(kFilterScale2x, *p.in, *p.out);
  EXPECT_EQ(p.Quad(100, 100), (Quad{plain, plain, plain, plain}));
  EXPECT_EQ(p.Quad(0, 0), (Quad{e, e, e, 1}));
}

// The 4 x 4 block of 2xSaI around A at (50, 50):
//   I E F J
//   G A B K
//   H C D L
//   M N O P
struct SaiBlock {
  std::uint32_t I = 0, E = 0, F = 0, J = 0, G = 0, A = 0, B = 0, K = 0;
  std::uint32_t H = 0, C = 0, D = 0, L = 0, M = 0, N = 0, O = 0, P = 0;
};

void PlaceBlock(Pictures& p, const SaiBlock& s) {
  const std::uint32_t rows[4][4] = {
      {s.I, s.E, s.F, s.J}, {s.G, s.A, s.B, s.K}, {s.H, s.C, s.D, s.L}, {s.M, s.N, s.O, s.P}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (rows[r][c] != 0) p.Src(49 + c, 49 + r) = rows[r][c];  // 0: keep the distinct filler
    }
  }
}

TEST(Filters, TwoXSaiBranches) {
  constexpr std::uint32_t a = 0x00202020, b = 0x00404040, c = 0x00606060, d = 0x00808080;
  constexpr std::uint32_t a2 = 0x00212121, b2 = 0x00434343;  // for the rounding of the blends
  struct Case {
    const char* name;
    SaiBlock block;
    Quad expected;
  };
  SaiBlock s1;  // A = D, B != C: blends of A with B and with C
  s1.A = s1.D = a, s1.B = b, s1.C = c;
  SaiBlock s2 = s1;  // ... with A = E, B = L and A = G, C = O: A everywhere
  s2.E = s2.G = a, s2.L = b, s2.O = c;
  SaiBlock s3;  // B = C, A != D, B = F, A = H
  s3.A = s3.H = a, s3.B = s3.C = s3.F = b, s3.D = c;
  SaiBlock s4;  // A = D, B = C, A != B, no votes: the four-way blend
  s4.A = s4.D = a2, s4.B = s4.C = b2;
  SaiBlock s5 = s4;  // G and E side with B: A's line is the thin one and stays
  s5.G = s5.E = b2;
  SaiBlock s6 = s4;  // K and F side with A: B wins
  s6.K = s6.F = a2;
  SaiBlock s7;  // no pair at all
  s7.A = a, s7.B = b, s7.C = c, s7.D = d;
  SaiBlock s8;  // no pair; A = C = F, B = J, B != E: top-right A
  s8.A = s8.C = s8.F = a, s8.B = s8.J = b, s8.D = d;
  SaiBlock s9;  // no pair; B = E = D, A = I, A != F: top-right B
  s9.A = s9.I = a, s9.B = s9.E = s9.D = b, s9.C = c;
  const Case cases[] = {
      {"A = D", s1, {a, 0x00303030, 0x00404040, a}},
      {"A = D, lines kept", s2, {a, a, a, a}},
      {"B = C", s3, {a, b, 0x00303030, b}},
      // Interpolate(a2, b2) = 0x10 + 0x21 + 1 = 0x32; QInterpolate = 2 x 0x08 + 2 x 0x10 + 2.
      {"cross, tie", s4, {a2, 0x00323232, 0x00323232, 0x00323232}},
      {"cross, A wins", s5, {a2, 0x00323232, 0x00323232, a2}},
      {"cross, B wins", s6, {a2, 0x00323232, 0x00323232, b2}},
      {"no pair", s7, {a, 0x00303030, 0x00404040, 0x00505050}},
      {"no pair, top-right A", s8, {a, a, a, 0x00404040}},
      {"no pair, top-right B", s9, {a, b, 0x00404040, 0x00404040}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pictures p;
    p.FillDistinct();
    PlaceBlock(p, k.block);
    ApplyFilter(kFilter2xSai, *p.in, *p.out);
    EXPECT_EQ(p.Quad(50, 50), k.expected);
  }
}

TEST(Filters, TwoXSaiBlendsWithBlackOutsideThePicture) {
  constexpr std::uint32_t v = 0x00808080;
  Pictures p;
  p.in->fill(v);
  ApplyFilter(kFilter2xSai, *p.in, *p.out);
  EXPECT_EQ(p.Quad(100, 50), (Quad{v, v, v, v}));
  EXPECT_EQ(p.Quad(0, 0), (Quad{v, v, v, v}));
  EXPECT_EQ(p.Quad(223, 50), (Quad{v, 0x00404040, v, 0x00404040}));
  EXPECT_EQ(p.Quad(50, 143), (Quad{v, v, 0x00404040, 0x00404040}));
  EXPECT_EQ(p.Quad(223, 143), (Quad{v, 0x00404040, 0x00404040, 0}));
}

TEST(Filters, OrientationOfTheNormalPicture) {
  Pictures p;
  for (std::size_t i = 0; i < p.out->size(); ++i) (*p.out)[i] = static_cast<std::uint32_t>(i + 1);
  const ScaleBuffer original = *p.out;
  const auto src = [&](int x, int y) { return original[static_cast<std::size_t>(y * 224 + x)]; };
  const auto scratch = std::make_unique<ScaleBuffer>();
  struct Case {
    int orientation;
    int width;
    // Where the source corners (0, 0), (223, 0), (0, 143), (223, 143) land.
    int corners[4][2];
  };
  const Case cases[] = {
      {0, 224, {{0, 0}, {223, 0}, {0, 143}, {223, 143}}},
      {1, 144, {{0, 223}, {0, 0}, {143, 223}, {143, 0}}},  // counter-clockwise
      {2, 224, {{223, 143}, {0, 143}, {223, 0}, {0, 0}}},  // half turn
      {3, 144, {{143, 0}, {143, 223}, {0, 0}, {0, 223}}},  // clockwise
  };
  const int sources[4][2] = {{0, 0}, {223, 0}, {0, 143}, {223, 143}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orientation);
    *p.out = original;
    ApplyOrientation(k.orientation, kFilterNormal, *p.out, *scratch);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(p.Out(k.corners[i][0], k.corners[i][1], k.width),
                src(sources[i][0], sources[i][1]));
    }
    // Beyond the 224 x 144 picture nothing moves.
    EXPECT_EQ((*p.out)[224 * 144], original[224 * 144]);
  }
  // Held vertically, the top row is the source's last column read from top to bottom.
  *p.out = original;
  ApplyOrientation(1, kFilterNormal, *p.out, *scratch);
  for (int y = 0; y < 144; ++y) ASSERT_EQ(p.Out(y, 0, 144), src(223, y));
}

TEST(Filters, OrientationOfTheDoubledPicture) {
  Pictures p;
  for (std::size_t i = 0; i < p.out->size(); ++i) (*p.out)[i] = static_cast<std::uint32_t>(i + 1);
  const ScaleBuffer original = *p.out;
  const auto src = [&](int x, int y) { return original[static_cast<std::size_t>(y * 448 + x)]; };
  const auto scratch = std::make_unique<ScaleBuffer>();
  ApplyOrientation(1, kFilterHq2x, *p.out, *scratch);
  EXPECT_EQ(p.Out(0, 0, 288), src(447, 0));
  EXPECT_EQ(p.Out(287, 0, 288), src(447, 287));
  EXPECT_EQ(p.Out(0, 447, 288), src(0, 0));
  EXPECT_EQ(p.Out(287, 447, 288), src(0, 287));
  *p.out = original;
  ApplyOrientation(3, kFilterScanLines, *p.out, *scratch);
  EXPECT_EQ(p.Out(287, 0, 288), src(0, 0));
  EXPECT_EQ(p.Out(0, 0, 288), src(0, 287));
  EXPECT_EQ(p.Out(0, 447, 288), src(447, 287));
  *p.out = original;
  ApplyOrientation(2, kFilterTvMode, *p.out, *scratch);
  EXPECT_EQ(p.Out(0, 0), src(447, 287));
  EXPECT_EQ(p.Out(447, 287), src(0, 0));
}

}  // namespace
}  // namespace tarvo::video
