#pragma once
// The scanline scheduler and the power-on reset.
namespace tarvo {
struct Console;
}

namespace tarvo::core {

// Emulates line LineCounter (drawing it into the console's FrameBuffer when `draw` is set);
// true exactly for the line that starts the vertical blank (144).
bool ScanlineStep(Console& console, bool draw);
void MachineReset(Console& console);
void LatchSprites(Console& console);

}  // namespace tarvo::core
