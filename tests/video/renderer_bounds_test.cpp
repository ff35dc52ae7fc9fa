// Whatever RAM, ports and restored palette state hold, drawing stays inside its tables.
#include <random>

#include "renderer_fixture.h"

namespace tarvo::test {
namespace {

void Scramble(Console& console, std::mt19937& random) {
  for (std::uint32_t a = 0; a < 0x10000; ++a) {
    video::VideoRamWrite(console, static_cast<std::uint16_t>(a),
                         static_cast<std::uint8_t>(random()));
  }
  for (auto& port : console.ports) port = static_cast<std::uint8_t>(random());
  auto& sprites = console.machine.latchedSprites;
  for (auto& byte : sprites.entries) byte = static_cast<std::uint8_t>(random());
  sprites.count = 128;
}

void DrawEveryModeAndLine(Console& console) {
  for (int mode = 0; mode < 8; ++mode) {
    console.ports[0x60] = static_cast<std::uint8_t>((mode << 5) | (console.ports[0x60] & 0x1F));
    video::VideoPortWrite(console, 0x60, console.ports[0x60]);
    for (int line = -2; line < 160; ++line) video::RenderLine(console, line);
  }
}

TEST(RendererBoundsTest, ArbitraryRegistersAndRamOnALoadedConsole) {
  std::mt19937 random(1234);
  auto console = MakeConsoleWithCode({0xF4});
  for (int round = 0; round < 3; ++round) {
    Scramble(*console, random);
    console->ports[0x00] = 0x3F;  // every layer and window on
    DrawEveryModeAndLine(*console);
  }
}

TEST(RendererBoundsTest, ConsoleWithoutACartridgeAndOutOfRangeRestoredState) {
  std::mt19937 random(99);
  auto console = MakeConsole();  // no TileCacheAlloc
  Scramble(*console, random);
  // Values a damaged state file could restore directly into the tables.
  console->video.shadeTable.fill(0xFF);
  for (auto& palette : console->video.monoPalette) palette.fill(0xFF);
  console->machine.latchedSprites.count = 255;
  console->ports[0x00] = 0x3F;
  DrawEveryModeAndLine(*console);
  console->video.renderMode = 0xFF;
  for (int line = 0; line < 144; ++line) video::RenderLine(*console, line);
  console->video.renderMode = 0;
  // Mode 0 still resolves to a scheme colour.
  console->ports[0x00] = 0;
  console->ports[0x01] = 0;
  video::RenderLine(*console, 0);
  EXPECT_EQ(console->video.frame[0], console->video.monoColors[15]);
}

}  // namespace
}  // namespace tarvo::test
