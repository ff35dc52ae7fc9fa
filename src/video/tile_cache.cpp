// Tile caches: decoding, stale marks on RAM writes, the render mode.
#include "video/tile_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "video/palette.h"
#include "video/renderer.h"

namespace tarvo::video {

namespace {

constexpr std::uint32_t kTiles2bppBase = 0x2000;  // 16-byte tiles, 0x2000-0x5FFF
constexpr std::uint32_t kTiles4bppBase = 0x4000;  // 32-byte tiles, 0x4000-0xBFFF

// A decoded row as one word: pixel x (0 = left) in byte x, the host being little-endian.
static_assert(std::endian::native == std::endian::little);

// One plane byte spread over a row: byte x of the word holds bit 7 - x of the plane.
constexpr std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    for (int x = 0; x < 8; ++x) table[b] |= std::uint64_t((b >> (7 - x)) & 1) << (8 * x);
  }
  return table;
}();

// The row seen in a mirror: byte x moves to byte 7 - x.
constexpr std::uint64_t Mirror(std::uint64_t row) {
  std::uint64_t out = 0;
  for (int x = 0; x < 8; ++x) out |= ((row >> (8 * x)) & 0xFF) << (8 * (7 - x));
  return out;
}

// A tile's rows at `base` + tile * rowBytes * 8, each decoded by `decodeRow` into one word and
// stored with its mirror image.
template <int kRowBytes, typename DecodeRow>
void DecodeTile(const core::Memories& memory, std::uint32_t base, int tile,
                std::span<std::uint8_t> normal, std::span<std::uint8_t> flipped,
                DecodeRow decodeRow) {
  const std::size_t at = static_cast<std::size_t>(tile) * kTileBytes;
  if (tile < 0 || at + kTileBytes > normal.size() || at + kTileBytes > flipped.size()) return;
  const std::uint32_t source = base + static_cast<std::uint32_t>(tile) * kRowBytes * 8;
  if (source + kRowBytes * 8 > memory.internalRam.size()) return;
  const std::uint8_t* bytes = memory.internalRam.data() + source;
  for (int row = 0; row < 8; ++row) {
    const std::uint64_t pixels = decodeRow(bytes + row * kRowBytes);
    const std::uint64_t mirrored = Mirror(pixels);
    std::memcpy(normal.data() + at + row * 8, &pixels, 8);
    std::memcpy(flipped.data() + at + row * 8, &mirrored, 8);
  }
}

void MarkAll(VideoState& video) {
  video.stale2bpp.fill(1);
  video.stale4bpp.fill(1);
}

}  // namespace

// 2-bit planar: two bytes a row; pixel x takes bit 7 - x of each, the second byte worth 2.
void DecodeTile2bpp(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                    std::span<std::uint8_t> flipped) {
  DecodeTile<2>(memory, kTiles2bppBase, tile, normal, flipped,
                [](const std::uint8_t* b) { return kSpread[b[0]] | (kSpread[b[1]] << 1); });
}

// 4-bit planar: four bytes a row; byte i gives bit i of each pixel.
void DecodeTile4bppPlanar(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                          std::span<std::uint8_t> flipped) {
  DecodeTile<4>(memory, kTiles4bppBase, tile, normal, flipped, [](const std::uint8_t* b) {
    return kSpread[b[0]] | (kSpread[b[1]] << 1) | (kSpread[b[2]] << 2) | (kSpread[b[3]] << 3);
  });
}

// 4-bit packed: four bytes a row, two pixels a byte, the left one in the high nibble.
void DecodeTile4bppPacked(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                          std::span<std::uint8_t> flipped) {
  DecodeTile<4>(memory, kTiles4bppBase, tile, normal, flipped, [](const std::uint8_t* b) {
    std::uint64_t pixels = 0;
    for (int i = 0; i < 4; ++i) {
      pixels |= std::uint64_t(b[i] >> 4) << (16 * i);
      pixels |= std::uint64_t(b[i] & 0x0F) << (16 * i + 8);
    }
    return pixels;
  });
}

void VideoRamWrite(Console& console, std::uint16_t offset, std::uint8_t value) {
  VideoState& video = console.video;
  auto& ram = console.memory.internalRam;
  if (value != ram[offset]) {
    // 2-bit tiles: 512 at 0x2000 and, for colour bank 1, 512 more at 0x4000.
    if (offset >= 0x2000 && offset < 0x6000) video.stale2bpp[(offset - 0x2000) / 16] = 1;
    // 4-bit tiles: 512 at 0x4000 and 512 more at 0x8000.
    if (offset >= 0x4000 && offset < 0xC000) video.stale4bpp[(offset - 0x4000) / 32] = 1;
  }
  ram[offset] = value;
  if (offset >= 0xFE00) ColorPaletteUpdate(console, offset);
}

void SetRenderMode(Console& console, std::uint8_t value) {
  VideoState& video = console.video;
  if (video.monoModel) value = 0;
  const auto mode = static_cast<std::uint8_t>((value >> 5) & 7);
  if (mode != video.renderMode) {
    video.renderMode = mode;
    MarkAll(video);
  }
}

// The caches belong to the console; unloading leaves them as a fresh console has them.
void TileCacheFree(Console& console) {
  VideoState& video = console.video;
  video.monoTiles.fill(0);
  video.monoTilesFlipped.fill(0);
  video.colorTiles.fill(0);
  video.colorTilesFlipped.fill(0);
  MarkAll(video);
}

// A load starts from cleared, all-stale caches on the colour model.
void TileCacheAlloc(Console& console) {
  TileCacheFree(console);
  SetMachineModel(console, true);
}

void MarkAllTilesStale(Console& console) {
  MarkAll(console.video);
}

}  // namespace tarvo::video
