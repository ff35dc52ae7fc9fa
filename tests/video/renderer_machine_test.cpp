// The renderer driven by the machine: a program sets a palette and the display mode, the
// scheduler draws the lines.
#include "renderer_fixture.h"

namespace tarvo::test {
namespace {

TEST(RendererMachineTest, ProgramWrittenColoursReachTheFrame) {
  auto console = MakeConsoleWithCode({
      0x31, 0xC0,                          // xor ax, ax
      0x8E, 0xD8,                          // mov ds, ax
      0xC7, 0x06, 0x02, 0xFE, 0x00, 0x0F,  // mov word [0xFE02], 0x0F00: entry 1 red 15
      0xB0, 0x80,                          // mov al, 0x80
      0xE6, 0x60,                          // out 0x60, al: colour, 2-bit tiles
      0xB0, 0x01,                          // mov al, 1
      0xE6, 0x01,                          // out 0x01, al: background entry 1
      0xF4,                                // hlt
  });
  // Line 0 is drawn before the program runs; the rest of the frame after it.
  while (!core::ScanlineStep(*console, true)) {
  }
  EXPECT_EQ(console->video.renderMode, 4);
  EXPECT_EQ(console->video.frame[0], console->video.monoColors[console->video.shadeTable[0]]);
  for (int y : {1, 71, 143}) {
    EXPECT_EQ(console->video.frame[y * 224], Rgb(15, 0, 0)) << y;
    EXPECT_EQ(console->video.frame[y * 224 + 223], Rgb(15, 0, 0)) << y;
  }
}

}  // namespace
}  // namespace tarvo::test
