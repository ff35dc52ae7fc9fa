// The scanline renderer: background, screen 1, screen 2 through its window, then the latched
// sprites, written as host pixels into one row of the frame buffer.
#include "video/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "video/tile_cache.h"

namespace tarvo::video {

namespace {

// Registers read on every line.
constexpr int kDisplayControl = 0x00;
constexpr int kBackColor = 0x01;
constexpr int kMapBase = 0x07;
constexpr int kScreen2Window = 0x08;  // x0, y0, x1, y1
constexpr int kSpriteWindow = 0x0C;   // x0, y0, x1, y1
constexpr int kScreen1Scroll = 0x10;  // x, y
constexpr int kScreen2Scroll = 0x12;  // x, y
constexpr int kDisplayMode = 0x60;

constexpr std::uint8_t kScreen1On = 0x01;
constexpr std::uint8_t kScreen2On = 0x02;
constexpr std::uint8_t kSpritesOn = 0x04;
constexpr std::uint8_t kSpriteWindowOn = 0x08;
constexpr std::uint8_t kScreen2WindowMode = 0x30;
constexpr std::uint8_t kScreen2Inside = 0x20;
constexpr std::uint8_t kScreen2Outside = 0x30;
constexpr std::uint8_t kIndex0ClearInColour = 0x40;  // port 0x60 bit 6

constexpr int kMapBytes = 0x800;  // 32 x 32 entries of 2 bytes

// What a line draws with: host pixels per palette (p * 16 + c) and the colour-mode rule that
// makes colour index 0 transparent in every palette.
struct LineColours {
  const std::uint32_t* palettes;
  bool index0AlwaysClear;
};

// Colour index 0 is transparent in palettes 4-7 and 12-15, and in every palette when the colour
// modes ask for it.
bool Index0Clear(int palette, const LineColours& colours) {
  return (palette & 4) != 0 || colours.index0AlwaysClear;
}

// A window mask for line y: inside x0..min(x1, 223), when y0 <= y <= y1, the opposite of
// `outside`; `outside` everywhere else.
void BuildWindow(LineMask& mask, const core::IoPorts& ports, int base, int y, bool outside) {
  mask.fill(outside ? 1 : 0);
  const int x0 = ports[base];
  const int y0 = ports[base + 1];
  const int x1 = std::min<int>(ports[base + 2], kScreenWidth - 1);
  const int y1 = ports[base + 3];
  if (y < y0 || y > y1 || x0 > x1) return;
  std::fill(mask.begin() + x0, mask.begin() + x1 + 1, outside ? 0 : 1);
}

// A tile row, a mask or a draw decision as eight bytes in one word, pixel i in byte i (the
// byte order of the host, which must be little-endian for that).
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t Load8(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}
inline void Store8(std::uint8_t* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, 8);
}
constexpr std::uint64_t kEveryByte1 = 0x0101010101010101ull;

// 1 in each byte whose colour index (0..15) is not 0.
inline std::uint64_t NonZero(std::uint64_t indices) {
  return (indices | (indices >> 1) | (indices >> 2) | (indices >> 3)) & kEveryByte1;
}

// Pixel i := pal[index i] where byte i of `draw` is 1.
inline void Put8(std::uint64_t indices, std::uint64_t draw, std::uint32_t* out,
                 const std::uint32_t* pal) {
  if (draw == kEveryByte1) {
    for (int i = 0; i < 8; ++i) out[i] = pal[(indices >> (8 * i)) & 0xFF];
  } else if (draw != 0) {
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t pixel = pal[(indices >> (8 * i)) & 0xFF];
      out[i] = ((draw >> (8 * i)) & 1) ? pixel : out[i];
    }
  }
}

// Puts `n` pixels of a tile row over the line. Index 0 is kept as the pixel below when `clear0`
// is set; screen 2 draws only where its mask is 1 and clears the mask where it is transparent.
template <bool kScreen2>
inline void PutPixels(const std::uint8_t* row, std::uint32_t* out, std::uint8_t* mask,
                      const std::uint32_t* pal, bool clear0, int n) {
  if (n == 8) {
    const std::uint64_t indices = Load8(row);
    std::uint64_t draw = clear0 ? NonZero(indices) : kEveryByte1;
    if constexpr (kScreen2) {
      draw &= Load8(mask);
      Store8(mask, draw);
    }
    Put8(indices, draw, out, pal);
    return;
  }
  const std::uint8_t keep0 = clear0 ? 0 : 1;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t c = row[i];
    std::uint8_t draw = (c | keep0) != 0;
    if constexpr (kScreen2) {
      draw &= mask[i];
      mask[i] = draw;
    }
    out[i] = draw ? pal[c] : out[i];
  }
}

// One layer across the line: the map row at (scrollY + y), starting `scrollX & 7` pixels into the
// tile at map column scrollX / 8, wrapping every 32 columns.
template <bool kScreen2>
void DrawLayer(Console& console, std::uint32_t* out, int y, int scrollX, int scrollY,
               std::uint32_t mapBase, const LineColours& colours) {
  const auto& ram = console.memory.internalRam;
  std::uint8_t* mask = console.video.screen2Mask.data();
  const int v = (scrollY + y) & 0xFF;
  const std::uint32_t mapRow = mapBase + static_cast<std::uint32_t>(v / 8) * 64;
  const int tileRow = v & 7;
  int column = scrollX / 8;
  int start = scrollX & 7;
  int x = 0;
  while (x < kScreenWidth) {
    const int count = std::min(8 - start, kScreenWidth - x);
    bool wanted = true;
    if constexpr (kScreen2) {
      // A whole tile windowed out is not fetched at all.
      wanted = count != 8 || Load8(mask + x) != 0;
    }
    if (wanted) {
      const std::uint32_t at = mapRow + static_cast<std::uint32_t>(column & 31) * 2;
      const int entry = ram[at] | (ram[at + 1] << 8);
      const int palette = (entry >> 9) & 0x0F;
      const TileRow row = GetTileRow(console, entry & 0x1FF, tileRow, (entry & 0x8000) != 0,
                                     (entry & 0x4000) != 0, (entry & 0x2000) != 0);
      PutPixels<kScreen2>(row.data() + start, out + x, mask + x, colours.palettes + palette * 16,
                          Index0Clear(palette, colours), count);
    }
    x += count;
    start = 0;
    ++column;
  }
}

// The latched sprites from the last entry to the first, so that lower entries end up in front.
void DrawSprites(Console& console, std::uint32_t* out, int y, const LineColours& colours) {
  VideoState& video = console.video;
  const auto& ports = console.ports;
  const auto& sprites = console.machine.latchedSprites;
  const int count = std::min<int>(sprites.count, core::kMaxSprites);
  // The sprites on this line, last entry first. A y above 248 stands for y - 256, so the line
  // is covered exactly when (y - sprite y) mod 256 is below 8. The test runs over every entry
  // at once; the list is then gathered eight entries at a time.
  std::array<std::uint8_t, core::kMaxSprites> hit;
  for (int i = 0; i < core::kMaxSprites; ++i) {
    hit[i] = (i < count) & (((y - sprites.entries[i * 4 + 2]) & 0xF8) == 0);
  }
  std::array<std::uint8_t, core::kMaxSprites> onLine;
  int visible = 0;
  for (int group = core::kMaxSprites - 8; group >= 0; group -= 8) {
    if (Load8(hit.data() + group) == 0) continue;
    for (int i = group + 7; i >= group; --i) {
      onLine[visible] = static_cast<std::uint8_t>(i);
      visible += hit[i];
    }
  }
  if (visible == 0) return;

  // The sprite window for both sides at once; it depends only on the line.
  if (ports[kDisplayControl] & kSpriteWindowOn) {
    BuildWindow(video.spriteWindowMask[0], ports, kSpriteWindow, y, false);
    BuildWindow(video.spriteWindowMask[1], ports, kSpriteWindow, y, true);
  } else {
    video.spriteWindowMask[0].fill(1);
    video.spriteWindowMask[1].fill(1);
  }

  for (int n = 0; n < visible; ++n) {
    const std::uint8_t* e = sprites.entries.data() + onLine[n] * 4;
    int sx = e[3];
    if (sx > 248) sx -= 256;
    if (sx >= kScreenWidth) continue;
    const int entry = e[0] | (e[1] << 8);
    const TileRow row = GetTileRow(console, entry & 0x1FF, (y - e[2]) & 7, (entry & 0x8000) != 0,
                                   (entry & 0x4000) != 0, false);
    const int palette = 8 + ((entry >> 9) & 7);
    const std::uint32_t* pal = colours.palettes + palette * 16;
    const bool clear0 = Index0Clear(palette, colours);
    const bool inFront = (entry & 0x2000) != 0;
    const LineMask& window = video.spriteWindowMask[(entry >> 12) & 1];
    if (sx >= 0 && sx <= kScreenWidth - 8) {
      // Wholly on the line: eight pixels at once.
      const std::uint64_t indices = Load8(row.data());
      std::uint64_t draw = (clear0 ? NonZero(indices) : kEveryByte1) & Load8(window.data() + sx);
      if (!inFront) draw &= ~Load8(video.screen2Mask.data() + sx);
      Put8(indices, draw, out + sx, pal);
      continue;
    }
    const std::uint8_t keep0 = clear0 ? 0 : 1;
    int first = 0;
    int width = 8;
    if (sx < 0) {
      first = -sx;
      width = 8 + sx;
      sx = 0;
    }
    width = std::min(width, kScreenWidth - sx);
    for (int k = 0; k < width; ++k) {
      const int x = sx + k;
      const std::uint8_t c = row[first + k];
      const int draw = static_cast<int>((c | keep0) != 0) & static_cast<int>(window[x] != 0) &
                       static_cast<int>((inFront | (video.screen2Mask[x] ^ 1)) != 0);
      out[x] = draw ? pal[c] : out[x];
    }
  }
}

// The sixteen mono palettes as host pixels, laid out like the colour palette.
void ResolveMonoColours(VideoState& video) {
  std::array<std::uint32_t, 8> shades;
  for (int k = 0; k < 8; ++k) shades[k] = video.monoColors[video.shadeTable[k] & 0x0F];
  for (int p = 0; p < 16; ++p) {
    for (int c = 0; c < 4; ++c)
      video.monoLineColors[p * 16 + c] = shades[video.monoPalette[p][c] & 7];
  }
  video.monoLineShades = video.shadeTable;
  video.monoLinePalette = video.monoPalette;
  video.monoLineLevels = video.monoColors;
}

}  // namespace

void RenderLine(Console& console, int line) {
  if (line < 0 || line >= kScreenHeight) return;
  VideoState& video = console.video;
  const auto& ports = console.ports;
  const std::uint8_t control = ports[kDisplayControl];
  std::uint32_t* out = video.frame.data() + line * kScreenWidth;

  LineColours colours{};
  std::uint32_t background = 0;
  if (video.renderMode == kModeMono) {
    // Mono: palette entry -> shade index -> level -> host pixel, resolved again only when a
    // table changed since the last line.
    if (video.monoLineShades != video.shadeTable || video.monoLinePalette != video.monoPalette ||
        video.monoLineLevels != video.monoColors) {
      ResolveMonoColours(video);
    }
    colours = {video.monoLineColors.data(), false};
    background = video.monoColors[video.shadeTable[ports[kBackColor] & 7] & 0x0F];
  } else {
    colours = {video.colorPalette.data(), (ports[kDisplayMode] & kIndex0ClearInColour) != 0};
    background = video.colorPalette[ports[kBackColor]];
  }

  std::fill(out, out + kScreenWidth, background);

  if ((control & kScreen1On) && video.layers.screen1) {
    const std::uint32_t map = (ports[kMapBase] & 0x0F) * kMapBytes;
    DrawLayer<false>(console, out, line, ports[kScreen1Scroll], ports[kScreen1Scroll + 1], map,
                     colours);
  }
  if ((control & kScreen2On) && video.layers.screen2) {
    switch (control & kScreen2WindowMode) {
      case kScreen2Inside:
        BuildWindow(video.screen2Mask, ports, kScreen2Window, line, false);
        break;
      case kScreen2Outside:
        BuildWindow(video.screen2Mask, ports, kScreen2Window, line, true);
        break;
      default: video.screen2Mask.fill(1); break;
    }
    const std::uint32_t map = ((ports[kMapBase] >> 4) & 0x0F) * kMapBytes;
    DrawLayer<true>(console, out, line, ports[kScreen2Scroll], ports[kScreen2Scroll + 1], map,
                    colours);
  } else {
    video.screen2Mask.fill(0);  // nothing of screen 2 in front of the sprites
  }
  if ((control & kSpritesOn) && console.machine.latchedSprites.count != 0 && video.layers.sprites) {
    DrawSprites(console, out, line, colours);
  }
}

void RendererReset(Console& console) {
  MarkAllTilesStale(console);
  console.machine.lineCounter = 0;
  SetRenderMode(console, 0x04);
}

}  // namespace tarvo::video
