#pragma once
// Decoded tiles, one colour index per pixel, fetched a row at a time. A tile is decoded from
// internal RAM only when it is drawn while marked stale.
#include <cstdint>
#include <span>

#include "core/console.h"

namespace tarvo::video {

using TileRow = std::span<const std::uint8_t, 8>;

// Decoders from internal RAM into a cache and its mirrored copy; `tile` indexes both the RAM
// tiles of the format and the cache (bounded by the cache's size).
void DecodeTile2bpp(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                    std::span<std::uint8_t> flipped);
void DecodeTile4bppPlanar(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                          std::span<std::uint8_t> flipped);
void DecodeTile4bppPacked(const core::Memories& memory, int tile, std::span<std::uint8_t> normal,
                          std::span<std::uint8_t> flipped);

// The 8 colour indices of row `row` (0..7) of tile `tile` (0..511), decoding it first when it
// is stale. Colour modes add 512 for the bank bit; mode 0 ignores it.
inline TileRow GetTileRow(Console& console, int tile, int row, bool vflip, bool hflip, bool bank) {
  VideoState& video = console.video;
  tile &= 0x1FF;
  const int r = (vflip ? 7 - row : row) & 7;
  if (video.renderMode == kModeMono) {
    if (video.stale2bpp[tile]) {
      DecodeTile2bpp(console.memory, tile, video.monoTiles, video.monoTilesFlipped);
      video.stale2bpp[tile] = 0;
    }
    const auto& cache = hflip ? video.monoTilesFlipped : video.monoTiles;
    return TileRow(cache.data() + tile * kTileBytes + r * 8, 8);
  }
  if (bank) tile += 512;
  if (video.renderMode == kModeColor2bpp && video.stale2bpp[tile]) {
    DecodeTile2bpp(console.memory, tile, video.colorTiles, video.colorTilesFlipped);
    video.stale2bpp[tile] = 0;
  } else if (video.stale4bpp[tile]) {
    // Only modes 6 and 7 decode 4-bit tiles; the others clear the flag and draw the cache as
    // it stands.
    if (video.renderMode == kModeColorPlanar) {
      DecodeTile4bppPlanar(console.memory, tile, video.colorTiles, video.colorTilesFlipped);
    } else if (video.renderMode == kModeColorPacked) {
      DecodeTile4bppPacked(console.memory, tile, video.colorTiles, video.colorTilesFlipped);
    }
    video.stale4bpp[tile] = 0;
  }
  const auto& cache = hflip ? video.colorTilesFlipped : video.colorTiles;
  return TileRow(cache.data() + tile * kTileBytes + r * 8, 8);
}

// Where one line fetches its tile rows from: the caches of the render mode, and the stale flags
// GetTileRow reads in that mode (the others replaced by all-clear flags). Valid for one line:
// the render mode does not change while a line is drawn.
struct TileRows {
  const std::uint8_t* normal;
  const std::uint8_t* flipped;
  const std::uint8_t* stale2bpp;
  const std::uint8_t* stale4bpp;
  int bankBit;  // the tile-number bit the bank bit sets: 512 in the colour modes, 0 in mode 0
};

inline constexpr StaleFlags kNothingStale{};

inline TileRows TileRowsOf(const VideoState& video) {
  if (video.renderMode == kModeMono) {
    return {video.monoTiles.data(), video.monoTilesFlipped.data(), video.stale2bpp.data(),
            kNothingStale.data(), 0};
  }
  const bool reads2bpp = video.renderMode == kModeColor2bpp;
  return {video.colorTiles.data(), video.colorTilesFlipped.data(),
          reads2bpp ? video.stale2bpp.data() : kNothingStale.data(), video.stale4bpp.data(), 512};
}

}  // namespace tarvo::video
