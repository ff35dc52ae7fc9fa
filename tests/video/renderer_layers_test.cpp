// Background, screen 1 scrolling and wrapping, screen 2 windows, transparency per mode.
#include "renderer_fixture.h"
#include "video/palette.h"

namespace tarvo::test {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Colour mode 7 (4-bit packed): palette p, index i is red p, green i, blue 5. Screen 1's map at
// 0x800 holds, in row 0, column c: tile c / 16 (tile 0 indices 0..7, tile 1 indices 8..15 from
// left to right) with palette c % 16.
class ColourLayerTest : public VideoTest {
 protected:
  void SetUp() override {
    Port(0x60, 0xE0);
    Port(0x07, 0x21);  // screen 1 map 0x800, screen 2 map 0x1000
    for (int p = 0; p < 16; ++p) {
      for (int i = 0; i < 16; ++i) Colour(p, i, p, i, 5);
    }
    PackedTile(0, {0x01, 0x23, 0x45, 0x67});
    PackedTile(1, {0x89, 0xAB, 0xCD, 0xEF});
    for (int c = 0; c < 32; ++c) MapEntry(0x800, c, 0, (c / 16) | ((c % 16) << 9));
    Port(0x00, 0x01);
  }
  static constexpr std::uint32_t kBack = Rgb(0, 0, 5);  // entry 0: BackColor is 0
};

TEST_F(ColourLayerTest, ScrollXStartsInsideATileAndWrapsAt256) {
  struct Case {
    int scroll;
    Pixels first;  // x 0..7
    Pixels last;   // x 220..223
  };
  const Case cases[] = {
      {0,
       {kBack, Rgb(0, 1, 5), Rgb(0, 2, 5), Rgb(0, 3, 5), Rgb(0, 4, 5), Rgb(0, 5, 5), Rgb(0, 6, 5),
        Rgb(0, 7, 5)},
       {Rgb(11, 12, 5), Rgb(11, 13, 5), Rgb(11, 14, 5), Rgb(11, 15, 5)}},
      // Pixels 3..7 of map column 0, 27 whole tiles, then pixels 0..2 of column 28.
      {3,
       {Rgb(0, 3, 5), Rgb(0, 4, 5), Rgb(0, 5, 5), Rgb(0, 6, 5), Rgb(0, 7, 5), kBack, Rgb(1, 1, 5),
        Rgb(1, 2, 5)},
       {Rgb(11, 15, 5), Rgb(12, 8, 5), Rgb(12, 9, 5), Rgb(12, 10, 5)}},
      // Column 31 first, then column 0.
      {0xFC,
       {Rgb(15, 12, 5), Rgb(15, 13, 5), Rgb(15, 14, 5), Rgb(15, 15, 5), kBack, Rgb(0, 1, 5),
        Rgb(0, 2, 5), Rgb(0, 3, 5)},
       {Rgb(11, 8, 5), Rgb(11, 9, 5), Rgb(11, 10, 5), Rgb(11, 11, 5)}},
  };
  for (const Case& c : cases) {
    Port(0x10, c.scroll);
    EXPECT_EQ(Line(0, 0, 8), c.first) << "scroll " << c.scroll;
    EXPECT_EQ(Line(0, 220, 4), c.last) << "scroll " << c.scroll;
  }
}

TEST_F(ColourLayerTest, ScrollYPicksMapRowAndTileRowAndWraps) {
  // Tile 2: row r has index r + 1 everywhere. Map row 31, column 0: tile 2, palette 3.
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 4; ++b) Ram(0x4040 + r * 4 + b, (r + 1) * 0x11);
  }
  MapEntry(0x800, 0, 31, 0x0602);
  MapEntry(0x800, 1, 31, 0x8602);  // vertical flip
  Port(0x11, 0xF9);
  // Line 0 shows map row 31, tile row 1.
  EXPECT_EQ(Line(0, 6, 4), (Pixels{Rgb(3, 2, 5), Rgb(3, 2, 5), Rgb(3, 7, 5), Rgb(3, 7, 5)}));
  // Line 7 wraps to map row 0, tile row 0.
  EXPECT_EQ(Line(7, 0, 2), (Pixels{kBack, Rgb(0, 1, 5)}));
  // A horizontally flipped entry mirrors its tile.
  MapEntry(0x800, 0, 0, 0x4000 | (4 << 9));
  Port(0x11, 0x00);
  EXPECT_EQ(Line(5, 0, 8), (Pixels{Rgb(4, 7, 5), Rgb(4, 6, 5), Rgb(4, 5, 5), Rgb(4, 4, 5),
                                   Rgb(4, 3, 5), Rgb(4, 2, 5), Rgb(4, 1, 5), kBack}));
}

TEST_F(ColourLayerTest, BackgroundUsesAllEightBitsOfBackColorAndLayersSwitchOff) {
  Port(0x01, 0x9C);  // palette 9, index 12
  Port(0x00, 0x00);
  EXPECT_EQ(Line(10, 0, 3), (Pixels{Rgb(9, 12, 5), Rgb(9, 12, 5), Rgb(9, 12, 5)}));
  EXPECT_EQ(Pixel(10, 223), Rgb(9, 12, 5));
  Port(0x00, 0x01);
  EXPECT_EQ(Line(10, 0, 2), (Pixels{Rgb(9, 12, 5), Rgb(0, 1, 5)}));
  console->video.layers.screen1 = false;
  EXPECT_EQ(Line(10, 0, 2), (Pixels{Rgb(9, 12, 5), Rgb(9, 12, 5)}));
}

TEST_F(ColourLayerTest, TileBankBitSelectsTheUpperTiles) {
  PackedTile(512, {0x33, 0x33, 0x33, 0x33});
  MapEntry(0x800, 0, 0, 0x2000 | (2 << 9));  // tile 0 of bank 1, palette 2
  EXPECT_EQ(Line(0, 0, 2), (Pixels{Rgb(2, 3, 5), Rgb(2, 3, 5)}));
}

TEST_F(ColourLayerTest, ScreenTwoWindowModes) {
  // Screen 2: every entry tile 1 (indices 8..15), palette 6. Window x 8..15, lines 2..4.
  for (int row = 0; row < 32; ++row) {
    for (int c = 0; c < 32; ++c) MapEntry(0x1000, c, row, 0x0C01);
  }
  Port(0x08, 8);
  Port(0x09, 2);
  Port(0x0A, 15);
  Port(0x0B, 4);
  const std::uint32_t s1x7 = Rgb(0, 7, 5);  // screen 1 at x 7 and 8
  const std::uint32_t s1x8 = kBack;
  const std::uint32_t s2x7 = Rgb(6, 15, 5);  // screen 2 at x 7 and 8
  const std::uint32_t s2x8 = Rgb(6, 8, 5);
  struct Case {
    int control;
    int line;
    Pixels x7to8;
  };
  const Case cases[] = {
      {0x03, 3, {s2x7, s2x8}},  // no window
      {0x13, 3, {s2x7, s2x8}},  // 0x10 is no window either
      {0x23, 3, {s1x7, s2x8}},  // inside
      {0x23, 5, {s1x7, s1x8}},  // inside, line outside the window
      {0x33, 2, {s2x7, s1x8}},  // outside
      {0x33, 1, {s2x7, s2x8}},  // outside, line outside the window
  };
  for (const Case& c : cases) {
    Port(0x00, c.control);
    EXPECT_EQ(Line(c.line, 7, 2), c.x7to8) << std::hex << c.control << " line " << c.line;
  }
  Port(0x00, 0x23);
  EXPECT_EQ(Line(4, 15, 2), (Pixels{Rgb(6, 15, 5), kBack}));

  // Right edges above 223 stop at 223; a left edge past the right edge leaves no inside.
  Port(0x08, 220);
  Port(0x0A, 250);
  EXPECT_EQ(Line(3, 219, 5),
            (Pixels{Rgb(11, 11, 5), Rgb(6, 12, 5), Rgb(6, 13, 5), Rgb(6, 14, 5), Rgb(6, 15, 5)}));
  Port(0x08, 16);
  Port(0x0A, 8);
  EXPECT_EQ(Line(3, 9, 1), (Pixels{Rgb(1, 1, 5)}));
  EXPECT_EQ(Line(3, 17, 1), (Pixels{Rgb(2, 1, 5)}));
  Port(0x00, 0x33);
  EXPECT_EQ(Line(3, 8, 2), (Pixels{s2x8, Rgb(6, 9, 5)}));
}

// Colour index 0: transparent in palettes 4-7 and 12-15; in modes 6 and 7 (port 0x60 bit 6) in
// every palette.
TEST_F(VideoTest, IndexZeroTransparencyInColourModes) {
  Port(0x07, 0x01);
  Port(0x01, 0xF0);  // background: palette 15 index 0
  Colour(15, 0, 1, 1, 1);
  Colour(1, 0, 2, 2, 2);
  Colour(5, 0, 3, 3, 3);
  MapEntry(0x800, 0, 0, 1 << 9);  // tile 0 (all index 0), palette 1
  MapEntry(0x800, 1, 0, 5 << 9);  // palette 5
  Port(0x00, 0x01);
  struct Case {
    int displayMode;
    Pixels x7to8;
  };
  const Case cases[] = {
      {0x80, {Rgb(2, 2, 2), Rgb(1, 1, 1)}},  // 2-bit colour: palette 1 paints index 0
      {0xA0, {Rgb(2, 2, 2), Rgb(1, 1, 1)}},  // mode 5, bit 6 clear
      {0xC0, {Rgb(1, 1, 1), Rgb(1, 1, 1)}},  // 4-bit planar
      {0xE0, {Rgb(1, 1, 1), Rgb(1, 1, 1)}},  // 4-bit packed
  };
  for (const Case& c : cases) {
    Port(0x60, c.displayMode);
    EXPECT_EQ(Line(0, 7, 2), c.x7to8) << std::hex << c.displayMode;
  }
}

// Mode 0: palette entry -> shade index -> level -> scheme colour.
class MonoLayerTest : public VideoTest {
 protected:
  void SetUp() override {
    Port(0x60, 0x00);
    Port(0x07, 0x01);
    Port(0x1C, 0x20);  // shade levels 0, 2, 4, 6, 8, 10, 12, 15
    Port(0x1D, 0x64);
    Port(0x1E, 0xA8);
    Port(0x1F, 0xFC);
    Port(0x20, 0x00);  // palette 0: shade index 0 throughout
    Port(0x21, 0x00);
    Port(0x22, 0x21);  // palette 1: shade indices 1, 2, 3, 4
    Port(0x23, 0x43);
    Port(0x2A, 0x21);  // palette 5: the same
    Port(0x2B, 0x43);
    Port(0x01, 0x0E);  // background shade index 6 (bits 3-7 ignored)
    for (int r = 0; r < 8; ++r) Bytes(0x2010 + r * 2, {0x55, 0x33});  // tile 1: 0,1,2,3,0,1,2,3
    MapEntry(0x800, 0, 0, 0x0201);                                    // tile 1, palette 1
    MapEntry(0x800, 1, 0, 0x0A01);                                    // tile 1, palette 5
    Port(0x00, 0x01);
    video::SetColourScheme(*console, 0);
  }
};

TEST_F(MonoLayerTest, PaletteFiveLeavesTheBackgroundWherePaletteOnePaints) {
  const std::uint32_t c0 = Rgb(13, 13, 13), c1 = Rgb(11, 11, 11), c2 = Rgb(9, 9, 9),
                      c3 = Rgb(7, 7, 7), back = Rgb(3, 3, 3);
  EXPECT_EQ(Line(0, 0, 17), (Pixels{c0, c1, c2, c3, c0, c1, c2, c3, back, c1, c2, c3, back, c1, c2,
                                    c3, Rgb(15, 15, 15)}));
  Port(0x00, 0x00);
  EXPECT_EQ(Line(0, 0, 1), (Pixels{back}));
}

TEST_F(MonoLayerTest, PaletteChangesShowFromTheNextLine) {
  EXPECT_EQ(Line(0, 0, 2), (Pixels{Rgb(13, 13, 13), Rgb(11, 11, 11)}));
  Port(0x22, 0x27);  // palette 1 entry 0: shade index 7 (level 15)
  EXPECT_EQ(Line(1, 0, 2), (Pixels{Rgb(0, 0, 0), Rgb(11, 11, 11)}));
  Port(0x1F, 0x0C);  // shade index 7: level 0
  EXPECT_EQ(Line(2, 0, 1), (Pixels{Rgb(15, 15, 15)}));
  // A restored machine state writes the tables directly.
  console->video.monoPalette[1][1] = 7;
  EXPECT_EQ(Line(3, 0, 2), (Pixels{Rgb(15, 15, 15), Rgb(15, 15, 15)}));
  video::SetColourScheme(*console, 2);
  EXPECT_EQ(Line(4, 0, 1), (Pixels{Rgb(4, 15, 4)}));
}

TEST_F(MonoLayerTest, SchemeAndMonoModelApply) {
  video::SetColourScheme(*console, 1);  // Amber level 2 is 13, 9, 1
  EXPECT_EQ(Line(0, 0, 1), (Pixels{Rgb(13, 9, 1)}));
  // On the mono console port 0x60 bit 6 has no effect: mode 0 and its palette rule stay.
  video::SetMachineModel(*console, false);
  Port(0x60, 0xE0);
  EXPECT_EQ(Line(0, 0, 2), (Pixels{Rgb(13, 9, 1), Rgb(11, 7, 1)}));
}

}  // namespace
}  // namespace tarvo::test
