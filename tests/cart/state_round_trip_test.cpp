// Save, run on, load: the machine returns to the saved registers, memories, ports and sound
// registers, while the sound phase goes on from where it was at the load.
#include <gtest/gtest.h>

#include <array>

#include "cart/cart_files.h"
#include "cart/cartridge.h"
#include "cart/save_state.h"
#include "cart/state_records.h"
#include "core/console.h"
#include "core/machine.h"
#include "cpu/cpu.h"
#include "sound/output.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

// Counts in internal RAM, cartridge RAM, BX and CX, and writes channel 1's frequency and
// channel 2's volume from them, forever.
constexpr std::uint8_t kProgram[] = {
    0xB8, 0x00, 0x00,              // mov ax, 0
    0x8E, 0xD8,                    // mov ds, ax
    0xB8, 0x00, 0x10,              // mov ax, 0x1000 (cartridge RAM)
    0x8E, 0xC0,                    // mov es, ax
    0xB0, 0x0F,                    // mov al, 0x0F
    0xE6, 0x90,                    // out 0x90, al: channels 1-4 on
    0xB0, 0xFF,                    // mov al, 0xFF
    0xE6, 0x88,                    // out 0x88, al: channel 1 volume
    0xFF, 0x06, 0x00, 0x01,        // loop: inc word [0x0100]
    0x26, 0xFE, 0x06, 0x10, 0x00,  // inc byte es:[0x0010]
    0x43,                          // inc bx
    0x83, 0xC1, 0x03,              // add cx, 3
    0x88, 0xD8,                    // mov al, bl
    0xE6, 0x80,                    // out 0x80, al: channel 1 frequency
    0x88, 0xC8,                    // mov al, cl
    0xE6, 0x89,                    // out 0x89, al: channel 2 volume
    0xEB, 0xE9,                    // jmp loop
};

void RunLines(Console& c, int lines) {
  for (int i = 0; i < lines; ++i) core::ScanlineStep(c, true);
}

std::unique_ptr<Console> RunningConsole() {
  auto console = MakeConsole();
  EXPECT_TRUE(
      cart::LoadCartridgeFromBytes(*console, test::MakeImage(kProgram, {.saveType = 0x01})));
  core::MachineReset(*console);
  sound::StartPlayback(*console);
  return console;
}

TEST(StateRoundTrip, LoadRestoresTheSavedMachineAndKeepsTheSoundPhase) {
  test::TempFolder folder;
  auto c = RunningConsole();
  RunLines(*c, 300);
  const std::string path = folder / "Game.001";
  ASSERT_TRUE(cart::SaveState(*c, path));
  const test::StateRecords saved(*c);
  ASSERT_NE(saved.memory.internalRam[0x100], 0);
  ASSERT_NE(saved.memory.cartSram[0x10], 0);

  RunLines(*c, 777);
  ASSERT_NE(test::StateRecords(*c).registers, saved.registers);
  ASSERT_NE(c->memory.internalRam, saved.memory.internalRam);
  ASSERT_NE(c->sound.frequency, saved.sound.frequency);
  const auto phaseAtLoad = c->sound.phaseCounter;
  ASSERT_NE(phaseAtLoad, saved.sound.phaseCounter);

  ASSERT_TRUE(cart::LoadState(*c, path));
  test::ExpectSameRecords(saved, test::StateRecords(*c));
  EXPECT_EQ(c->sound.phaseCounter, phaseAtLoad);

  // The program counts on from the saved values.
  const std::uint32_t savedBx = saved.registers[4];
  RunLines(*c, 10);
  EXPECT_GT(cpu::GetCpuRegister(*c, 5), savedBx);
  EXPECT_LT(cpu::GetCpuRegister(*c, 5), savedBx + 0x400);
}

TEST(StateRoundTrip, FlagWordWithEveryFlagSetLoadsBack) {
  test::TempFolder folder;
  auto c = RunningConsole();
  const std::string path = folder / "flags.001";
  ASSERT_TRUE(cart::SaveState(*c, path));
  auto f = test::ReadFile(path);
  f[54] = 0xD5;  // the flag word: the 14th CPU value
  f[55] = 0x0F;
  test::WriteFile(path, f);
  ASSERT_TRUE(cart::LoadState(*c, path));
  EXPECT_EQ(cpu::GetCpuRegister(*c, 10), 0x0FD5u);
  ASSERT_TRUE(cart::SaveState(*c, path));
  const auto again = test::ReadFile(path);
  EXPECT_EQ(again[54], 0xD5);
  EXPECT_EQ(again[55], 0x0F);
  EXPECT_EQ(again[56], 0x00);
}

TEST(StateRoundTrip, CpuValuesAreWrittenInStateOrder) {
  test::TempFolder folder;
  auto c = RunningConsole();
  // IP, AX, BX, CX, DX, CS, DS, ES, SS, SI, DI, BP, SP in the file; set by register index.
  const int order[] = {1, 2, 5, 3, 4, 12, 14, 11, 13, 8, 9, 7, 6};
  for (int i = 0; i < 13; ++i) cpu::SetCpuRegister(*c, order[i], 0x1100u + i);
  const std::string path = folder / "regs.001";
  ASSERT_TRUE(cart::SaveState(*c, path));
  const auto f = test::ReadFile(path);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(f[2 + 4 * i] | f[3 + 4 * i] << 8 | f[4 + 4 * i] << 16 | f[5 + 4 * i] << 24,
              0x1100 + i)
        << "value " << i;
  }
  // A file cut inside the third value restores the first two and the low byte of the third.
  auto cut = f;
  for (int i = 0; i < 13; ++i) cut[2 + 4 * i] = static_cast<std::uint8_t>(0x40 + i);
  cut.resize(2 + 4 * 2 + 1);
  test::WriteFile(path, cut);
  ASSERT_TRUE(cart::LoadState(*c, path));
  EXPECT_EQ(cpu::GetCpuRegister(*c, 1), 0x1140u);  // IP
  EXPECT_EQ(cpu::GetCpuRegister(*c, 2), 0x1141u);  // AX
  EXPECT_EQ(cpu::GetCpuRegister(*c, 5), 0x1142u);  // BX: low byte only
  EXPECT_EQ(cpu::GetCpuRegister(*c, 3), 0x1103u);  // CX: untouched
}

TEST(StateRoundTrip, DamagedStateRunsWithoutFault) {
  test::TempFolder folder;
  auto c = RunningConsole();
  std::vector<std::uint8_t> f(67304 + 0x2000, 0xFF);
  f[0] = c->cart.footer.checksum & 0xFF;
  f[1] = c->cart.footer.checksum >> 8;
  test::WriteFile(folder / "bad.001", f);
  ASSERT_TRUE(cart::LoadState(*c, folder / "bad.001"));
  EXPECT_EQ(cpu::GetCpuRegister(*c, 1), 0xFFFFu);
  RunLines(*c, 2 * 159);
}

}  // namespace
}  // namespace tarvo
