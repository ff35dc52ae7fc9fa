#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cart/cartridge.h"
#include "cart/save_state.h"
#include "core/io_ports.h"
#include "core/memory.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using core::MemoryRead;
using core::MemoryWrite;
using core::PortWrite;
namespace fs = std::filesystem;

constexpr std::uint32_t kTagOffset = 0x1234;

// A console whose image has `size` bytes; byte kTagOffset of every whole 64 KB bank holds the
// bank's index in the image, and the last byte of the image holds 0xEE.
std::unique_ptr<Console> TaggedConsole(std::size_t size, std::uint8_t saveType = 0x00) {
  auto image = test::MakeImage({0x90}, {.size = size, .saveType = saveType});
  for (std::size_t bank = 0; (bank + 1) * 0x10000 <= size; ++bank) {
    image[bank * 0x10000 + kTagOffset] = static_cast<std::uint8_t>(bank);
  }
  auto console = MakeConsole();
  test::InstallImage(*console, std::move(image));
  return console;
}

TEST(MemoryMap, InternalRamAndItsMirrorAboveOneMegabyte) {
  auto console = test::MakeConsoleWithCode({0x90});
  MemoryWrite(*console, 0x0010, 0x5A);
  MemoryWrite(*console, 0xFFFF, 0xA5);
  EXPECT_EQ(console->memory.internalRam[0x0010], 0x5A);
  EXPECT_EQ(MemoryRead(*console, 0x0010), 0x5A);
  EXPECT_EQ(MemoryRead(*console, 0xFFFF), 0xA5);
  // Reads wrap into the first megabyte; writes up there reach nothing.
  EXPECT_EQ(MemoryRead(*console, 0x100010), 0x5A);
  EXPECT_EQ(MemoryRead(*console, 0xF00010), 0x5A);
  MemoryWrite(*console, 0x100010, 0x11);
  MemoryWrite(*console, 0xFFFF0010, 0x11);
  EXPECT_EQ(console->memory.internalRam[0x0010], 0x5A);
}

TEST(MemoryMap, RamWritesReachTheWaveTables) {
  auto console = test::MakeConsoleWithCode({0x90});
  PortWrite(*console, 0x8F, 0x10);      // wave tables at 0x400
  MemoryWrite(*console, 0x0411, 0x5A);  // channel 1, samples 2 and 3
  EXPECT_EQ(console->memory.internalRam[0x0411], 0x5A);
  EXPECT_EQ(console->sound.waveSamples[1][2], 0x0A);
  EXPECT_EQ(console->sound.waveSamples[1][3], 0x05);
}

struct RomCase {
  std::size_t size;
  std::uint8_t c0, c2, c3;
  std::uint32_t address;
  int imageBank;  // the image bank expected at the address's window
};

TEST(MemoryMap, RomWindowsSelectImageBanks) {
  const RomCase cases[] = {
      // 1 MB, 16 banks: banks 4-15 count from the end, 0xFF being the last bank.
      {0x100000, 0x2F, 0xFF, 0xFF, 0xF0000, 15},
      {0x100000, 0x2F, 0xFF, 0xFF, 0x40000, 4},
      {0x100000, 0x2F, 0xFF, 0xFF, 0x20000, 15},
      {0x100000, 0x2F, 0x03, 0x05, 0x20000, 3},
      {0x100000, 0x2F, 0x03, 0x05, 0x30000, 5},
      {0x100000, 0x2F, 0x13, 0x25, 0x30000, 5},  // bank numbers are masked to the image
      {0x100000, 0x20, 0xFF, 0xFF, 0x40000, 4},  // port 0xC0 selects the same 1 MB again
      // 512 KB: port 0xC2 = 0xFF reaches the last bank.
      {0x80000, 0x2F, 0xFF, 0xFF, 0x20000, 7},
      {0x80000, 0x2F, 0xFF, 0xFF, 0x80000, 0},
      {0x80000, 0x2F, 0xFF, 0xFF, 0xF0000, 7},
      // 192 KB, 3 banks, mask 2: image bank 1 cannot be reached.
      {0x30000, 0x2F, 0x01, 0x03, 0x20000, 0},
      {0x30000, 0x2F, 0x01, 0x03, 0x30000, 2},
      {0x30000, 0x2F, 0xFF, 0xFF, 0xF0000, 2},
      {0x30000, 0x2F, 0xFF, 0xFF, 0xE0000, 2},
      {0x30000, 0x2F, 0xFF, 0xFF, 0xD0000, 0},
      {0x30000, 0x2F, 0xFF, 0xFF, 0xC0000, 0},
  };
  for (const RomCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << std::hex << c.size << " address " << c.address);
    auto console = TaggedConsole(c.size);
    PortWrite(*console, 0xC0, c.c0);
    PortWrite(*console, 0xC2, c.c2);
    PortWrite(*console, 0xC3, c.c3);
    EXPECT_EQ(MemoryRead(*console, c.address + kTagOffset), c.imageBank);
  }
}

TEST(MemoryMap, PartialBankIsReachedOnlyFromTheTop) {
  // 96 KB: one whole bank (mask 0) and half a bank.
  auto console = TaggedConsole(0x18000);
  const auto& rom = console->memory.romImage;
  EXPECT_EQ(MemoryRead(*console, 0x20000 + kTagOffset), 0);  // banks 2 and 3 from the start
  EXPECT_EQ(MemoryRead(*console, 0x30005), rom[0x0005]);
  EXPECT_EQ(MemoryRead(*console, 0xF0000), rom[0x8000]);  // banks 4-15 from the end
  EXPECT_EQ(MemoryRead(*console, 0xFFFFF), rom[0x17FFF]);
  EXPECT_EQ(MemoryRead(*console, 0x4ABCD), rom[0x8000 + 0xABCD]);
}

TEST(MemoryMap, NoCartridgeOrShortImageNeverReadsOutside) {
  auto empty = MakeConsole();
  for (std::uint32_t address : {0x10000u, 0x20000u, 0x3FFFFu, 0x40000u, 0xFFFFFu, 0x1FFFFFu}) {
    EXPECT_EQ(MemoryRead(*empty, address), 0xFF) << std::hex << address;
  }
  // A 32 KB image: its bank mask is meaningless; the image sits at the top of the space.
  auto console = TaggedConsole(0x8000);
  const auto& rom = console->memory.romImage;
  int sum = 0;
  for (std::uint32_t address = 0x10000; address < 0x100000; address += 7) {
    sum += MemoryRead(*console, address);
  }
  EXPECT_GT(sum, 0);
  EXPECT_EQ(MemoryRead(*console, 0xFFFFF), rom[0x7FFF]);
  EXPECT_EQ(MemoryRead(*console, 0xF8000), rom[0x0000]);
  EXPECT_EQ(MemoryRead(*console, 0x20000), 0xFF);
}

// The direct reads through the ROM windows give what the full decode gives, for images of every
// shape and every setting of the bank ports.
TEST(MemoryMap, DirectReadsMatchTheFullDecode) {
  for (const std::size_t size : {0x8000u, 0x10000u, 0x18000u, 0x30000u, 0x100000u}) {
    auto console = TaggedConsole(size, 0x02);
    for (int value = 0; value < 256; value += 17) {
      for (const std::uint8_t port : {0xC0, 0xC1, 0xC2, 0xC3}) {
        PortWrite(*console, port, static_cast<std::uint8_t>(value + port));
      }
      for (std::uint32_t bank = 0; bank < 17; ++bank) {
        for (const std::uint32_t offset : {0x0000u, kTagOffset, 0xFFFFu}) {
          const std::uint32_t address = (bank << 16) | offset;
          ASSERT_EQ(MemoryRead(*console, address), core::MemoryReadSlow(*console, address))
              << std::hex << size << " " << value << " " << address;
        }
      }
    }
  }
}

// The windows follow the bank ports however they change: a port write, a restored state, an
// unload.
TEST(MemoryMap, RomWindowsFollowRestoredStatesAndUnloads) {
  auto console = TaggedConsole(0x40000);
  const fs::path state = fs::path(::testing::TempDir()) / "tarvo_memory_windows.sta";
  PortWrite(*console, 0xC2, 1);
  ASSERT_TRUE(cart::SaveState(*console, state.string()));
  PortWrite(*console, 0xC2, 3);
  EXPECT_EQ(MemoryRead(*console, 0x20000 + kTagOffset), 3);
  ASSERT_TRUE(cart::LoadState(*console, state.string()));
  EXPECT_EQ(MemoryRead(*console, 0x20000 + kTagOffset), 1);
  fs::remove(state);
  cart::UnloadCartridge(*console);
  EXPECT_EQ(MemoryRead(*console, 0x20000 + kTagOffset), 0xFF);
  EXPECT_EQ(MemoryRead(*console, 0xFFFFF), 0xFF);
}

// A copied memory record reads its own memories, never the original's.
TEST(MemoryMap, CopiedMemoriesReadTheirOwnBytes) {
  auto original = TaggedConsole(0x20000);
  auto copy = MakeConsole();
  copy->memory = original->memory;
  copy->ports = original->ports;
  copy->memory.internalRam[0x0100] = 0x5A;
  copy->memory.romImage[0x10000 + kTagOffset] = 0xA5;
  original->memory.internalRam[0x0100] = 0x11;
  EXPECT_EQ(MemoryRead(*copy, 0x0100), 0x5A);
  EXPECT_EQ(MemoryRead(*copy, 0xF0000 + kTagOffset), 0xA5);
  EXPECT_EQ(MemoryRead(*original, 0x0100), 0x11);
  EXPECT_EQ(MemoryRead(*original, 0xF0000 + kTagOffset), 1);
}

TEST(MemoryMap, CartridgeRamIsMaskedAndBanked) {
  auto console = TaggedConsole(0x10000, 0x01);  // 8 KB RAM
  for (std::uint8_t bank : {0x00, 0x01, 0x3F, 0xFF}) {
    PortWrite(*console, 0xC1, bank);
    MemoryWrite(*console, 0x10000, bank);
    EXPECT_EQ(MemoryRead(*console, 0x12000), bank);
    EXPECT_EQ(MemoryRead(*console, 0x1E000), bank);
    EXPECT_EQ(console->memory.cartSram[0], bank);
  }
  auto big = TaggedConsole(0x10000, 0x03);  // 128 KB RAM: two banks
  PortWrite(*big, 0xC1, 0);
  MemoryWrite(*big, 0x10042, 0x11);
  PortWrite(*big, 0xC1, 1);
  MemoryWrite(*big, 0x10042, 0x22);
  EXPECT_EQ(big->memory.cartSram[0x00042], 0x11);
  EXPECT_EQ(big->memory.cartSram[0x10042], 0x22);
  PortWrite(*big, 0xC1, 2);
  EXPECT_EQ(MemoryRead(*big, 0x10042), 0x11);
}

TEST(MemoryMap, WithoutCartridgeRamBankOneReadsOpenBus) {
  auto console = TaggedConsole(0x10000);
  MemoryWrite(*console, 0x10000, 0x12);
  EXPECT_EQ(MemoryRead(*console, 0x10000), 0xFF);
  EXPECT_EQ(MemoryRead(*console, 0x1FFFF), 0xFF);
}

TEST(MemoryMap, RomWindowsAreReadOnly) {
  for (std::uint8_t saveType : {0x00, 0x04}) {  // also in WonderWitch mode
    auto console = TaggedConsole(0x100000, saveType);
    const std::vector<std::uint8_t> before = console->memory.romImage;
    for (std::uint32_t bank = 2; bank < 16; ++bank) MemoryWrite(*console, bank << 16 | 0x100, 0x77);
    EXPECT_EQ(console->memory.romImage, before);
  }
}

// WonderWitch cartridges (256 KB RAM) map flash into the RAM window while port 0xC1 >= 8.
class Flash : public testing::Test {
 protected:
  void SetUp() override {
    console = TaggedConsole(0x100000, 0x04);
    rom = &console->memory.romImage;
  }
  void Write(std::uint8_t bank, std::uint32_t offset, std::uint8_t value) {
    PortWrite(*console, 0xC1, bank);
    MemoryWrite(*console, 0x10000 | offset, value);
  }
  void Unlock(std::uint8_t bank, std::uint8_t command) {
    Write(bank, 0xAAA, 0xAA);
    Write(bank, 0x555, 0x55);
    Write(bank, 0xAAA, command);
  }
  // The image byte that flash bank `bank` reaches at `offset`.
  std::uint8_t& Flashed(int bank, std::uint32_t offset) {
    return (*rom)[rom->size() - (16 - bank) * 0x10000 + offset];
  }
  std::unique_ptr<Console> console;
  std::vector<std::uint8_t>* rom = nullptr;
};

TEST_F(Flash, ProgramOnceWritesOneByteVisibleThroughTheRomWindows) {
  Unlock(3, 0xA0);
  EXPECT_EQ(console->memory.cartSram[3 << 16 | 0x555], 0x55);  // unlock bytes land in RAM too
  EXPECT_EQ(console->memory.cartSram[3 << 16 | 0xAAA], 0xA0);
  Write(8, 0x0100, 0x12);
  Write(8, 0x0101, 0x34);
  EXPECT_EQ(Flashed(8, 0x100), 0x12);
  EXPECT_EQ(Flashed(8, 0x101), 0x00);
  EXPECT_EQ((*rom)[rom->size() - 8 * 0x10000 + 0x100], 0x12);
  // Bank 1 shows the flash status; the ROM windows show the new byte (bank 8 of a 1 MB image).
  EXPECT_EQ(MemoryRead(*console, 0x10100), 0xA0);
  EXPECT_EQ(MemoryRead(*console, 0x80100), 0x12);
  PortWrite(*console, 0xC2, 8);
  EXPECT_EQ(MemoryRead(*console, 0x20100), 0x12);
}

TEST_F(Flash, BypassModeProgramsPairsUntilExit) {
  Unlock(3, 0x20);
  Write(9, 0x10, 0xA0);
  Write(9, 0x10, 0x5A);
  Write(14, 0x20, 0xA0);
  Write(14, 0x20, 0x00);  // programmed outright, no AND with the old byte
  Write(9, 0x11, 0x66);   // not preceded by 0xA0: nothing
  EXPECT_EQ(Flashed(9, 0x10), 0x5A);
  EXPECT_EQ(Flashed(14, 0x20), 0x00);
  EXPECT_EQ(Flashed(9, 0x11), 0x00);
  Write(9, 0, 0x90);
  Write(9, 0, 0x12);  // clears the exit
  Write(9, 0, 0xF0);
  EXPECT_TRUE(console->flash.bypassMode);
  Write(9, 0, 0x90);
  Write(9, 0, 0xF0);
  EXPECT_FALSE(console->flash.bypassMode);
  Write(9, 0x30, 0xA0);
  Write(9, 0x30, 0x77);
  EXPECT_EQ(Flashed(9, 0x30), 0x00);
}

TEST_F(Flash, UnlockWrittenInsideFlashBankProgramsItsOwnLastByte) {
  Flashed(8, 0xAAA) = 0x01;
  Unlock(8, 0xA0);
  EXPECT_EQ(Flashed(8, 0xAAA), 0xA0);
  EXPECT_FALSE(console->flash.programOnce);
  Write(8, 0x40, 0x99);
  EXPECT_EQ(Flashed(8, 0x40), 0x00);
}

TEST_F(Flash, BankOneReadsStatusAndTopBankIsNeverWritten) {
  PortWrite(*console, 0xC1, 3);
  MemoryWrite(*console, 0x10200, 0x42);
  EXPECT_EQ(MemoryRead(*console, 0x10200), 0x42);
  for (std::uint8_t bank : {8, 11, 14, 15, 0xFF}) {
    PortWrite(*console, 0xC1, bank);
    EXPECT_EQ(MemoryRead(*console, 0x10200), 0xA0);
  }
  const std::vector<std::uint8_t> before = *rom;
  Unlock(3, 0x20);
  Write(15, 0x10, 0xA0);
  Write(15, 0x10, 0x5A);
  Write(0xFF, 0x10, 0xA0);
  Write(0xFF, 0x10, 0x5A);
  EXPECT_EQ(*rom, before);
}

TEST(FlashShortImage, ProgramBelowImageStartStoresNothing) {
  auto console = TaggedConsole(0x40000, 0x04);  // 256 KB: flash bank 8 would lie 512 KB down
  const std::vector<std::uint8_t> before = console->memory.romImage;
  PortWrite(*console, 0xC1, 0);
  for (auto [offset, value] : {std::pair{0xAAAu, 0xAA}, {0x555u, 0x55}, {0xAAAu, 0xA0}}) {
    MemoryWrite(*console, 0x10000 | offset, static_cast<std::uint8_t>(value));
  }
  PortWrite(*console, 0xC1, 8);
  MemoryWrite(*console, 0x10000, 0x12);
  EXPECT_EQ(console->memory.romImage, before);
  EXPECT_FALSE(console->flash.programOnce);
  // Bank 14 lies 2 banks below the end and is inside the image.
  PortWrite(*console, 0xC1, 0);
  for (auto [offset, value] : {std::pair{0xAAAu, 0xAA}, {0x555u, 0x55}, {0xAAAu, 0xA0}}) {
    MemoryWrite(*console, 0x10000 | offset, static_cast<std::uint8_t>(value));
  }
  PortWrite(*console, 0xC1, 14);
  MemoryWrite(*console, 0x10000, 0x12);
  EXPECT_EQ(console->memory.romImage[0x20000], 0x12);
}

}  // namespace
}  // namespace tarvo
