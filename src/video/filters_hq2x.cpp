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

// Per channel (a x w5 + b x p + c x q) >> shift; bits 24-31 end as 0. The weights sum to at most
// 16, so each channel's sum fits in 12 bits and red and blue share one multiply.
inline std::uint32_t Mix(std::uint32_t w5, std::uint32_t p, std::uint32_t q, std::uint32_t a,
                         std::uint32_t b, std::uint32_t c, int shift) {
  const std::uint32_t rb = (w5 & 0xFF00FF) * a + (p & 0xFF00FF) * b + (q & 0xFF00FF) * c;
  const std::uint32_t g = (w5 & 0x00FF00) * a + (p & 0x00FF00) * b + (q & 0x00FF00) * c;
  return ((rb >> shift) & 0xFF00FF) | ((g >> shift) & 0x00FF00);
}

// One output pixel seen as the top-left one: `corner` plays w1, `v` w2, `h` w4; `dvh` is
// Diff(w4, w2), `dvFar` Diff(w2, w6) and `dhFar` Diff(w8, w4), all after the mirroring.
inline std::uint32_t Corner(HqRule rule, std::uint32_t w5, std::uint32_t corner, std::uint32_t v,
                            std::uint32_t h, bool dvh, bool dvFar, bool dhFar) {
  const auto i1 = [w5](std::uint32_t p) { return Mix(w5, p, 0, 3, 1, 0, 2); };
  const auto i2 = [w5, v, h] { return Mix(w5, v, h, 2, 1, 1, 2); };
  switch (rule) {
    case HqRule::A: return i1(corner);
    case HqRule::B: return i2();
    case HqRule::D: return i1(v);
    case HqRule::E: return dvh ? w5 : i2();
    case HqRule::F: return dvh ? i1(corner) : Mix(w5, v, h, 6, 1, 1, 3);
    case HqRule::G: return dvh ? w5 : Mix(w5, v, h, 14, 1, 1, 4);
    case HqRule::H: return dvh ? w5 : Mix(w5, v, h, 2, 3, 3, 3);
    case HqRule::J: return dvFar ? i1(h) : Mix(w5, v, h, 5, 2, 1, 3);
    case HqRule::K: return dhFar ? i1(v) : Mix(w5, h, v, 5, 2, 1, 3);
    case HqRule::L: return dvh ? i1(corner) : Mix(w5, v, h, 2, 3, 3, 3);
    case HqRule::M: return dvh ? i1(corner) : i2();
    case HqRule::N: return i1(h);
  }
  return w5;
}

}  // namespace

HqRule HqRuleFor(std::uint8_t pattern) {
  return kCornerRules.rules[pattern][0];
}

void ApplyHq2x(const FrameBuffer& in, ScaleBuffer& out) {
  for (int y = 0; y < kH; ++y) {
    // Rows and columns beyond the picture repeat its edge.
    const std::uint32_t* above = in.data() + static_cast<std::size_t>(y > 0 ? y - 1 : 0) * kW;
    const std::uint32_t* row = in.data() + static_cast<std::size_t>(y) * kW;
    const std::uint32_t* below = in.data() + static_cast<std::size_t>(y + 1 < kH ? y + 1 : y) * kW;
    std::uint32_t* top = out.data() + static_cast<std::size_t>(2 * y) * kOutW;
    std::uint32_t* bottom = top + kOutW;
    for (int x = 0; x < kW; ++x) {
      const int left = x > 0 ? x - 1 : 0;
      const int right = x + 1 < kW ? x + 1 : x;
      const std::uint32_t w1 = above[left], w2 = above[x], w3 = above[right];
      const std::uint32_t w4 = row[left], w5 = row[x], w6 = row[right];
      const std::uint32_t w7 = below[left], w8 = below[x], w9 = below[right];

      const unsigned pattern =
          static_cast<unsigned>(HqDiff(w1, w5)) | static_cast<unsigned>(HqDiff(w2, w5)) << 1 |
          static_cast<unsigned>(HqDiff(w3, w5)) << 2 | static_cast<unsigned>(HqDiff(w4, w5)) << 3 |
          static_cast<unsigned>(HqDiff(w6, w5)) << 4 | static_cast<unsigned>(HqDiff(w7, w5)) << 5 |
          static_cast<unsigned>(HqDiff(w8, w5)) << 6 | static_cast<unsigned>(HqDiff(w9, w5)) << 7;
      const std::array<HqRule, 4>& rules = kCornerRules.rules[pattern];

      std::uint32_t* outTop = top + 2 * x;
      std::uint32_t* outBottom = bottom + 2 * x;
      if (pattern == 0) {
        // Every neighbour alike: rule B everywhere.
        outTop[0] = Mix(w5, w2, w4, 2, 1, 1, 2);
        outTop[1] = Mix(w5, w2, w6, 2, 1, 1, 2);
        outBottom[0] = Mix(w5, w8, w4, 2, 1, 1, 2);
        outBottom[1] = Mix(w5, w8, w6, 2, 1, 1, 2);
        continue;
      }
      // The colour tests between the edge neighbours that the rules consult (HqDiff is symmetric).
      const bool d24 = HqDiff(w2, w4) != 0;
      const bool d26 = HqDiff(w2, w6) != 0;
      const bool d48 = HqDiff(w4, w8) != 0;
      const bool d68 = HqDiff(w6, w8) != 0;
      outTop[0] = Corner(rules[0], w5, w1, w2, w4, d24, d26, d48);
      outTop[1] = Corner(rules[1], w5, w3, w2, w6, d26, d24, d68);
      outBottom[0] = Corner(rules[2], w5, w7, w8, w4, d48, d68, d24);
      outBottom[1] = Corner(rules[3], w5, w9, w8, w6, d68, d48, d26);
    }
  }
}

}  // namespace tarvo::video
