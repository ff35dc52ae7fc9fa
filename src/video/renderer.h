#pragma once
// Tile caches and the scanline renderer.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::video {

// A byte written into internal RAM: marks cached tiles stale, stores it, keeps palettes current.
void VideoRamWrite(Console& console, std::uint16_t offset, std::uint8_t value);
// A display register written (ports 0x1C-0x3F and 0x60 act; the others are ignored).
void VideoPortWrite(Console& console, std::uint8_t port, std::uint8_t value);
void SetRenderMode(Console& console, std::uint8_t value);
void RenderLine(Console& console, int line);  // into console.video.frame
void RendererReset(Console& console);
void TileCacheAlloc(Console& console);
void TileCacheFree(Console& console);
void MarkAllTilesStale(Console& console);

}  // namespace tarvo::video
