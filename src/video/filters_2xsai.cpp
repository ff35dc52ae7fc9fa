// 2xSaI: each source pixel A becomes A, and three pixels interpolated from the 4 x 4 block
//   I E F J
//   G A B K
//   H C D L
//   M N O P
// that keep diagonal lines sharp. Neighbours outside the picture are black.
#include <array>
#include <cstddef>

#include "video/filters.h"

namespace tarvo::video {
namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
constexpr int kOutW = kScaleWidth;

// A source row with one black pixel before it and two after: pixel x at index x + 1.
using PaddedRow = std::array<std::uint32_t, kW + 3>;

void LoadRow(const FrameBuffer& in, int y, PaddedRow& row) {
  row.fill(0);
  if (y < 0 || y >= kH) return;
  const std::size_t start = static_cast<std::size_t>(y) * kW;
  for (int x = 0; x < kW; ++x) row[static_cast<std::size_t>(x) + 1] = in[start + x];
}

constexpr std::uint32_t Interpolate(std::uint32_t a, std::uint32_t b) {
  return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F) + (a & b & 0x010101);
}

constexpr std::uint32_t QInterpolate(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                     std::uint32_t d) {
  const std::uint32_t high =
      ((a >> 2) & 0x3F3F3F) + ((b >> 2) & 0x3F3F3F) + ((c >> 2) & 0x3F3F3F) + ((d >> 2) & 0x3F3F3F);
  const std::uint32_t low =
      (((a & 0x030303) + (b & 0x030303) + (c & 0x030303) + (d & 0x030303)) >> 2) & 0x030303;
  return high + low;
}

// Votes of two neighbours c, d: +1 when they side with b (so a's line is the thin one), -1 when
// they side with a.
constexpr int Vote1(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  int x = 0;
  int y = 0;
  if (a == c) {
    ++x;
  } else if (b == c) {
    ++y;
  }
  if (a == d) {
    ++x;
  } else if (b == d) {
    ++y;
  }
  int r = 0;
  if (x <= 1) ++r;
  if (y <= 1) --r;
  return r;
}

constexpr int Vote2(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return -Vote1(a, b, c, d);
}

}  // namespace

void Apply2xSai(const FrameBuffer& in, ScaleBuffer& out) {
  std::array<PaddedRow, 4> rows;
  for (int y = 0; y < kH; ++y) {
    for (int k = 0; k < 4; ++k) LoadRow(in, y - 1 + k, rows[static_cast<std::size_t>(k)]);
    const PaddedRow& r0 = rows[0];
    const PaddedRow& r1 = rows[1];
    const PaddedRow& r2 = rows[2];
    const PaddedRow& r3 = rows[3];
    std::uint32_t* top = out.data() + static_cast<std::size_t>(2 * y) * kOutW;
    std::uint32_t* bottom = top + kOutW;
    for (std::size_t x = 0; x < kW; ++x) {
      const std::uint32_t I = r0[x], E = r0[x + 1], F = r0[x + 2], J = r0[x + 3];
      const std::uint32_t G = r1[x], A = r1[x + 1], B = r1[x + 2], K = r1[x + 3];
      const std::uint32_t H = r2[x], C = r2[x + 1], D = r2[x + 2], L = r2[x + 3];
      const std::uint32_t M = r3[x], N = r3[x + 1], O = r3[x + 2];  // P takes no part
      std::uint32_t product;
      std::uint32_t product1;
      std::uint32_t product2;

      if (A == D && B != C) {
        if ((A == E && B == L) || (A == C && A == F && B != E && B == J)) {
          product = A;
        } else {
          product = Interpolate(A, B);
        }
        if ((A == G && C == O) || (A == B && A == H && G != C && C == M)) {
          product1 = A;
        } else {
          product1 = Interpolate(A, C);
        }
        product2 = A;
      } else if (B == C && A != D) {
        if ((B == F && A == H) || (B == E && B == D && A != F && A == I)) {
          product = B;
        } else {
          product = Interpolate(A, B);
        }
        if ((C == H && A == F) || (C == G && C == D && A != H && A == I)) {
          product1 = C;
        } else {
          product1 = Interpolate(A, C);
        }
        product2 = B;
      } else if (A == D && B == C) {
        if (A == B) {
          product = A;
          product1 = A;
          product2 = A;
        } else {
          product1 = Interpolate(A, C);
          product = Interpolate(A, B);
          const int r =
              Vote1(A, B, G, E) + Vote2(B, A, K, F) + Vote2(B, A, H, N) + Vote1(A, B, L, O);
          if (r > 0) {
            product2 = A;
          } else if (r < 0) {
            product2 = B;
          } else {
            product2 = QInterpolate(A, B, C, D);
          }
        }
      } else {
        product2 = QInterpolate(A, B, C, D);
        if (A == C && A == F && B != E && B == J) {
          product = A;
        } else if (B == E && B == D && A != F && A == I) {
          product = B;
        } else {
          product = Interpolate(A, B);
        }
        if (A == B && A == H && G != C && C == M) {
          product1 = A;
        } else if (C == G && C == D && A != H && A == I) {
          product1 = C;
        } else {
          product1 = Interpolate(A, C);
        }
      }

      top[2 * x] = A;
      top[2 * x + 1] = product;
      bottom[2 * x] = product1;
      bottom[2 * x + 1] = product2;
    }
  }
}

}  // namespace tarvo::video
