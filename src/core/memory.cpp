// The write side of the memory bus (the read side is inline in memory.h): internal RAM through
// the renderer's and sound generator's hooks, cartridge RAM, and the WonderWitch flash chain.
#include "core/memory.h"

#include "core/console.h"
#include "sound/sound.h"
#include "video/renderer.h"

namespace tarvo::core {

namespace {

// The unlock sequence (0xAA at 0xAAA, 0x55 at 0x555, then a command at 0xAAA) is watched on
// every write into the cartridge RAM window, whatever bank port 0xC1 selects.
void TrackUnlock(FlashState& flash, std::uint32_t offset, std::uint8_t value) {
  if (flash.unlock2) {
    if (offset == 0xAAA && value == 0x20) {
      flash.bypassMode = true;
      flash.exitArmed = false;
    } else if (offset == 0xAAA && value == 0xA0) {
      flash.programOnce = true;
    }
    flash.unlock2 = false;
  } else if (flash.unlock1) {
    if (offset == 0x555 && value == 0x55) flash.unlock2 = true;
    flash.unlock1 = false;
  } else if (offset == 0xAAA && value == 0xAA) {
    flash.unlock1 = true;
  }
}

// A write into flash banks 8-14 of the cartridge RAM window: programs one byte of the 64 KB
// blocks 8 to 2 below the end of the image, or drives the unlock-bypass commands.
void FlashWrite(Console& console, std::uint32_t offset, std::uint8_t value) {
  FlashState& flash = console.flash;
  const std::uint32_t bank = console.ports[0xC1];
  if (flash.bypassProgram || flash.programOnce) {
    const std::size_t below = static_cast<std::size_t>(16 - bank) * 0x10000;
    auto& rom = console.memory.romImage;
    if (rom.size() >= below) rom[rom.size() - below + offset] = value;
    flash.bypassProgram = false;
    flash.programOnce = false;
  } else if (flash.bypassMode) {
    switch (value) {
      case 0xA0:
        flash.bypassProgram = true;
        flash.exitArmed = false;
        break;
      case 0x90: flash.exitArmed = true; break;
      case 0x00:
      case 0xF0:
        if (flash.exitArmed) {
          flash.bypassMode = false;
          flash.exitArmed = false;
        }
        break;
      default: flash.exitArmed = false; break;
    }
  }
}

}  // namespace

void MemoryWrite(Console& console, std::uint32_t address, std::uint8_t value) {
  const std::uint32_t bank = address >> 16;
  const std::uint32_t offset = address & 0xFFFF;
  if (bank == 0) {
    video::VideoRamWrite(console, static_cast<std::uint16_t>(offset), value);
    sound::WaveRamWrite(console, static_cast<std::uint16_t>(offset), value);
    return;
  }
  Memories& memory = console.memory;
  if (bank != 1 || memory.cartSram.empty()) return;  // ROM, and anything at or above 1 MB
  TrackUnlock(console.flash, offset, value);
  const std::uint8_t sramBank = console.ports[0xC1];
  if (memory.cartSram.size() != kWonderWitchSramSize || sramBank < 8) {
    memory.cartSram[((std::uint32_t{sramBank} << 16) | offset) & memory.sramMask] = value;
  } else if (sramBank < 15) {
    FlashWrite(console, offset, value);
  }
}

}  // namespace tarvo::core
