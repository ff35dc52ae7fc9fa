#pragma once
// The internal and cartridge EEPROMs and the cartridge clock behind their ports.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::core {

void InternalEepromCommand(Console& console, std::uint8_t command);  // port 0xBE write
void CartEepromCommand(Console& console, std::uint8_t command);      // port 0xC8 write
std::uint8_t CartEepromDataRead(Console& console, int highByte);     // port 0xC4 / 0xC5 read
void ClockCommandWrite(Console& console, std::uint8_t value);        // port 0xCA write
std::uint8_t ClockDataRead(Console& console);                        // port 0xCB read

}  // namespace tarvo::core
