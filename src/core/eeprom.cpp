// The internal and cartridge serial EEPROMs and the cartridge clock. Commands complete at once;
// there is no bit protocol, busy time or write protection.
#include "core/eeprom.h"

#include "core/console.h"

namespace tarvo::core {

namespace {

// Status values of ports 0xBE and 0xC8 (their low two bits).
constexpr std::uint8_t kStatusNone = 0;
constexpr std::uint8_t kStatusRead = 1;
constexpr std::uint8_t kStatusWrite = 2;
constexpr std::uint8_t kStatusOther = 3;

constexpr std::uint8_t kClockReadCommand = 0x15;
constexpr int kClockFields = 7;

// Byte offset of the internal EEPROM's word: 64 words, bits 6-7 of port 0xBC ignored.
std::uint32_t InternalAddress(const IoPorts& ports) {
  return (ports[0xBC] * 2u) & 0x7F;
}

// Byte offset of the cartridge EEPROM's word; the address bits beyond its size are masked away.
std::uint32_t CartAddress(const Console& console) {
  const IoPorts& ports = console.ports;
  return ((ports[0xC7] * 256u + ports[0xC6]) * 2u) & console.memory.eepromMask;
}

// Whether a word at `offset` lies inside `memory` (an absent EEPROM holds no word at all).
bool HoldsWord(const std::vector<std::uint8_t>& memory, std::uint32_t offset) {
  return offset + 1 < memory.size();
}

std::uint8_t Bcd(int value) {
  value %= 100;
  if (value < 0) value += 100;
  return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

}  // namespace

void InternalEepromCommand(Console& console, std::uint8_t command) {
  IoPorts& ports = console.ports;
  std::vector<std::uint8_t>& eeprom = console.memory.internalEeprom;
  const std::uint32_t a = InternalAddress(ports);
  if (command & 0x20) {
    if (HoldsWord(eeprom, a)) {
      eeprom[a] = ports[0xBA];
      eeprom[a + 1] = ports[0xBB];
    }
    ports[0xBE] = kStatusWrite;
  } else if (command & 0x10) {
    if (HoldsWord(eeprom, a)) {
      ports[0xBA] = eeprom[a];
      ports[0xBB] = eeprom[a + 1];
    }
    ports[0xBE] = kStatusRead;
  }
}

void CartEepromCommand(Console& console, std::uint8_t command) {
  IoPorts& ports = console.ports;
  std::vector<std::uint8_t>& eeprom = console.memory.cartEeprom;
  const std::uint32_t a = CartAddress(console);
  if (command & 0x40) {
    ports[0xC8] = kStatusOther;
  } else if (command & 0x20) {
    if (HoldsWord(eeprom, a)) {
      eeprom[a] = ports[0xC4];
      eeprom[a + 1] = ports[0xC5];
    }
    ports[0xC8] = kStatusWrite;
  } else if (command & 0x10) {
    if (HoldsWord(eeprom, a)) {
      ports[0xC4] = eeprom[a];
      ports[0xC5] = eeprom[a + 1];
    }
    ports[0xC8] = kStatusRead;
  } else {
    ports[0xC8] = kStatusNone;
  }
}

std::uint8_t CartEepromDataRead(Console& console, int highByte) {
  const std::vector<std::uint8_t>& eeprom = console.memory.cartEeprom;
  const std::uint32_t a = CartAddress(console);
  if (!HoldsWord(eeprom, a)) return 0xFF;  // no cartridge EEPROM answers
  return eeprom[a + (highByte ? 1 : 0)];
}

void ClockCommandWrite(Console& console, std::uint8_t value) {
  if (value == kClockReadCommand) console.clock.rtcReadIndex = 0;
  console.ports[0xCA] = value;
}

// After the read command each data read returns the next field of the host's local time, read
// afresh, in two BCD digits: year, month, day, weekday, hour (bit 7 from noon), minute, second.
std::uint8_t ClockDataRead(Console& console) {
  if (console.ports[0xCA] != kClockReadCommand) {
    return static_cast<std::uint8_t>(console.ports[0xCB] | 0x80);
  }
  const LocalTime now = console.hooks.localTime();
  int& index = console.clock.rtcReadIndex;
  std::uint8_t field = 0;
  switch (index) {
    case 0: field = Bcd(now.year); break;
    case 1: field = Bcd(now.month); break;
    case 2: field = Bcd(now.day); break;
    case 3: field = Bcd(now.weekday); break;
    case 4: field = static_cast<std::uint8_t>(Bcd(now.hour) | (now.hour >= 12 ? 0x80 : 0)); break;
    case 5: field = Bcd(now.minute); break;
    default: field = Bcd(now.second); break;
  }
  index = (index + 1) % kClockFields;
  return field;
}

}  // namespace tarvo::core
