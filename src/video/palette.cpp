// Palette registers turned into host pixels as they are written.
#include "video/palette.h"

#include "core/console.h"
#include "video/renderer.h"

namespace tarvo::video {

void SetColourScheme(Console& console, int scheme) {
  if (scheme < 0 || scheme >= kColourSchemeCount) return;
  console.video.monoColors = SchemeColors(scheme);
}

void SetMachineModel(Console& console, bool colour) {
  console.video.monoModel = !colour;
}

// Both bytes of the 16-bit word are read again, so a write of either updates the entry:
// red in bits 8-11, green in 4-7, blue in 0-3, bits 12-15 unused.
void ColorPaletteUpdate(Console& console, std::uint16_t offset) {
  const auto& ram = console.memory.internalRam;
  const std::uint32_t even = offset & 0xFFFEu;
  const std::uint32_t word = ram[even] | (ram[even + 1] << 8);
  console.video.colorPalette[(offset & 0x1FF) / 2] =
      HostColor((word >> 8) & 0xF, (word >> 4) & 0xF, word & 0xF);
}

void VideoPortWrite(Console& console, std::uint8_t port, std::uint8_t value) {
  VideoState& video = console.video;
  if (port >= 0x1C && port <= 0x1F) {
    // Two shade levels a port, the low nibble first.
    const int n = port - 0x1C;
    video.shadeTable[2 * n] = value & 0x0F;
    video.shadeTable[2 * n + 1] = (value >> 4) & 0x0F;
  } else if (port >= 0x20 && port <= 0x3F) {
    // Two ports a palette: entries 0 and 1, then 2 and 3; bits 3 and 7 are unused.
    const int k = port - 0x20;
    auto& entries = video.monoPalette[k / 2];
    const int first = (k & 1) * 2;
    entries[first] = value & 7;
    entries[first + 1] = (value >> 4) & 7;
  } else if (port == 0x60) {
    SetRenderMode(console, value);
  }
}

}  // namespace tarvo::video
