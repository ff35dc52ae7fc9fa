// HQ2x: its colour test, every rule of the table, the mirrored corners and the picture's edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "video/filters.h"

namespace tarvo::video {
namespace {

TEST(Hq2x, HqDiffThresholds) {
  struct Case {
    std::uint32_t a, b;
    int expected;
  };
  const Case cases[] = {
      {0x00404040, 0x00000000, 0},  // dR + dG + dB = 192, not above
      {0x00404140, 0x00000000, 1},  // 193
      {0x001C0000, 0x00000000, 0},  // dR - dB = 28
      {0x001D0000, 0x00000000, 1},  // 29
      {0x00001800, 0x00000000, 0},  // 2 dG - dR - dB = 48
      {0x00001901, 0x00000000, 1},  // 49
      {0x00070707, 0x00000000, 0},  // alike below the top five bits of each channel
      {0x00F7F7F7, 0x00F0F0F0, 0}, {0xFF000000, 0x00000000, 0},  // bits 24-31 take no part
      {0x00800000, 0x00008000, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.a << " " << k.b);
    EXPECT_EQ(HqDiff(k.a, k.b), k.expected);
    EXPECT_EQ(HqDiff(k.b, k.a), k.expected);
  }
}

TEST(Hq2x, HqDiffIsSymmetricAndIgnoresTheLowBits) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t a = next();
    // Near pixels reach every branch of the test; far ones mostly differ.
    const std::uint32_t b = (i & 1) ? next() : a ^ (next() & 0x3F3F3F);
    ASSERT_EQ(HqDiff(a, b), HqDiff(b, a)) << std::hex << a << " " << b;
    ASSERT_EQ(HqDiff(a, a ^ (next() & 0x070707)), 0);
  }
}

// The rules on a 3 x 3 neighbourhood placed at (11, 11) of an otherwise black picture. The centre
// is black with bits 24-31 set, which a copy keeps and a blend drops. Alike neighbours are black
// plus a few low bits, so that a blend shows which of them it used; unlike ones are these:
constexpr std::uint32_t kW5 = 0xAB000000;
constexpr std::uint32_t R = 0x00800000;
constexpr std::uint32_t G = 0x00008000;
constexpr std::uint32_t Gn = 0x00008004;  // alike G, unlike the centre
constexpr std::uint32_t B = 0x00000080;
constexpr std::uint32_t Bn = 0x00040080;  // alike B, unlike the centre

using Neighbours = std::array<std::uint32_t, 9>;  // w1 .. w9

struct Hq2xRun {
  std::unique_ptr<FrameBuffer> in = std::make_unique<FrameBuffer>();
  std::unique_ptr<ScaleBuffer> out = std::make_unique<ScaleBuffer>();

  std::array<std::uint32_t, 4> Run(const Neighbours& w) {
    in->fill(0);
    for (int k = 0; k < 9; ++k) {
      (*in)[static_cast<std::size_t>((10 + k / 3) * kScreenWidth + 10 + k % 3)] = w[k];
    }
    ApplyHq2x(*in, *out);
    const auto at = [this](int x, int y) { return (*out)[static_cast<std::size_t>(y * 448 + x)]; };
    return {at(22, 22), at(23, 22), at(22, 23), at(23, 23)};
  }
};

TEST(Hq2x, EveryRuleOfTheTable) {
  struct Case {
    const char* name;
    std::uint8_t pattern;
    HqRule rule;
    Neighbours w;
    std::uint32_t topLeft;
  };
  // clang-format off
  const Case cases[] = {
      // I2(w2, w4): (4 + 0) / 4 blue, (0 + 4) / 4 green.
      {"B", 0x00, HqRule::B, {0, 0x000004, 0, 0x000400, kW5, 0, 0, 0, 0}, 0x00000101},
      // I1(w1): 4 / 4 red.
      {"A", 0x02, HqRule::A, {0x040000, G, 0, 0, kW5, 0, 0, 0, 0}, 0x00010000},
      // I1(w2).
      {"D", 0x09, HqRule::D, {R, 0x000400, 0, B, kW5, 0, 0, 0, 0}, 0x00000100},
      // I1(w4): 8 / 4 blue.
      {"N", 0x03, HqRule::N, {R, G, 0, 0x000008, kW5, 0, 0, 0, 0}, 0x00000002},
      // w4 unlike w2: the centre; alike: I2 = 256 / 4 green, 4 / 4 blue.
      {"E unlike", 0x0B, HqRule::E, {R, G, 0, B, kW5, 0, 0, 0, 0}, kW5},
      {"E alike", 0x0B, HqRule::E, {R, G, 0, Gn, kW5, 0, 0, 0, 0}, 0x00004001},
      // Unlike: I1(w1); alike: I7 = 256 / 8 green, 4 / 8 blue.
      {"F unlike", 0x2E, HqRule::F, {0x040000, G, R, B, kW5, 0, R, 0, 0}, 0x00010000},
      {"F alike", 0x2E, HqRule::F, {0x040000, G, R, Gn, kW5, 0, R, 0, 0}, 0x00002000},
      // Unlike: the centre; alike: I10 = 256 / 16 green.
      {"G unlike", 0x2F, HqRule::G, {R, G, R, B, kW5, 0, R, 0, 0}, kW5},
      {"G alike", 0x2F, HqRule::G, {R, G, R, Gn, kW5, 0, R, 0, 0}, 0x00001000},
      // Unlike: the centre; alike: I9 = 768 / 8 green, 12 / 8 blue.
      {"H unlike", 0x0F, HqRule::H, {R, G, R, B, kW5, 0, 0, 0, 0}, kW5},
      {"H alike", 0x0F, HqRule::H, {R, G, R, Gn, kW5, 0, 0, 0, 0}, 0x00006001},
      // w2 unlike w6: I1(w4); alike: I6(w2, w4) = 256 / 8 green, 8 / 8 blue.
      {"J unlike", 0x13, HqRule::J, {R, G, 0, 0x000008, kW5, B, 0, 0, 0}, 0x00000002},
      {"J alike", 0x13, HqRule::J, {R, G, 0, 0x000008, kW5, Gn, 0, 0, 0}, 0x00002001},
      // w8 unlike w4: I1(w2); alike: I6(w4, w2) = 256 / 8 blue, 4 / 8 green.
      {"K unlike", 0x49, HqRule::K, {R, 0x000400, 0, B, kW5, 0, 0, G, 0}, 0x00000100},
      {"K alike", 0x49, HqRule::K, {R, 0x000400, 0, B, kW5, 0, 0, Bn, 0}, 0x00000020},
      // Unlike: I1(w1); alike: I9.
      {"L unlike", 0x0E, HqRule::L, {0x040000, G, R, B, kW5, 0, 0, 0, 0}, 0x00010000},
      {"L alike", 0x0E, HqRule::L, {0x040000, G, R, Gn, kW5, 0, 0, 0, 0}, 0x00006001},
      // Unlike: I1(w1); alike: I2.
      {"M unlike", 0x0A, HqRule::M, {0x040000, G, 0, B, kW5, 0, 0, 0, 0}, 0x00010000},
      {"M alike", 0x0A, HqRule::M, {0x040000, G, 0, Gn, kW5, 0, 0, 0, 0}, 0x00004001},
  };
  // clang-format on
  Hq2xRun run;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(HqRuleFor(k.pattern), k.rule);
    EXPECT_EQ(run.Run(k.w)[0], k.topLeft);
  }
}

TEST(Hq2x, OtherCornersUseTheMirroredTable) {
  Hq2xRun run;
  // Only w2 differs: I1(w1), I1(w3), I2(w4, w8), I2(w6, w8).
  EXPECT_EQ(run.Run({0x040000, G, 0x000004, 0x000008, kW5, 0x000400, 0, 0x080000, 0}),
            (std::array<std::uint32_t, 4>{0x00010000, 0x00000001, 0x00020002, 0x00020100}));
  // w1, w2, w6 differ (0x13, J). Top-right sees 0x0E (L) with Diff(w6, w2): I1(w3); bottom-left
  // 0x70 (B): I2(w8, w4); bottom-right 0xC8 (A): I1(w9).
  EXPECT_EQ(HqRuleFor(0x0E), HqRule::L);
  EXPECT_EQ(HqRuleFor(0x70), HqRule::B);
  EXPECT_EQ(HqRuleFor(0xC8), HqRule::A);
  EXPECT_EQ(run.Run({R, G, 0x000004, 0x000008, kW5, B, 0, 0x000400, 0x040000}),
            (std::array<std::uint32_t, 4>{0x00000002, 0x00000001, 0x00000102, 0x00010000}));
  // The same with w6 alike w2: the top-right takes I9(w2, w6) = 768 / 8 green, 12 / 8 blue.
  EXPECT_EQ(run.Run({R, G, 0x000004, 0x000008, kW5, Gn, 0, 0x000400, 0x040000})[1], 0x00006001u);
}

TEST(Hq2x, UniformPictureIsUnchangedEdgesIncluded) {
  Hq2xRun run;
  run.in->fill(0x00808080);
  ApplyHq2x(*run.in, *run.out);
  for (std::size_t i = 0; i < run.out->size(); ++i) ASSERT_EQ((*run.out)[i], 0x00808080u) << i;
  // Through the filter number as well.
  run.out->fill(0);
  ApplyFilter(kFilterHq2x, *run.in, *run.out);
  EXPECT_EQ((*run.out)[0], 0x00808080u);
  EXPECT_EQ((*run.out)[448 * 288 - 1], 0x00808080u);
}

TEST(Hq2x, EdgesRepeatTheOutermostRowAndColumn) {
  Hq2xRun run;
  // A bright pixel right of the top-left corner: above the picture the top row repeats, so w3
  // and w6 are both the bright pixel (pattern 0x14) and the corner's outputs stay grey.
  run.in->fill(0x00808080);
  (*run.in)[1] = 0x00F0F0F0;
  ApplyHq2x(*run.in, *run.out);
  EXPECT_EQ((*run.out)[0], 0x00808080u);
  EXPECT_EQ((*run.out)[1], 0x00808080u);
  EXPECT_EQ((*run.out)[448], 0x00808080u);
  EXPECT_EQ((*run.out)[449], 0x00808080u);
  // The bright pixel's own top-left output: w2 repeats the pixel itself and every other
  // neighbour is grey, so the pattern is 0xFD, rule D: I1(w2), the pixel.
  EXPECT_EQ(HqRuleFor(0xFD), HqRule::D);
  EXPECT_EQ((*run.out)[2], 0x00F0F0F0u);
}

}  // namespace
}  // namespace tarvo::video
