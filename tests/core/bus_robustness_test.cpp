// Long runs of arbitrary bus traffic on differently shaped cartridges: every access must stay
// inside its memory (the sanitizer build checks), and the machine's counters stay in range.
#include <gtest/gtest.h>

#include <random>

#include "core/io_ports.h"
#include "core/machine.h"
#include "core/memory.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

struct Shape {
  const char* name;
  std::size_t size;
  std::uint8_t saveType;
};

void Traffic(Console& console, std::uint32_t seed, bool step) {
  std::mt19937 random(seed);
  for (int i = 0; i < 50000; ++i) {
    const std::uint32_t r = random();
    const std::uint32_t address = random();
    const auto value = static_cast<std::uint8_t>(r >> 8);
    switch (r & 7) {
      case 0:
      case 1: core::MemoryRead(console, address); break;
      case 2: core::MemoryWrite(console, address, value); break;
      case 3: core::MemoryWrite(console, 0x10000 | (address & 0xFFFF), value); break;
      case 4: core::PortRead(console, address); break;
      case 5: core::PortWrite(console, address, value); break;
      case 6: core::PortWrite(console, 0xC0 + (address & 0x0F), value); break;
      default:
        if (step && (r >> 16) % 16 == 0) core::ScanlineStep(console, (r >> 20) & 1);
        break;
    }
  }
  EXPECT_GE(console.machine.lineCounter, 0);
  EXPECT_LT(console.machine.lineCounter, 159);
  EXPECT_LE(console.machine.latchedSprites.count, 128);
  EXPECT_LE(console.serial.send.count, 256);
  EXPECT_LE(console.serial.receive.count, 256);
}

TEST(BusRobustness, ArbitraryTrafficStaysInsideEveryMemory) {
  const Shape shapes[] = {
      {"no RAM", 0x10000, 0x00},       {"8 KB RAM, 128 B EEPROM", 0x30000, 0x11},
      {"WonderWitch", 0x100000, 0x04}, {"WonderWitch short", 0x20000, 0x04},
      {"partial bank", 0x1C000, 0x25}, {"short image", 0x8000, 0x05},
  };
  std::uint32_t seed = 1;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto console =
        test::MakeConsoleWithCode({0xEB, 0xFE}, {.size = shape.size, .saveType = shape.saveType});
    Traffic(*console, seed++, true);
  }
  // No cartridge at all: the bus still answers; the machine is not stepped.
  auto empty = MakeConsole();
  Traffic(*empty, seed, false);
}

}  // namespace
}  // namespace tarvo
