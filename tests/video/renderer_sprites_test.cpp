// Sprites from the latched table: clipping, order, flips, the sprite window, priority.
#include "renderer_fixture.h"

namespace tarvo::test {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Sprite attribute byte (entry bits 8-15).
constexpr int Attr(int palette, int outside = 0, int inFront = 0, int hflip = 0, int vflip = 0) {
  return (palette << 1) | (outside << 4) | (inFront << 5) | (hflip << 6) | (vflip << 7);
}

// Colour mode 7: palette p, index i is red p, green i, blue 5; index 0 is always transparent.
// Tile 1: indices 1..8 from left to right. Tile 2: row r has index r + 1 everywhere.
class SpriteTest : public VideoTest {
 protected:
  void SetUp() override {
    Port(0x60, 0xE0);
    for (int p = 8; p < 16; ++p) {
      for (int i = 0; i < 16; ++i) Colour(p, i, p, i, 5);
    }
    Colour(0, 0, 0, 0, 5);  // background
    PackedTile(1, {0x12, 0x34, 0x56, 0x78});
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 4; ++b) Ram(0x4040 + r * 4 + b, (r + 1) * 0x11);
    }
    Port(0x00, 0x04);
  }
  static constexpr std::uint32_t kBack = Rgb(0, 0, 5);
  static Pixels Run(int p, int firstIndex, int n) {
    Pixels pixels;
    for (int i = 0; i < n; ++i) pixels.push_back(Rgb(p, firstIndex + i, 5));
    return pixels;
  }
};

TEST_F(SpriteTest, YAbove248WrapsToTheTopLines) {
  Sprites({{2, Attr(0), 250, 10}, {2, Attr(1), 249, 30}, {2, Attr(2), 248, 50}});
  EXPECT_EQ(Line(0, 9, 10),
            (Pixels{kBack, Rgb(8, 7, 5), Rgb(8, 7, 5), Rgb(8, 7, 5), Rgb(8, 7, 5), Rgb(8, 7, 5),
                    Rgb(8, 7, 5), Rgb(8, 7, 5), Rgb(8, 7, 5), kBack}));
  EXPECT_EQ(Line(1, 10, 1), (Pixels{Rgb(8, 8, 5)}));
  EXPECT_EQ(Line(2, 10, 1), (Pixels{kBack}));
  EXPECT_EQ(Line(0, 30, 1), (Pixels{Rgb(9, 8, 5)}));
  EXPECT_EQ(Line(1, 30, 1), (Pixels{kBack}));
  // y 248 covers lines 248..255, none of them visible.
  for (int y = 0; y < 144; ++y) EXPECT_EQ(Line(y, 50, 1), (Pixels{kBack})) << y;
}

TEST_F(SpriteTest, HorizontalClipping) {
  struct Case {
    int x;
    int attr;
    int at;        // first pixel checked
    Pixels shown;  // from `at` on
  };
  const Case cases[] = {
      {252, Attr(0), 0, {Rgb(8, 5, 5), Rgb(8, 6, 5), Rgb(8, 7, 5), Rgb(8, 8, 5), kBack}},
      {252, Attr(0, 0, 0, 1), 0, {Rgb(8, 4, 5), Rgb(8, 3, 5), Rgb(8, 2, 5), Rgb(8, 1, 5), kBack}},
      {249, Attr(0), 0, {Rgb(8, 8, 5), kBack}},
      {220, Attr(0), 219, {kBack, Rgb(8, 1, 5), Rgb(8, 2, 5), Rgb(8, 3, 5), Rgb(8, 4, 5)}},
      {0, Attr(0), 0, Run(8, 1, 8)},
  };
  for (const Case& c : cases) {
    Sprites({{1, c.attr, 0, c.x}});
    EXPECT_EQ(Line(3, c.at, static_cast<int>(c.shown.size())), c.shown) << "x " << c.x;
  }
  // x 230 and x 248 lie past the line: nothing at all.
  for (int x : {230, 248, 224}) {
    Sprites({{1, Attr(0), 0, x}});
    video::RenderLine(*console, 3);
    for (int i = 0; i < 224; ++i) ASSERT_EQ(Pixel(3, i), kBack) << "x " << x << " pixel " << i;
  }
}

TEST_F(SpriteTest, FlipsAndLowerEntriesInFront) {
  Sprites({{1, Attr(1), 0, 0}, {1, Attr(2), 0, 4}, {2, Attr(3, 0, 0, 0, 1), 0, 20}});
  Pixels front = Run(9, 1, 8);
  Pixels behind = Run(10, 5, 4);
  front.insert(front.end(), behind.begin(), behind.end());
  front.push_back(kBack);
  EXPECT_EQ(Line(2, 0, 13), front);
  EXPECT_EQ(Line(2, 20, 1), (Pixels{Rgb(11, 6, 5)}));  // vertical flip: row 5 on line 2
}

TEST_F(SpriteTest, TheLatchedCopyIsDrawnNotTheTable) {
  Sprites({{1, Attr(0), 0, 0}});
  Ram(0x1803, 100);  // the table's x moves, the latched copy stays
  EXPECT_EQ(Line(0, 0, 1), (Pixels{Rgb(8, 1, 5)}));
  core::LatchSprites(*console);
  EXPECT_EQ(Line(0, 0, 1), (Pixels{kBack}));
  EXPECT_EQ(Line(0, 100, 1), (Pixels{Rgb(8, 1, 5)}));
  // Sprites off, no sprites latched, or the user's switch off: nothing.
  Port(0x00, 0x00);
  EXPECT_EQ(Line(0, 100, 1), (Pixels{kBack}));
  Port(0x00, 0x04);
  console->video.layers.sprites = false;
  EXPECT_EQ(Line(0, 100, 1), (Pixels{kBack}));
  console->video.layers.sprites = true;
  Port(0x06, 0);
  core::LatchSprites(*console);
  EXPECT_EQ(Line(0, 100, 1), (Pixels{kBack}));
}

TEST_F(SpriteTest, SpriteWindowInsideAndOutside) {
  Port(0x00, 0x0C);
  Port(0x0C, 8);  // window x 8..11 on line 0 only
  Port(0x0D, 0);
  Port(0x0E, 11);
  Port(0x0F, 0);
  struct Case {
    int outside;
    int line;
    Pixels x5to14;
  };
  const Case cases[] = {
      {0,
       0,
       {kBack, kBack, kBack, Rgb(8, 3, 5), Rgb(8, 4, 5), Rgb(8, 5, 5), Rgb(8, 6, 5), kBack, kBack,
        kBack}},
      {1,
       0,
       {kBack, Rgb(8, 1, 5), Rgb(8, 2, 5), kBack, kBack, kBack, kBack, Rgb(8, 7, 5), Rgb(8, 8, 5),
        kBack}},
      {0, 1, Pixels(10, kBack)},
      {1,
       1,
       {kBack, Rgb(8, 1, 5), Rgb(8, 2, 5), Rgb(8, 3, 5), Rgb(8, 4, 5), Rgb(8, 5, 5), Rgb(8, 6, 5),
        Rgb(8, 7, 5), Rgb(8, 8, 5), kBack}},
  };
  for (const Case& c : cases) {
    Sprites({{1, Attr(0, c.outside), 0, 6}});
    EXPECT_EQ(Line(c.line, 5, 10), c.x5to14) << "outside " << c.outside << " line " << c.line;
  }
  // Without the window bit both kinds draw everywhere.
  Port(0x00, 0x04);
  Sprites({{1, Attr(0, 0), 0, 6}});
  EXPECT_EQ(Line(0, 6, 2), (Pixels{Rgb(8, 1, 5), Rgb(8, 2, 5)}));

  // x0 > x1: no inside at all.
  Port(0x00, 0x0C);
  Port(0x0C, 12);
  Port(0x0E, 8);
  Sprites({{1, Attr(0, 0), 0, 6}, {1, Attr(1, 1), 0, 30}});
  video::RenderLine(*console, 0);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(Pixel(0, x), kBack) << x;
  EXPECT_EQ(Line(0, 30, 8), Run(9, 1, 8));

  // Right edges above 223 stop at 223.
  Port(0x0C, 220);
  Port(0x0E, 255);
  Sprites({{1, Attr(0, 0), 0, 218}});
  EXPECT_EQ(Line(0, 219, 5),
            (Pixels{kBack, Rgb(8, 3, 5), Rgb(8, 4, 5), Rgb(8, 5, 5), Rgb(8, 6, 5)}));
}

// 2-bit colour mode, where index 0 of palettes 0-3 and 8-11 is opaque.
TEST_F(VideoTest, SpritePriorityAgainstScreenTwo) {
  Port(0x60, 0x80);
  Port(0x07, 0x20);  // screen 2 map 0x1000, entries 0: tile 0 (all index 0), palette 0
  Port(0x01, 0xF0);
  Colour(15, 0, 1, 1, 1);  // background
  Colour(0, 0, 2, 2, 2);   // screen 2, opaque index 0
  Colour(8, 3, 8, 3, 0);   // sprite palette 0, index 3
  Colour(8, 2, 8, 2, 0);
  Colour(8, 0, 8, 0, 0);
  for (int r = 0; r < 8; ++r) Bytes(0x2010 + r * 2, {0xFF, 0xFF});  // tile 1: index 3
  for (int r = 0; r < 8; ++r) Bytes(0x4010 + r * 2, {0x00, 0xFF});  // tile 513: index 2
  // Screen 2 only inside x 0..7.
  Port(0x08, 0);
  Port(0x09, 0);
  Port(0x0A, 7);
  Port(0x0B, 143);
  Port(0x00, 0x26);
  const std::uint32_t back = Rgb(1, 1, 1), s2 = Rgb(2, 2, 2), sprite = Rgb(8, 3, 0);

  Sprites({{1, Attr(0), 0, 4}});
  EXPECT_EQ(Line(0, 3, 10), (Pixels{s2, s2, s2, s2, s2, sprite, sprite, sprite, sprite, back}));
  // In front: drawn over screen 2, still from tile 1 (sprites have no bank bit).
  Sprites({{1, Attr(0, 0, 1), 0, 4}});
  EXPECT_EQ(Line(0, 3, 10),
            (Pixels{s2, sprite, sprite, sprite, sprite, sprite, sprite, sprite, sprite, back}));
  // Screen 2 in a palette whose index 0 is transparent: the sprite shows through.
  MapEntry(0x1000, 0, 0, 4 << 9);
  Sprites({{1, Attr(0), 0, 4}});
  EXPECT_EQ(Line(0, 3, 2), (Pixels{back, sprite}));
  // Sprite index 0: opaque in sprite palettes 0-3, transparent in 4-7.
  Port(0x00, 0x04);
  Sprites({{0, Attr(0), 0, 20}, {0, Attr(4), 0, 40}});
  EXPECT_EQ(Line(0, 20, 1), (Pixels{Rgb(8, 0, 0)}));
  EXPECT_EQ(Line(0, 40, 1), (Pixels{back}));
}

}  // namespace
}  // namespace tarvo::test
