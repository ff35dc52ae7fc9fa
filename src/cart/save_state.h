#pragma once
// Save states: the whole running machine in one flat little-endian file, tied to its cartridge
// by the footer's stored checksum.
#include <cstddef>
#include <string>

namespace tarvo {
struct Console;
}

namespace tarvo::cart {

// The length of a state without the cartridge RAM and EEPROM blocks.
constexpr std::size_t kStateFixedBytes = 67304;

// Writes the machine to `path` from the file's start; an existing longer file keeps its tail.
// False when the file cannot be opened or written.
bool SaveState(Console& console, const std::string& path);

// Replaces the machine from `path`. False, with nothing changed, when the file does not open or
// belongs to another cartridge. A truncated file restores what it holds. Every restored value
// is brought into the range the hardware registers could have produced.
bool LoadState(Console& console, const std::string& path);

}  // namespace tarvo::cart
