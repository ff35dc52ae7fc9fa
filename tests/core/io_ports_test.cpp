#include <gtest/gtest.h>

#include <array>

#include "core/io_ports.h"
#include "core/memory.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using core::PortRead;
using core::PortWrite;

// Power-on values of ports 0x00-0xC8 as the console documents them.
constexpr std::array<std::uint8_t, 0xC9> kDefaults = {
    0x00, 0x00, 0x9D, 0xBB, 0x00, 0x00, 0x00, 0x26, 0xFE, 0xDE, 0xF9, 0xFB, 0xDB, 0xD7, 0x7F, 0xF5,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x9E, 0x9B, 0x00, 0x00, 0x00, 0x00, 0x99, 0xFD, 0xB7, 0xDF,
    0x30, 0x57, 0x75, 0x76, 0x15, 0x73, 0x77, 0x77, 0x20, 0x75, 0x50, 0x36, 0x70, 0x67, 0x50, 0x77,
    0x57, 0x54, 0x75, 0x77, 0x75, 0x17, 0x37, 0x73, 0x50, 0x57, 0x60, 0x77, 0x70, 0x77, 0x10, 0x73,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x85, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x4F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xDB, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x42, 0x00, 0x83, 0x00,
    0x2F, 0x3F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD1,
};

TEST(PortDefaults, EveryPortTakesItsDefaultAndTheTimersEndAsDocumented) {
  auto console = test::MakeConsoleWithCode({0x90});
  auto& ports = console->ports;
  // Dirty everything the defaults must undo.
  for (int p = 0; p < 0x100; ++p) ports[p] = 0x5A;
  console->machine.vblankTimer = {0x1234, 0x4321};
  console->machine.hblankTimer = {0x1111, 0x2222};
  console->buttons.a = 1;
  core::SerialPutReceived(*console, 0x01);
  int sent = 0;
  console->hooks.serialSent = [&] { ++sent; };

  core::PortDefaults(*console);

  for (int p = 0; p <= 0xC8; ++p) {
    std::uint8_t expected = kDefaults[p];
    if (p == 0xB6) expected = 0;     // the status is cleared last
    if (p == 0xBE) expected = 0x5A;  // 0x83 is no command: the port keeps its value
    if (p == 0xC8) expected = 0x03;  // 0xD1 has bit 6 set: "other command"
    EXPECT_EQ(ports[p], expected) << "port " << std::hex << p;
  }
  for (int p = 0xC9; p < 0x100; ++p) EXPECT_EQ(ports[p], 0x5A) << "port " << std::hex << p;
  EXPECT_EQ(console->machine.hblankTimer.counter, 0);
  EXPECT_EQ(console->machine.hblankTimer.reload, 0);
  EXPECT_EQ(console->machine.vblankTimer.counter, 0xFF4F);
  EXPECT_EQ(console->machine.vblankTimer.reload, 0xFF4F);
  EXPECT_EQ(console->buttons.a, 0);
  EXPECT_EQ(sent, 1);  // port 0xB1's default goes out like any byte, then the queues empty
  EXPECT_EQ(core::SerialTakeSent(*console), -1);
  EXPECT_EQ(PortRead(*console, 0xB1), 0);
}

TEST(PortDefaults, FreshPortBlockStartsAtZeroAboveTheDefaults) {
  auto console = test::MakeConsoleWithCode({0x90});
  for (int p = 0xC9; p < 0x100; ++p) EXPECT_EQ(console->ports[p], 0) << std::hex << p;
  EXPECT_EQ(console->ports[0xBE], 0);
  console->machine.orientation = 3;
  core::PortSpaceInit(*console);
  EXPECT_EQ(console->machine.orientation, 0);
}

struct ReadCase {
  std::uint8_t port;
  std::uint8_t stored;
  std::uint8_t expected;
};

TEST(PortRead, ReadMasksOfControlPorts) {
  const ReadCase cases[] = {
      {0xA0, 0x85, 0x87},  // colour model: bit 1 forced on
      {0xA0, 0x00, 0x02}, {0xC0, 0x2F, 0x2F}, {0xC0, 0x5A, 0x2A}, {0xC0, 0xFF, 0x2F},
      {0xBE, 0xFF, 0x03}, {0xC8, 0xD6, 0x02}, {0xCA, 0x01, 0x81}, {0xCB, 0x12, 0x92},
      {0xB3, 0x00, 0x04}, {0xB3, 0xF0, 0xF4}, {0xC1, 0xAB, 0xAB}, {0xD0, 0x77, 0x77},
  };
  auto console = test::MakeConsoleWithCode({0x90});
  for (const ReadCase& c : cases) {
    console->ports[c.port] = c.stored;
    EXPECT_EQ(PortRead(*console, c.port), c.expected) << std::hex << int{c.port};
  }
  console->video.monoModel = true;
  console->ports[0xA0] = 0x87;
  EXPECT_EQ(PortRead(*console, 0xA0), 0x85);
}

TEST(PortRead, SystemControlAfterResetDependsOnModel) {
  auto colour = test::MakeConsoleWithCode({0x90});
  EXPECT_EQ(PortRead(*colour, 0xA0), 0x87);
  colour->video.monoModel = true;
  EXPECT_EQ(PortRead(*colour, 0xA0), 0x85);
}

TEST(PortWrite, PortNumbersUseTheirLowByte) {
  auto console = test::MakeConsoleWithCode({0x90});
  console->ports[0xB6] = 0xC1;
  PortWrite(*console, 0x1B6, 0x40);  // acknowledge: bits written as 1 are cleared
  EXPECT_EQ(console->ports[0xB6], 0x81);
  PortWrite(*console, 0xFFB6, 0x81);
  EXPECT_EQ(console->ports[0xB6], 0x00);
  PortWrite(*console, 0x3D0, 0x99);
  EXPECT_EQ(PortRead(*console, 0x7D0), 0x99);
  EXPECT_EQ(PortRead(*console, 0xD0), 0x99);
}

TEST(PortWrite, TimerPortsLoadReloadAndCounter) {
  auto console = test::MakeConsoleWithCode({0x90});
  auto& machine = console->machine;
  PortWrite(*console, 0xA5, 0x02);
  PortWrite(*console, 0xA4, 0x10);
  EXPECT_EQ(machine.hblankTimer.reload, 0x0210);
  EXPECT_EQ(machine.hblankTimer.counter, 0x0210);
  PortWrite(*console, 0xA6, 0x34);
  PortWrite(*console, 0xA7, 0x12);
  EXPECT_EQ(machine.vblankTimer.reload, 0x1234);
  EXPECT_EQ(machine.vblankTimer.counter, 0x1234);
  PortWrite(*console, 0xA2, 0x00);  // both stopped: counters cleared, reloads kept
  EXPECT_EQ(machine.hblankTimer.counter, 0);
  EXPECT_EQ(machine.vblankTimer.counter, 0);
  EXPECT_EQ(machine.hblankTimer.reload, 0x0210);
  EXPECT_EQ(machine.vblankTimer.reload, 0x1234);
  PortWrite(*console, 0xA2, 0x01);
  EXPECT_EQ(machine.hblankTimer.counter, 0x0210);
  EXPECT_EQ(machine.vblankTimer.counter, 0);
  PortWrite(*console, 0xA2, 0x0C);
  EXPECT_EQ(machine.hblankTimer.counter, 0);
  EXPECT_EQ(machine.vblankTimer.counter, 0x1234);
  EXPECT_EQ(console->ports[0xA2], 0x0C);
}

TEST(PortWrite, DmaCopiesThroughTheMemoryBusIntoCartridgeRam) {
  auto image = test::MakeImage({0x90}, {.size = 0x40000, .saveType = 0x02});  // 32 KB RAM
  for (int i = 0; i < 16; ++i) image[0x30000 + i] = static_cast<std::uint8_t>(0xB0 + i);
  auto console = MakeConsole();
  test::InstallImage(*console, std::move(image));
  PortWrite(*console, 0xC2, 0x03);  // bank 2 shows image bank 3
  PortWrite(*console, 0xC1, 0x00);
  const std::pair<int, int> setup[] = {{0x40, 0x00}, {0x41, 0x00}, {0x42, 0x02}, {0x43, 0x7E},
                                       {0x44, 0xF8}, {0x45, 0xFF}, {0x46, 0x10}, {0x47, 0x00}};
  for (auto [port, value] : setup) PortWrite(*console, port, static_cast<std::uint8_t>(value));
  PortWrite(*console, 0x48, 0x80);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(console->memory.internalRam[0xFFF8 + i], 0xB0 + i);
    EXPECT_EQ(console->memory.cartSram[i], 0xB8 + i);
  }
  const std::pair<int, int> after[] = {{0x40, 0x10}, {0x41, 0x00}, {0x42, 0x02},
                                       {0x43, 0x01}, {0x44, 0x08}, {0x45, 0x00},
                                       {0x46, 0x00}, {0x47, 0x00}, {0x48, 0x00}};
  for (auto [port, value] : after) EXPECT_EQ(console->ports[port], value) << std::hex << port;
}

TEST(PortWrite, DmaControlWithoutStartBitOnlyStores) {
  auto console = test::MakeConsoleWithCode({0x90});
  console->memory.internalRam[0x100] = 0x42;
  const std::pair<int, int> setup[] = {{0x40, 0x00}, {0x41, 0x01}, {0x42, 0x00},
                                       {0x44, 0x00}, {0x45, 0x02}, {0x46, 0x01}};
  for (auto [port, value] : setup) PortWrite(*console, port, static_cast<std::uint8_t>(value));
  PortWrite(*console, 0x48, 0x7F);
  EXPECT_EQ(console->ports[0x48], 0x7F);
  EXPECT_EQ(console->memory.internalRam[0x200], 0x00);
  EXPECT_EQ(console->ports[0x46], 0x01);
  PortWrite(*console, 0x48, 0xFF);  // source 0x100 -> 0x200, one byte; bit 7 cleared
  EXPECT_EQ(console->memory.internalRam[0x200], 0x42);
  EXPECT_EQ(console->ports[0x48], 0x7F);
  EXPECT_EQ(console->ports[0x40], 0x01);
  EXPECT_EQ(console->ports[0x41], 0x01);
  EXPECT_EQ(console->ports[0x44], 0x01);
}

struct KeypadCase {
  std::uint8_t select;
  std::uint8_t orientation;
  ButtonState buttons;
  std::uint8_t expected;
};

TEST(PortRead, KeypadReportsTheSelectedGroup) {
  const ButtonState none{};
  const ButtonState xUp{.xUp = 1}, xRight{.xRight = 1}, xDown{.xDown = 1}, xLeft{.xLeft = 1};
  const ButtonState yUp{.yUp = 1}, yLeft{.yLeft = 1}, yDown{.yDown = 1};
  const ButtonState start{.start = 1}, a{.a = 1}, b{.b = 1};
  const ButtonState xAndY{.xDown = 1, .yRight = 1};
  const KeypadCase cases[] = {
      {0x40, 0, start, 0x42},  {0x40, 0, a, 0x44},     {0x40, 0, b, 0x48},
      {0x40, 1, start, 0x42},  {0x40, 0, xUp, 0x40},   {0x20, 0, xUp, 0x21},
      {0x20, 0, xRight, 0x22}, {0x20, 0, xDown, 0x24}, {0x20, 0, xLeft, 0x28},
      {0x20, 1, xLeft, 0x21},  {0x20, 1, xUp, 0x22},   {0x20, 1, xRight, 0x24},
      {0x20, 3, xDown, 0x28},  {0x10, 0, yUp, 0x11},   {0x10, 0, yLeft, 0x18},
      {0x10, 1, yLeft, 0x11},  {0x10, 1, yDown, 0x18}, {0x10, 2, yDown, 0x14},
      {0x30, 0, xAndY, 0x34},  {0x70, 0, a, 0x74},     {0x00, 0, xAndY, 0x00},
      {0x8F, 0, xAndY, 0x80},  {0x20, 0, none, 0x20},  {0x1F, 0, yUp, 0x11},
  };
  auto console = test::MakeConsoleWithCode({0x90});
  for (const KeypadCase& c : cases) {
    console->buttons = c.buttons;
    console->machine.orientation = c.orientation;
    PortWrite(*console, 0xB5, c.select);
    EXPECT_EQ(PortRead(*console, 0xB5), c.expected)
        << "select " << std::hex << int{c.select} << " orientation " << int{c.orientation};
  }
}

TEST(PortWrite, LcdIconsPortTurnsTheOrientation) {
  struct Case {
    std::uint8_t before, value, after;
  };
  const Case cases[] = {{0, 0x02, 1}, {2, 0x02, 3}, {3, 0x04, 2}, {1, 0x04, 0},
                        {1, 0x06, 0}, {2, 0x01, 2}, {0, 0x00, 0}};
  auto console = test::MakeConsoleWithCode({0x90});
  for (const Case& c : cases) {
    console->machine.orientation = c.before;
    PortWrite(*console, 0x15, c.value);
    EXPECT_EQ(console->machine.orientation, c.after) << int{c.before} << " " << int{c.value};
    EXPECT_EQ(console->ports[0x15], c.value);
  }
}

TEST(Serial, SendQueueHoldsAtMost256AndNotifies) {
  auto console = test::MakeConsoleWithCode({0x90});
  int sent = 0;
  console->hooks.serialSent = [&] { ++sent; };
  for (int i = 0; i < 257; ++i) PortWrite(*console, 0xB1, static_cast<std::uint8_t>(i + 1));
  EXPECT_EQ(sent, 256);  // the 257th is stored in the port only
  EXPECT_EQ(console->ports[0xB1], 0x01);
  EXPECT_EQ(console->ports[0xB6], 0);
  PortWrite(*console, 0xB2, 0x01);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(core::SerialTakeSent(*console), (i + 1) & 0xFF);
  EXPECT_EQ(core::SerialTakeSent(*console), -1);
  EXPECT_EQ(console->ports[0xB6], 0x01);
}

TEST(Serial, TakenByteRaisesTransmitOnlyWhenEnabled) {
  auto console = test::MakeConsoleWithCode({0x90});
  PortWrite(*console, 0xB1, 0x41);
  EXPECT_EQ(core::SerialTakeSent(*console), 0x41);
  EXPECT_EQ(console->ports[0xB6], 0);
}

TEST(Serial, ReceiveQueueFeedsPortAndStatus) {
  auto console = test::MakeConsoleWithCode({0x90});
  core::SerialPutReceived(*console, 0x10);
  EXPECT_EQ(console->ports[0xB6], 0);  // receive interrupt not enabled
  PortWrite(*console, 0xB2, 0x08);
  for (int i = 1; i < 300; ++i) core::SerialPutReceived(*console, static_cast<std::uint8_t>(i));
  EXPECT_EQ(console->ports[0xB6], 0x08);
  EXPECT_EQ(PortRead(*console, 0xB3), 0x05);
  EXPECT_EQ(PortRead(*console, 0xB1), 0x10);
  for (int i = 1; i < 256; ++i) EXPECT_EQ(PortRead(*console, 0xB1), i & 0xFF);
  EXPECT_EQ(PortRead(*console, 0xB3), 0x04);
  EXPECT_EQ(PortRead(*console, 0xB1), 0x00);  // empty: 0, nothing changes
  // A byte offered to a full queue is dropped without an interrupt.
  for (int i = 0; i < 256; ++i) core::SerialPutReceived(*console, 0x33);
  PortWrite(*console, 0xB6, 0xFF);
  core::SerialPutReceived(*console, 0x44);
  EXPECT_EQ(console->ports[0xB6], 0x00);
}

TEST(PortWrite, DisplayPortsReachTheRenderer) {
  auto console = test::MakeConsoleWithCode({0x90});
  PortWrite(*console, 0x1C, 0x21);
  EXPECT_EQ(console->video.shadeTable[0], 0x01);
  EXPECT_EQ(console->video.shadeTable[1], 0x02);
  PortWrite(*console, 0x60, 0xC0);
  EXPECT_EQ(console->video.renderMode, 6);
  EXPECT_EQ(console->ports[0x60], 0xC0);
}

TEST(PortWrite, SoundPortsReachTheSoundGenerator) {
  auto console = test::MakeConsoleWithCode({0x90});
  PortWrite(*console, 0x8F, 0x12);
  EXPECT_EQ(console->ports[0x8F], 0x12);
  EXPECT_EQ(PortRead(*console, 0x8F), 0x12);
}

}  // namespace
}  // namespace tarvo
