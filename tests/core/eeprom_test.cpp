#include <gtest/gtest.h>

#include "core/io_ports.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using core::PortRead;
using core::PortWrite;

void Out(Console& console, std::initializer_list<std::pair<int, int>> writes) {
  for (auto [port, value] : writes) PortWrite(console, port, static_cast<std::uint8_t>(value));
}

TEST(InternalEeprom, WordAddressCommandsAndStatus) {
  auto console = test::MakeConsoleWithCode({0x90});
  auto& eeprom = console->memory.internalEeprom;
  // 0x45 x 2 = 0x8A, AND 0x7F = 0x0A; port 0xBD is ignored.
  Out(*console, {{0xBA, 0x34}, {0xBB, 0x12}, {0xBC, 0x45}, {0xBD, 0xFF}, {0xBE, 0x20}});
  EXPECT_EQ(eeprom[0x0A], 0x34);
  EXPECT_EQ(eeprom[0x0B], 0x12);
  EXPECT_EQ(PortRead(*console, 0xBE), 2);
  EXPECT_EQ(console->ports[0xBE], 2);
  Out(*console, {{0xBA, 0x00}, {0xBB, 0x00}, {0xBC, 0x05}, {0xBE, 0x10}});
  EXPECT_EQ(PortRead(*console, 0xBA), 0x34);
  EXPECT_EQ(PortRead(*console, 0xBB), 0x12);
  EXPECT_EQ(PortRead(*console, 0xBE), 1);
  // Bit 5 wins over bit 4.
  Out(*console, {{0xBA, 0x99}, {0xBC, 0x3F}, {0xBE, 0x30}});
  EXPECT_EQ(eeprom[0x7E], 0x99);
  EXPECT_EQ(PortRead(*console, 0xBE), 2);
  // Neither bit: nothing happens, the status stays.
  Out(*console, {{0xBA, 0x55}, {0xBE, 0xCF}});
  EXPECT_EQ(eeprom[0x7E], 0x99);
  EXPECT_EQ(PortRead(*console, 0xBE), 2);
}

TEST(CartEeprom, AddressIsMaskedToTheEepromSize) {
  auto console = test::MakeConsoleWithCode({0x90}, {.saveType = 0x10});  // 128 bytes
  auto& eeprom = console->memory.cartEeprom;
  ASSERT_EQ(eeprom.size(), 128u);
  // 0x181 x 2 = 0x302, AND 0x7F = 0x02.
  Out(*console, {{0xC4, 0xCD}, {0xC5, 0xAB}, {0xC6, 0x81}, {0xC7, 0x01}, {0xC8, 0x20}});
  EXPECT_EQ(eeprom[0x02], 0xCD);
  EXPECT_EQ(eeprom[0x03], 0xAB);
  EXPECT_EQ(PortRead(*console, 0xC8), 2);
  // Data ports read the memory at the current address, whatever the last command.
  Out(*console, {{0xC4, 0x00}, {0xC5, 0x00}});
  EXPECT_EQ(PortRead(*console, 0xC4), 0xCD);
  EXPECT_EQ(PortRead(*console, 0xC5), 0xAB);
  Out(*console, {{0xC6, 0x02}, {0xC7, 0x00}});
  EXPECT_EQ(PortRead(*console, 0xC4), 0x00);
  Out(*console, {{0xC6, 0x01}, {0xC8, 0x10}});
  EXPECT_EQ(console->ports[0xC4], 0xCD);
  EXPECT_EQ(console->ports[0xC5], 0xAB);
  EXPECT_EQ(PortRead(*console, 0xC8), 1);
}

TEST(CartEeprom, CommandStatusTable) {
  struct Case {
    std::uint8_t command, status;
    bool writes;
  };
  const Case cases[] = {{0x00, 0, false}, {0x40, 3, false}, {0x60, 3, false}, {0x50, 3, false},
                        {0x20, 2, true},  {0x30, 2, true},  {0x10, 1, false}, {0x8F, 0, false}};
  for (const Case& c : cases) {
    auto console = test::MakeConsoleWithCode({0x90}, {.saveType = 0x20});  // 2 KB
    Out(*console, {{0xC4, 0x77}, {0xC5, 0x66}, {0xC6, 0x00}, {0xC7, 0x02}, {0xC8, c.command}});
    EXPECT_EQ(PortRead(*console, 0xC8), c.status) << std::hex << int{c.command};
    EXPECT_EQ(console->memory.cartEeprom[0x400], c.writes ? 0x77 : 0x00) << int{c.command};
    EXPECT_EQ(console->memory.cartEeprom[0x401], c.writes ? 0x66 : 0x00) << int{c.command};
  }
}

TEST(CartEeprom, WithoutEepromReadsOpenBusAndCommandsOnlySetStatus) {
  auto console = test::MakeConsoleWithCode({0x90});
  ASSERT_TRUE(console->memory.cartEeprom.empty());
  Out(*console, {{0xC4, 0x12}, {0xC5, 0x34}, {0xC6, 0x10}});
  EXPECT_EQ(PortRead(*console, 0xC4), 0xFF);
  EXPECT_EQ(PortRead(*console, 0xC5), 0xFF);
  Out(*console, {{0xC8, 0x20}});
  EXPECT_EQ(PortRead(*console, 0xC8), 2);
  Out(*console, {{0xC8, 0x10}});
  EXPECT_EQ(PortRead(*console, 0xC8), 1);
  EXPECT_EQ(console->ports[0xC4], 0x12);
  EXPECT_EQ(console->ports[0xC5], 0x34);
}

TEST(InternalEeprom, WithoutCartridgeCommandsTouchNoMemory) {
  auto console = MakeConsole();
  core::PortSpaceInit(*console);
  Out(*console, {{0xBA, 0x12}, {0xBE, 0x20}});
  EXPECT_EQ(PortRead(*console, 0xBE), 2);
  Out(*console, {{0xBE, 0x10}});
  EXPECT_EQ(PortRead(*console, 0xBE), 1);
  EXPECT_EQ(PortRead(*console, 0xBA), 0x12);
}

TEST(Clock, ReadSequenceReportsLocalTimeInBcd) {
  auto console = test::MakeConsoleWithCode({0x90});
  int readings = 0;
  console->hooks.localTime = [&] {
    ++readings;
    return LocalTime{2026, 3, 17, 2, 13, 5, 9};  // Tuesday 2026-03-17 13:05:09
  };
  PortWrite(*console, 0xCA, 0x15);
  EXPECT_EQ(PortRead(*console, 0xCA), 0x95);
  const std::uint8_t expected[] = {0x26, 0x03, 0x17, 0x02, 0x93, 0x05, 0x09, 0x26, 0x03};
  for (std::uint8_t field : expected) EXPECT_EQ(PortRead(*console, 0xCB), field);
  EXPECT_EQ(readings, 9);  // a fresh reading for every field
  // The command restarts the sequence.
  PortWrite(*console, 0xCA, 0x15);
  EXPECT_EQ(PortRead(*console, 0xCB), 0x26);
}

TEST(Clock, HourFieldAndOtherCommands) {
  struct Case {
    int hour;
    std::uint8_t field;
  };
  const Case cases[] = {{0, 0x00}, {9, 0x09}, {11, 0x11}, {12, 0x92}, {23, 0xA3}};
  auto console = test::MakeConsoleWithCode({0x90});
  for (const Case& c : cases) {
    console->hooks.localTime = [&] { return LocalTime{1999, 12, 31, 5, c.hour, 59, 58}; };
    PortWrite(*console, 0xCA, 0x15);
    const std::uint8_t fields[] = {0x99, 0x12, 0x31, 0x05, c.field, 0x59, 0x58};
    for (std::uint8_t field : fields) EXPECT_EQ(PortRead(*console, 0xCB), field) << c.hour;
  }
  // Any other command: the data port reads its stored byte with bit 7 set, and writes store.
  PortWrite(*console, 0xCA, 0x14);
  PortWrite(*console, 0xCB, 0x21);
  EXPECT_EQ(PortRead(*console, 0xCB), 0xA1);
  EXPECT_EQ(PortRead(*console, 0xCA), 0x94);
}

}  // namespace
}  // namespace tarvo
