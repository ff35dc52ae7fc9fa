// Placeholder until the renderer lands.
#include "core/console.h"
#include "video/renderer.h"

namespace tarvo::video {

void VideoRamWrite(Console& console, std::uint16_t offset, std::uint8_t value) {
  console.memory.internalRam[offset] = value;
}
void VideoPortWrite(Console&, std::uint8_t, std::uint8_t) {}
void SetRenderMode(Console&, std::uint8_t) {}
void RenderLine(Console&, int) {}
void RendererReset(Console& console) { console.machine.lineCounter = 0; }
void TileCacheAlloc(Console&) {}
void TileCacheFree(Console&) {}
void MarkAllTilesStale(Console&) {}

}  // namespace tarvo::video
