#pragma once
// The byte-wide memory bus: internal RAM, cartridge RAM / WonderWitch flash and the ROM banks.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::core {

std::uint8_t MemoryRead(Console& console, std::uint32_t address);
void MemoryWrite(Console& console, std::uint32_t address, std::uint8_t value);

}  // namespace tarvo::core
