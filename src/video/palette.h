#pragma once
// Host pixel values: the pixel format, the 4-bit colour rule, the mono colour schemes, and the
// console's palette registers turned into host pixels when they are written.
#include <array>
#include <bit>
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::video {

// The layout of a host pixel: channel masks, the zero bits above each mask, bytes per pixel.
struct HostPixelFormat {
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  int redShift = 0;  // zero bits above the mask's highest set bit, 0..32
  int greenShift = 0;
  int blueShift = 0;
  int bytesPerPixel = 4;  // 2, 3 or 4
};

constexpr HostPixelFormat MakeHostPixelFormat(std::uint32_t redMask, std::uint32_t greenMask,
                                              std::uint32_t blueMask, int bytesPerPixel) {
  return {redMask,
          greenMask,
          blueMask,
          std::countl_zero(redMask),
          std::countl_zero(greenMask),
          std::countl_zero(blueMask),
          bytesPerPixel};
}

// The program's one pixel format: 32-bit 0x00RRGGBB. The frame buffer, the screenshot writers
// and the save states' colour palette all hold pixels in it.
constexpr HostPixelFormat kHostPixelFormat =
    MakeHostPixelFormat(0x00FF0000u, 0x0000FF00u, 0x000000FFu, 4);

// A 4-bit level 0..15 placed in the top four bits of a channel whose mask has `shift` zero bits
// above it; a channel narrower than four bits keeps the level's top bits.
constexpr std::uint32_t PlaceLevel(std::uint32_t level, int shift) {
  return shift <= 28 ? level << (28 - shift) : level >> (shift - 28);
}

// HostColor: 4-bit red, green and blue levels as a host pixel of `format`.
constexpr std::uint32_t HostColor(const HostPixelFormat& format, std::uint32_t r, std::uint32_t g,
                                  std::uint32_t b) {
  return PlaceLevel(r & 0xF, format.redShift) | PlaceLevel(g & 0xF, format.greenShift) |
         PlaceLevel(b & 0xF, format.blueShift);
}
constexpr std::uint32_t HostColor(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return HostColor(kHostPixelFormat, r, g, b);
}

// ColourScheme: how the sixteen mono levels look.
enum class ColourScheme : int { Default = 0, Amber = 1, Green = 2 };
constexpr int kColourSchemeCount = 3;

struct Rgb4 {
  std::uint8_t r, g, b;
};

// (red, green, blue) of each mono level, 0 lightest to 15 darkest, per scheme.
// clang-format off
constexpr std::array<std::array<Rgb4, kColourSchemeCount>, 16> kSchemeLevels{{
    //  Default        Amber          Green
    {{{15, 15, 15}, {15, 10, 1}, {4, 15, 4}}},  // 0
    {{{14, 14, 14}, {14,  9, 1}, {4, 14, 4}}},  // 1
    {{{13, 13, 13}, {13,  9, 1}, {3, 13, 3}}},  // 2
    {{{12, 12, 12}, {12,  8, 1}, {3, 12, 3}}},  // 3
    {{{11, 11, 11}, {11,  7, 1}, {3, 11, 3}}},  // 4
    {{{10, 10, 10}, {10,  7, 1}, {3, 10, 3}}},  // 5
    {{{ 9,  9,  9}, { 9,  6, 0}, {2,  9, 2}}},  // 6
    {{{ 8,  8,  8}, { 8,  5, 0}, {2,  8, 2}}},  // 7
    {{{ 7,  7,  7}, { 7,  4, 0}, {2,  7, 2}}},  // 8
    {{{ 6,  6,  6}, { 6,  4, 0}, {1,  6, 1}}},  // 9
    {{{ 5,  5,  5}, { 5,  3, 0}, {1,  5, 1}}},  // 10
    {{{ 4,  4,  4}, { 4,  2, 0}, {1,  4, 1}}},  // 11
    {{{ 3,  3,  3}, { 3,  2, 0}, {0,  3, 0}}},  // 12
    {{{ 2,  2,  2}, { 2,  1, 0}, {0,  2, 0}}},  // 13
    {{{ 1,  1,  1}, { 1,  0, 0}, {0,  1, 0}}},  // 14
    {{{ 0,  0,  0}, { 0,  0, 0}, {0,  0, 0}}},  // 15
}};
// clang-format on

// MonoColors of one scheme (0..2).
constexpr std::array<std::uint32_t, 16> SchemeColors(int scheme) {
  std::array<std::uint32_t, 16> colors{};
  for (int level = 0; level < 16; ++level) {
    const Rgb4 c = kSchemeLevels[level][scheme];
    colors[level] = HostColor(c.r, c.g, c.b);
  }
  return colors;
}

// MonoColors from the scheme's column; any value other than 0..2 leaves them as they are.
void SetColourScheme(Console& console, int scheme);
// true: the colour console; false: the mono console (its render mode stays 0).
void SetMachineModel(Console& console, bool colour);
// Recomputes ColorPalette entry (offset & 0x1FF) / 2 from its word in internal RAM; for
// offsets 0xFE00-0xFFFF after the byte is stored.
void ColorPaletteUpdate(Console& console, std::uint16_t offset);

}  // namespace tarvo::video
