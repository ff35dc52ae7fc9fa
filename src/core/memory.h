#pragma once
// The byte-wide memory bus. Bank 0 is internal RAM, bank 1 the cartridge RAM window (or the
// WonderWitch flash), banks 2 and 3 ROM banks counted from the image's start, banks 4-15 ROM
// banks counted from the image's end. The read runs for every byte the CPU touches, so it is
// inline here.
#include <cstdint>

#include "core/console.h"

namespace tarvo::core {

// A cartridge with 256 KB of RAM is a WonderWitch cartridge: its flash is mapped into the RAM
// window while port 0xC1 selects bank 8 or above.
constexpr std::size_t kWonderWitchSramSize = 0x40000;
constexpr std::uint8_t kFlashStatus = 0xA0;
constexpr std::uint8_t kOpenBus = 0xFF;  // what a read returns where no memory answers

// A byte of the image, or the open-bus value for an index outside it (no cartridge, or an image
// shorter than its bank mask claims).
inline std::uint8_t RomByte(const Memories& memory, std::size_t index) {
  return index < memory.romImage.size() ? memory.romImage[index] : kOpenBus;
}

inline std::uint8_t MemoryRead(Console& console, std::uint32_t address) {
  const std::uint32_t bank = (address >> 16) & 0xF;  // at or above 1 MB wraps into the first
  const std::uint32_t offset = address & 0xFFFF;
  const Memories& memory = console.memory;
  const IoPorts& ports = console.ports;
  switch (bank) {
    case 0: return memory.internalRam[offset];
    case 1:
      if (memory.cartSram.size() == kWonderWitchSramSize && ports[0xC1] >= 8) return kFlashStatus;
      if (memory.cartSram.empty()) return kOpenBus;
      return memory.cartSram[((std::uint32_t{ports[0xC1]} << 16) | offset) & memory.sramMask];
    case 2: return RomByte(memory, (std::size_t{ports[0xC2] & memory.romBankMask} << 16) + offset);
    case 3: return RomByte(memory, (std::size_t{ports[0xC3] & memory.romBankMask} << 16) + offset);
    default: {
      // Banks 4-15 are mapped against the top of a 256-bank space: linear bank 0xFF is the
      // image's last 64 KB. An index that runs below the image's start wraps past its end.
      const std::uint32_t linear = ((ports[0xC0] & 0x0Fu) << 4) | bank;
      const std::size_t distance = (0xFFu - linear) & memory.romBankMask;
      return RomByte(memory, memory.romImage.size() - (distance + 1) * 0x10000 + offset);
    }
  }
}

void MemoryWrite(Console& console, std::uint32_t address, std::uint8_t value);

}  // namespace tarvo::core
