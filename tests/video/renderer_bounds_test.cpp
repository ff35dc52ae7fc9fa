// Whatever RAM, ports and restored palette state hold, drawing stays inside its tables.
#include <random>
#include <set>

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

// Every pixel drawn is a colour of the console's own tables; with `picture`, the scrambled tiles
// show in the modes that draw them (0, 4, 6 and 7): the picture is not one flat colour.
void ExpectPixelsFromTheTables(const Console& console, int mode, bool picture) {
  const auto& video = console.video;
  std::set<std::uint32_t> colours(video.monoColors.begin(), video.monoColors.end());
  colours.insert(video.colorPalette.begin(), video.colorPalette.end());
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i < video.frame.size(); ++i) {
    ASSERT_TRUE(colours.count(video.frame[i]) != 0)
        << "mode " << mode << " pixel " << i << " = " << std::hex << video.frame[i];
    seen.insert(video.frame[i]);
  }
  const bool drawnMode = mode == 0 || mode == 4 || mode == 6 || mode == 7;
  if (picture && drawnMode) {
    EXPECT_GT(seen.size(), 1u) << "mode " << mode;
  }
}

void DrawEveryModeAndLine(Console& console, bool picture) {
  for (int mode = 0; mode < 8; ++mode) {
    console.ports[0x60] = static_cast<std::uint8_t>((mode << 5) | (console.ports[0x60] & 0x1F));
    video::VideoPortWrite(console, 0x60, console.ports[0x60]);
    for (int line = -2; line < 160; ++line) video::RenderLine(console, line);
    ExpectPixelsFromTheTables(console, mode, picture);
  }
}

TEST(RendererBoundsTest, ArbitraryRegistersAndRamOnALoadedConsole) {
  std::mt19937 random(1234);
  auto console = MakeConsoleWithCode({0xF4});
  for (int round = 0; round < 3; ++round) {
    Scramble(*console, random);
    console->ports[0x00] = 0x3F;  // every layer and window on
    DrawEveryModeAndLine(*console, true);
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
  DrawEveryModeAndLine(*console, false);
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
