// Placeholder until the machine core lands: plain storage, no behaviour.
#include "core/console.h"
#include "core/eeprom.h"
#include "core/io_ports.h"
#include "core/machine.h"
#include "core/memory.h"

namespace tarvo::core {

std::uint8_t MemoryRead(Console& console, std::uint32_t address) {
  return console.memory.internalRam[address & 0xFFFF];
}
void MemoryWrite(Console& console, std::uint32_t address, std::uint8_t value) {
  if (address < 0x10000) console.memory.internalRam[address] = value;
}
std::uint8_t PortRead(Console& console, std::uint32_t port) { return console.ports[port & 0xFF]; }
void PortWrite(Console& console, std::uint32_t port, std::uint8_t value) {
  console.ports[port & 0xFF] = value;
}
void PortSpaceInit(Console&) {}
void PortDefaults(Console&) {}
int SerialTakeSent(Console&) { return -1; }
void SerialPutReceived(Console&, std::uint8_t) {}
void InternalEepromCommand(Console&, std::uint8_t) {}
void CartEepromCommand(Console&, std::uint8_t) {}
std::uint8_t CartEepromDataRead(Console&, int) { return 0xFF; }
void ClockCommandWrite(Console&, std::uint8_t) {}
std::uint8_t ClockDataRead(Console&) { return 0; }
bool ScanlineStep(Console&, bool) { return false; }
void MachineReset(Console&) {}
void LatchSprites(Console&) {}

}  // namespace tarvo::core
