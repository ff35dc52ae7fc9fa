// Tile formats, flips, the bank bit and stale marking, through RAM and port writes.
#include <algorithm>
#include <array>

#include "renderer_fixture.h"

namespace tarvo::test {
namespace {

using Row = std::array<std::uint8_t, 8>;

Row ToRow(video::TileRow row) {
  Row out{};
  for (int i = 0; i < 8; ++i) out[i] = row[i];
  return out;
}

class TileTest : public VideoTest {
 protected:
  Row Fetch(int tile, int row, bool vflip = false, bool hflip = false, bool bank = false) {
    return ToRow(video::GetTileRow(*console, tile, row, vflip, hflip, bank));
  }
};

TEST_F(TileTest, TwoBitPlanarRowsInMonoAndColourModes) {
  // Tile 3: row 0 = 0x55, 0x33; row 7 = 0xF0, 0x0F.
  Bytes(0x2030, {0x55, 0x33});
  Bytes(0x203E, {0xF0, 0x0F});
  // Tile 515 (tile 3 of bank 1): row 0 = 0xFF, 0x00.
  Bytes(0x4030, {0xFF, 0x00});

  Port(0x60, 0x00);
  EXPECT_EQ(Fetch(3, 0), (Row{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(Fetch(3, 7), (Row{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(Fetch(3, 0, true), (Row{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(Fetch(3, 0, false, true), (Row{3, 2, 1, 0, 3, 2, 1, 0}));
  EXPECT_EQ(Fetch(3, 7, true, true), (Row{3, 2, 1, 0, 3, 2, 1, 0}));
  EXPECT_EQ(Fetch(3, 0, false, false, true), (Row{0, 1, 2, 3, 0, 1, 2, 3})) << "mode 0 has no bank";

  Port(0x60, 0x80);
  EXPECT_EQ(Fetch(3, 0), (Row{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(Fetch(3, 0, false, false, true), (Row{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Fetch(3, 7, false, true), (Row{2, 2, 2, 2, 1, 1, 1, 1}));
}

TEST_F(TileTest, FourBitPlanarAndPackedRows) {
  // Tile 2 at 0x4040: row 0 planar-looking bytes, row 1 packed-looking bytes.
  Bytes(0x4040, {0x81, 0x40, 0x20, 0x11});
  Bytes(0x4044, {0x12, 0x34, 0x56, 0x78});
  // Tile 514 (bank 1) at 0x8040, row 0.
  Bytes(0x8040, {0xF0, 0x0F, 0xA5, 0x5A});

  Port(0x60, 0xC0);
  EXPECT_EQ(Fetch(2, 0), (Row{1, 2, 4, 8, 0, 0, 0, 9}));
  EXPECT_EQ(Fetch(2, 0, false, true), (Row{9, 0, 0, 0, 8, 4, 2, 1}));
  // The same bytes as planes: pixel 1 has bits 2 and 3, pixel 3 all four, pixel 6 bits 0 and 2.
  EXPECT_EQ(Fetch(2, 1), (Row{0, 12, 10, 15, 8, 6, 5, 0}));

  Port(0x60, 0xE0);
  EXPECT_EQ(Fetch(2, 1), (Row{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Fetch(2, 6, true), (Row{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Fetch(2, 1, false, true), (Row{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Fetch(2, 0), (Row{8, 1, 4, 0, 2, 0, 1, 1}));
  EXPECT_EQ(Fetch(2, 0, false, false, true), (Row{15, 0, 0, 15, 10, 5, 5, 10}));
}

TEST_F(TileTest, OnlyChangedBytesMarkTilesStale) {
  auto& video = console->video;
  Port(0x60, 0xE0);
  PackedTile(5, {0x11, 0x11, 0x11, 0x11});
  EXPECT_EQ(Fetch(5, 0), (Row{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(video.stale4bpp[5], 0);

  Ram(0x40A0, 0x11);  // the same byte again
  EXPECT_EQ(video.stale4bpp[5], 0);
  Ram(0x40A0, 0x21);  // tile 5 row 0 byte 0; also 16-byte tile 522 of the 2-bit area
  EXPECT_EQ(video.stale4bpp[5], 1);
  EXPECT_EQ(video.stale2bpp[522], 1);
  EXPECT_EQ(Fetch(5, 0), (Row{2, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(video.stale4bpp[5], 0);

  // Edges of both areas.
  video.stale2bpp.fill(0);
  video.stale4bpp.fill(0);
  Ram(0x1FFF, 1);
  Ram(0xC000, 1);
  EXPECT_EQ(std::count(video.stale2bpp.begin(), video.stale2bpp.end(), 1), 0);
  EXPECT_EQ(std::count(video.stale4bpp.begin(), video.stale4bpp.end(), 1), 0);
  Ram(0x2000, 1);
  EXPECT_EQ(video.stale2bpp[0], 1);
  Ram(0x5FFF, 1);
  EXPECT_EQ(video.stale2bpp[1023], 1);
  EXPECT_EQ(video.stale4bpp[255], 1);
  Ram(0x8000, 1);
  EXPECT_EQ(video.stale4bpp[512], 1);
  Ram(0xBFFF, 1);
  EXPECT_EQ(video.stale4bpp[1023], 1);
  EXPECT_EQ(std::count(video.stale2bpp.begin(), video.stale2bpp.end(), 1), 2);
  EXPECT_EQ(std::count(video.stale4bpp.begin(), video.stale4bpp.end(), 1), 3);
}

TEST_F(TileTest, ModeChangesAndResetsInvalidateEveryTile) {
  auto& video = console->video;
  auto staleCount = [&] {
    return std::count(video.stale2bpp.begin(), video.stale2bpp.end(), 1) +
           std::count(video.stale4bpp.begin(), video.stale4bpp.end(), 1);
  };
  Port(0x60, 0x00);
  video.stale2bpp.fill(0);
  video.stale4bpp.fill(0);
  Port(0x60, 0x1F);  // bits 0-4 do not change the mode
  EXPECT_EQ(staleCount(), 0);
  Port(0x60, 0xE0);
  EXPECT_EQ(video.renderMode, 7);
  EXPECT_EQ(staleCount(), 2048);

  video.stale2bpp.fill(0);
  video.stale4bpp.fill(0);
  video::MarkAllTilesStale(*console);
  EXPECT_EQ(staleCount(), 2048);

  video.stale2bpp.fill(0);
  video.stale4bpp.fill(0);
  console->machine.lineCounter = 77;
  video::RendererReset(*console);
  EXPECT_EQ(video.renderMode, 0);
  EXPECT_EQ(console->machine.lineCounter, 0);
  EXPECT_EQ(staleCount(), 2048);
}

TEST_F(TileTest, UndecodedColourModesDrawTheCacheAsItStands) {
  Port(0x60, 0xE0);
  PackedTile(2, {0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(Fetch(2, 0), (Row{1, 2, 3, 4, 5, 6, 7, 8}));
  Port(0x60, 0xA0);  // mode 5
  Ram(0x4040, 0xFF);
  EXPECT_EQ(Fetch(2, 0), (Row{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(console->video.stale4bpp[2], 0);
  Port(0x60, 0xE0);
  EXPECT_EQ(Fetch(2, 0), (Row{15, 15, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace tarvo::test
