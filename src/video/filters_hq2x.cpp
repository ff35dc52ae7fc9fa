// HQ2x: each source pixel's eight neighbours are classed as like or unlike it; the pattern picks
// one of twelve blending rules for each of the four output pixels.
//   w1 w2 w3
//   w4 w5 w6
//   w7 w8 w9
#include <array>
#include <cstddef>

#include "video/filters.h"

namespace tarvo::video {
namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
constexpr int kOutW = kScaleWidth;

// The top-left pixel's rule by pattern: row = high four bits, column = low four bits.
constexpr std::array<const char*, 16> kRuleRows = {
    "BBANBBANADMEADLH",  // 0x0_
    "BBAJBBAJADEEADAE",  // 0x1_
    "BBANBBANADLHADFG",  // 0x2_
    "BBAJBBAJADFEADAG",  // 0x3_
    "BBANBBANAKEEAKFE",  // 0x4_
    "BBANBBANADFEADFE",  // 0x5_
    "BBANBBANAKAEAKAG",  // 0x6_
    "BBANBBAJADFEAKAG",  // 0x7_
    "BBANBBANADMEADLH",  // 0x8_
    "BBANBBANADFEADFE",  // 0x9_
    "BBANBBANADLHADFG",  // 0xA_
    "BBANBBANADFHADAG",  // 0xB_
    "BBANBBANADFEADFH",  // 0xC_
    "BBANBBANADFEADAE",  // 0xD_
    "BBANBBANADFEADAG",  // 0xE_
    "BBANBBANADAEADAG",  // 0xF_
};

constexpr HqRule RuleOfLetter(char letter) {
  switch (letter) {
    case 'A': return HqRule::A;
    case 'B': return HqRule::B;
    case 'D': return HqRule::D;
    case 'E': return HqRule::E;
    case 'F': return HqRule::F;
    case 'G': return HqRule::G;
    case 'H': return HqRule::H;
    case 'J': return HqRule::J;
    case 'K': return HqRule::K;
    case 'L': return HqRule::L;
    case 'M': return HqRule::M;
    default: return HqRule::N;
  }
}

constexpr bool Bit(unsigned pattern, int bit) {
  return (pattern >> bit) & 1u;
}

constexpr unsigned SwapBits(unsigned pattern, int i, int j) {
  const unsigned differ = Bit(pattern, i) ^ Bit(pattern, j);
  return pattern ^ ((differ << i) | (differ << j));
}

// Left-right mirror: w1 <-> w3, w4 <-> w6, w7 <-> w9.
constexpr unsigned MirrorX(unsigned p) {
  return SwapBits(SwapBits(SwapBits(p, 0, 2), 3, 4), 5, 7);
}
// Top-bottom mirror: w1 <-> w7, w2 <-> w8, w3 <-> w9.
constexpr unsigned MirrorY(unsigned p) {
  return SwapBits(SwapBits(SwapBits(p, 0, 5), 1, 6), 2, 7);
}

// Rules of the four output pixels (top-left, top-right, bottom-left, bottom-right) by pattern.
struct CornerRules {
  std::array<std::array<HqRule, 4>, 256> rules{};
};

constexpr CornerRules MakeCornerRules() {
  CornerRules table;
  for (unsigned p = 0; p < 256; ++p) {
    const auto rule = [](unsigned q) { return RuleOfLetter(kRuleRows[q >> 4][q & 15]); };
    table.rules[p] = {rule(p), rule(MirrorX(p)), rule(MirrorY(p)), rule(MirrorX(MirrorY(p)))};
  }
  return table;
}

constexpr CornerRules kCornerRules = MakeCornerRules();

// A source row with its edge pixel repeated on both sides: pixel x at index x + 1.
using PaddedRow = std::array<std::uint32_t, kW + 2>;
using KeyRow = std::array<HqKey, kW + 2>;

void LoadRow(const FrameBuffer& in, int y, PaddedRow& pixels, KeyRow& keys) {
  const std::uint32_t* row = in.data() + static_cast<std::size_t>(y) * kW;
  for (std::size_t x = 0; x < kW; ++x) pixels[x + 1] = row[x];
  pixels[0] = row[0];
  pixels[kW + 1] = row[kW - 1];
  for (std::size_t x = 0; x < kW + 2; ++x) keys[x] = MakeHqKey(pixels[x]);
}

// Per channel (a x w5 + b x p + c x q) >> shift; bits 24-31 end as 0. The weights sum to at most
// 16, so each channel's sum fits in 12 bits and red and blue share one multiply.
inline std::uint32_t Mix(std::uint32_t w5, std::uint32_t p, std::uint32_t q, std::uint32_t a,
                         std::uint32_t b, std::uint32_t c, int shift) {
  const std::uint32_t rb = (w5 & 0xFF00FF) * a + (p & 0xFF00FF) * b + (q & 0xFF00FF) * c;
  const std::uint32_t g = (w5 & 0x00FF00) * a + (p & 0x00FF00) * b + (q & 0x00FF00) * c;
  return ((rb >> shift) & 0xFF00FF) | ((g >> shift) & 0x00FF00);
}

// What a rule makes: w5 blended with two neighbours p and q at weights a, b, c over 2^shift, or
// w5 itself. The neighbours are named as seen from the top-left output pixel.
enum Pick : std::uint8_t { kNoPixel, kW1, kW2, kW4 };
struct Blend {
  Pick p, q;
  std::uint8_t a, b, c, shift;
  bool copy;
};
constexpr Blend kCopy{kNoPixel, kNoPixel, 0, 0, 0, 0, true};
constexpr Blend I1(Pick p) {
  return {p, kNoPixel, 3, 1, 0, 2, false};
}
constexpr Blend I2(Pick p, Pick q) {
  return {p, q, 2, 1, 1, 2, false};
}
constexpr Blend I6(Pick p, Pick q) {
  return {p, q, 5, 2, 1, 3, false};
}
constexpr Blend I7(Pick p, Pick q) {
  return {p, q, 6, 1, 1, 3, false};
}
constexpr Blend I9(Pick p, Pick q) {
  return {p, q, 2, 3, 3, 3, false};
}
constexpr Blend I10(Pick p, Pick q) {
  return {p, q, 14, 1, 1, 4, false};
}

// The colour test a rule consults: none, Diff(w4, w2), Diff(w2, w6) or Diff(w8, w4).
enum Test : std::uint8_t { kNoTest, kTest42, kTest26, kTest84 };
struct RuleBlend {
  Test test;
  Blend ifDifferent;
  Blend otherwise;
};

constexpr std::array<RuleBlend, 12> kRuleBlends = {{
    /* A */ {kNoTest, I1(kW1), I1(kW1)},
    /* B */ {kNoTest, I2(kW2, kW4), I2(kW2, kW4)},
    /* D */ {kNoTest, I1(kW2), I1(kW2)},
    /* E */ {kTest42, kCopy, I2(kW2, kW4)},
    /* F */ {kTest42, I1(kW1), I7(kW2, kW4)},
    /* G */ {kTest42, kCopy, I10(kW2, kW4)},
    /* H */ {kTest42, kCopy, I9(kW2, kW4)},
    /* J */ {kTest26, I1(kW4), I6(kW2, kW4)},
    /* K */ {kTest84, I1(kW2), I6(kW4, kW2)},
    /* L */ {kTest42, I1(kW1), I9(kW2, kW4)},
    /* M */ {kTest42, I1(kW1), I2(kW2, kW4)},
    /* N */ {kNoTest, I1(kW4), I1(kW4)},
}};

// One output pixel seen as the top-left one: `corner` plays w1, `v` w2, `h` w4; `d42` is
// Diff(w4, w2), `d26` Diff(w2, w6) and `d84` Diff(w8, w4), all after the mirroring. Table-driven
// rather than a switch: on a detailed picture the rule changes from pixel to pixel.
inline std::uint32_t Corner(HqRule rule, std::uint32_t w5, std::uint32_t corner, std::uint32_t v,
                            std::uint32_t h, bool d42, bool d26, bool d84) {
  const RuleBlend& r = kRuleBlends[static_cast<std::size_t>(rule)];
  const std::array<bool, 4> tests = {false, d42, d26, d84};
  const Blend& blend = tests[r.test] ? r.ifDifferent : r.otherwise;
  const std::array<std::uint32_t, 4> picks = {0, corner, v, h};
  const std::uint32_t mixed =
      Mix(w5, picks[blend.p], picks[blend.q], blend.a, blend.b, blend.c, blend.shift);
  return blend.copy ? w5 : mixed;
}

}  // namespace

HqRule HqRuleFor(std::uint8_t pattern) {
  return kCornerRules.rules[pattern][0];
}

void ApplyHq2x(const FrameBuffer& in, ScaleBuffer& out) {
  // Three source rows with their keys, each padded by its own edge pixel on both sides (pixel x
  // at index x + 1); rows beyond the picture repeat its edge row.
  std::array<PaddedRow, 3> pixels;
  std::array<KeyRow, 3> keys;
  std::size_t above = 0;  // slot of row y - 1
  std::size_t row = 1;    // slot of row y
  std::size_t below = 2;  // slot of row y + 1
  LoadRow(in, 0, pixels[above], keys[above]);
  LoadRow(in, 0, pixels[row], keys[row]);
  for (int y = 0; y < kH; ++y) {
    if (y > 0) {
      const std::size_t oldest = above;
      above = row;
      row = below;
      below = oldest;
    }
    LoadRow(in, y + 1 < kH ? y + 1 : y, pixels[below], keys[below]);
    const PaddedRow& pa = pixels[above];
    const PaddedRow& pc = pixels[row];
    const PaddedRow& pb = pixels[below];
    const KeyRow& ka = keys[above];
    const KeyRow& kc = keys[row];
    const KeyRow& kb = keys[below];
    std::uint32_t* top = out.data() + static_cast<std::size_t>(2 * y) * kOutW;
    std::uint32_t* bottom = top + kOutW;
    for (std::size_t i = 1; i <= kW; ++i) {
      const HqKey& k5 = kc[i];
      const unsigned pattern = static_cast<unsigned>(HqKeyDiff(ka[i - 1], k5)) |
                               static_cast<unsigned>(HqKeyDiff(ka[i], k5)) << 1 |
                               static_cast<unsigned>(HqKeyDiff(ka[i + 1], k5)) << 2 |
                               static_cast<unsigned>(HqKeyDiff(kc[i - 1], k5)) << 3 |
                               static_cast<unsigned>(HqKeyDiff(kc[i + 1], k5)) << 4 |
                               static_cast<unsigned>(HqKeyDiff(kb[i - 1], k5)) << 5 |
                               static_cast<unsigned>(HqKeyDiff(kb[i], k5)) << 6 |
                               static_cast<unsigned>(HqKeyDiff(kb[i + 1], k5)) << 7;
      const std::uint32_t w1 = pa[i - 1], w2 = pa[i], w3 = pa[i + 1];
      const std::uint32_t w4 = pc[i - 1], w5 = pc[i], w6 = pc[i + 1];
      const std::uint32_t w7 = pb[i - 1], w8 = pb[i], w9 = pb[i + 1];
      std::uint32_t* outTop = top + 2 * (i - 1);
      std::uint32_t* outBottom = bottom + 2 * (i - 1);
      if (pattern == 0) {
        // Every neighbour alike: rule B everywhere.
        outTop[0] = Mix(w5, w2, w4, 2, 1, 1, 2);
        outTop[1] = Mix(w5, w2, w6, 2, 1, 1, 2);
        outBottom[0] = Mix(w5, w8, w4, 2, 1, 1, 2);
        outBottom[1] = Mix(w5, w8, w6, 2, 1, 1, 2);
        continue;
      }
      // The colour tests between the edge neighbours that the rules consult (HqDiff is symmetric).
      const bool d24 = HqKeyDiff(ka[i], kc[i - 1]) != 0;
      const bool d26 = HqKeyDiff(ka[i], kc[i + 1]) != 0;
      const bool d48 = HqKeyDiff(kc[i - 1], kb[i]) != 0;
      const bool d68 = HqKeyDiff(kc[i + 1], kb[i]) != 0;
      const std::array<HqRule, 4>& rules = kCornerRules.rules[pattern];
      outTop[0] = Corner(rules[0], w5, w1, w2, w4, d24, d26, d48);
      outTop[1] = Corner(rules[1], w5, w3, w2, w6, d26, d24, d68);
      outBottom[0] = Corner(rules[2], w5, w7, w8, w4, d48, d68, d24);
      outBottom[1] = Corner(rules[3], w5, w9, w8, w6, d68, d48, d26);
    }
  }
}

}  // namespace tarvo::video
