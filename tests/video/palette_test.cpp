// Host pixel rule, mono colour schemes and the palette registers.
#include "video/palette.h"

#include "renderer_fixture.h"

namespace tarvo::test {
namespace {

using video::HostColor;
using video::MakeHostPixelFormat;

TEST(HostColorTest, PlacesEachLevelInTheTopFourBitsOfItsChannel) {
  const auto format32 = video::kHostPixelFormat;
  EXPECT_EQ(format32.redShift, 8);
  EXPECT_EQ(format32.greenShift, 16);
  EXPECT_EQ(format32.blueShift, 24);
  EXPECT_EQ(format32.bytesPerPixel, 4);
  EXPECT_EQ(HostColor(format32, 15, 15, 15), 0x00F0F0F0u);
  EXPECT_EQ(HostColor(format32, 1, 2, 3), 0x00102030u);
  EXPECT_EQ(HostColor(15, 10, 1), 0x00F0A010u);

  // 5-6-5: red 0xF800, green 0x07E0, blue 0x001F.
  const auto format16 = MakeHostPixelFormat(0xF800, 0x07E0, 0x001F, 2);
  EXPECT_EQ(format16.redShift, 16);
  EXPECT_EQ(format16.greenShift, 21);
  EXPECT_EQ(format16.blueShift, 27);
  EXPECT_EQ(HostColor(format16, 15, 15, 15), 0xF79Eu);
  EXPECT_EQ(HostColor(format16, 15, 0, 0), 0xF000u);
  EXPECT_EQ(HostColor(format16, 0, 15, 0), 0x0780u);
  EXPECT_EQ(HostColor(format16, 0, 0, 1), 0x0002u);
}

TEST_F(VideoTest, ColourSchemesFollowTheirTableColumns) {
  auto& colors = console->video.monoColors;
  video::SetColourScheme(*console, 1);  // Amber
  EXPECT_EQ(colors[0], 0x00F0A010u);
  EXPECT_EQ(colors[6], 0x00906000u);
  EXPECT_EQ(colors[15], 0x00000000u);
  video::SetColourScheme(*console, 2);  // Green
  EXPECT_EQ(colors[0], 0x0040F040u);
  EXPECT_EQ(colors[9], 0x00106010u);
  video::SetColourScheme(*console, 0);  // Default
  EXPECT_EQ(colors[0], 0x00F0F0F0u);
  EXPECT_EQ(colors[14], 0x00101010u);
  // Values outside 0..2 keep the colours in use.
  video::SetColourScheme(*console, 2);
  video::SetColourScheme(*console, 3);
  video::SetColourScheme(*console, -1);
  EXPECT_EQ(colors[0], 0x0040F040u);
}

TEST_F(VideoTest, ColourPaletteFollowsBothBytesOfItsWord) {
  auto& palette = console->video.colorPalette;
  Ram(0xFE00, 0x00);
  Ram(0xFE01, 0xFF);  // bits 12-15 ignored, red 15
  EXPECT_EQ(palette[0], Rgb(15, 0, 0));
  Ram(0xFE00, 0x5A);  // green 5, blue 10; the high byte is read again
  EXPECT_EQ(palette[0], Rgb(15, 5, 10));
  EXPECT_EQ(palette[1], 0u);
  Ram(0xFFFF, 0x03);
  Ram(0xFFFE, 0x21);
  EXPECT_EQ(palette[255], Rgb(3, 2, 1));
  Ram(0xFE13, 0x0C);  // entry 9, high byte only
  EXPECT_EQ(palette[9], Rgb(12, 0, 0));
  // RAM below the palettes leaves them alone.
  Ram(0xFDFF, 0xFF);
  EXPECT_EQ(palette[255], Rgb(3, 2, 1));
  EXPECT_EQ(palette[0], Rgb(15, 5, 10));
}

TEST_F(VideoTest, ShadeAndMonoPalettePortsSplitTheirNibbles) {
  const auto& video = console->video;
  // After reset the ports hold 0x99, 0xFD, 0xB7, 0xDF.
  EXPECT_EQ(video.shadeTable, (std::array<std::uint8_t, 8>{9, 9, 13, 15, 7, 11, 15, 13}));
  // Port 0x20 default 0x30, 0x21 default 0x57: palette 0 = 0, 3, 7, 5.
  EXPECT_EQ(video.monoPalette[0], (std::array<std::uint8_t, 4>{0, 3, 7, 5}));

  Port(0x1C, 0xF1);
  EXPECT_EQ(video.shadeTable[0], 1);
  EXPECT_EQ(video.shadeTable[1], 15);
  Port(0x1F, 0x4A);
  EXPECT_EQ(video.shadeTable[6], 10);
  EXPECT_EQ(video.shadeTable[7], 4);

  Port(0x20, 0x8F);  // bits 3 and 7 ignored
  EXPECT_EQ(video.monoPalette[0][0], 7);
  EXPECT_EQ(video.monoPalette[0][1], 0);
  Port(0x21, 0x53);
  EXPECT_EQ(video.monoPalette[0][2], 3);
  EXPECT_EQ(video.monoPalette[0][3], 5);
  Port(0x3F, 0x71);
  EXPECT_EQ(video.monoPalette[15], (std::array<std::uint8_t, 4>{0, 1, 1, 7}));
  // The bytes are stored as well.
  EXPECT_EQ(core::PortRead(*console, 0x20), 0x8F);
}

TEST_F(VideoTest, MonoModelKeepsRenderModeZero) {
  Port(0x60, 0xE0);
  EXPECT_EQ(console->video.renderMode, 7);
  Port(0x60, 0x00);
  video::SetMachineModel(*console, false);
  EXPECT_TRUE(console->video.monoModel);
  Port(0x60, 0xE0);
  EXPECT_EQ(console->video.renderMode, 0);
  EXPECT_EQ(core::PortRead(*console, 0x60), 0xE0);
  video::SetMachineModel(*console, true);
  EXPECT_FALSE(console->video.monoModel);
  // A cartridge load selects the colour model again.
  video::SetMachineModel(*console, false);
  video::TileCacheAlloc(*console);
  EXPECT_FALSE(console->video.monoModel);
}

}  // namespace
}  // namespace tarvo::test
