#pragma once
// A reset console driven through the real buses: ports through PortWrite, RAM through
// MemoryWrite, sprites through the line-140 latch. Expected pixels are 0x00RRGGBB with each 4-bit
// level in the top nibble of its byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/io_ports.h"
#include "core/machine.h"
#include "core/memory.h"
#include "support/test_console.h"
#include "video/renderer.h"
#include "video/tile_cache.h"

namespace tarvo::test {

// The host pixel of 4-bit levels, written out for the 0x00RRGGBB format.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (r << 20) | (g << 12) | (b << 4);
}

class VideoTest : public ::testing::Test {
 protected:
  std::unique_ptr<Console> console = MakeConsoleWithCode({0xF4});  // HLT; the CPU never runs

  void Port(int port, int value) {
    core::PortWrite(*console, static_cast<std::uint32_t>(port), static_cast<std::uint8_t>(value));
  }
  void Ram(std::uint32_t address, int value) {
    core::MemoryWrite(*console, address, static_cast<std::uint8_t>(value));
  }
  void Bytes(std::uint32_t address, std::initializer_list<int> values) {
    for (int v : values) Ram(address++, v);
  }
  void Word(std::uint32_t address, int value) {
    Ram(address, value & 0xFF);
    Ram(address + 1, (value >> 8) & 0xFF);
  }
  // Colour palette entry (palette p, index c) := 12-bit red, green, blue levels.
  void Colour(int p, int c, int r, int g, int b) {
    Word(0xFE00 + 2 * (p * 16 + c), (r << 8) | (g << 4) | b);
  }
  // A map entry at (column, row) of the map at `base`.
  void MapEntry(std::uint32_t base, int column, int row, int entry) {
    Word(base + row * 64 + column * 2, entry);
  }
  // A 4-bit packed tile whose every row is `row` (4 bytes), at 0x4000 + tile * 32.
  void PackedTile(int tile, std::initializer_list<int> row) {
    for (int r = 0; r < 8; ++r) {
      std::uint32_t at = 0x4000 + tile * 32 + r * 4;
      for (int v : row) Ram(at++, v);
    }
  }
  // Sprite table at 0x1800 (port 0x04 = 0x0C), `entries` of 4 bytes, latched as at line 140.
  void Sprites(std::initializer_list<std::initializer_list<int>> entries) {
    std::uint32_t at = 0x1800;
    int count = 0;
    for (auto entry : entries) {
      for (int v : entry) Ram(at++, v);
      ++count;
    }
    Port(0x04, 0x0C);
    Port(0x05, 0x00);
    Port(0x06, count);
    core::LatchSprites(*console);
  }
  std::uint32_t Pixel(int y, int x) const {
    return console->video.frame[static_cast<std::size_t>(y) * video::kScreenWidth + x];
  }
  // Pixels x .. x + n - 1 of line y, after drawing it.
  std::vector<std::uint32_t> Line(int y, int x, int n) {
    video::RenderLine(*console, y);
    std::vector<std::uint32_t> pixels;
    for (int i = 0; i < n; ++i) pixels.push_back(Pixel(y, x + i));
    return pixels;
  }
};

}  // namespace tarvo::test
