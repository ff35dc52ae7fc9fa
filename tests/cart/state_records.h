/*
 * Copies the saved parts of a console into a snapshot and compares two snapshots with gtest. The
 * members are held by value, so a snapshot taken before running on or loading keeps the earlier
 * values to compare against. Comparing two consoles goes through a snapshot of each. The checks
 * are EXPECTs, so one call reports every differing field instead of stopping at the first.
 */
#pragma once
// What a save state holds, copied out of a console, so a test can compare a machine after a
// load with the machine at the save (or with itself before a refused load).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/console.h"
#include "cpu/cpu.h"

namespace tarvo::test {

struct StateRecords {
  // Register numbers start at 1 and array slots at 0, so register 5 is found in registers[4].
  std::array<std::uint32_t, 18> registers;  // GetCpuRegister 1..18
  core::Memories memory;
  core::IoPorts ports;
  video::VideoState video;
  sound::SoundState sound;
  // The one value taken from the console's machine part; its other fields are not compared.
  int lineCounter;

  explicit StateRecords(const Console& c)
      : memory(c.memory),
        ports(c.ports),
        video(c.video),
        sound(c.sound),
        lineCounter(c.machine.lineCounter) {
    for (int index = 1; index <= 18; ++index) {
      registers[index - 1] = cpu::GetCpuRegister(c, index);
    }
  }
};

// Sound fields are compared one by one because SoundState also holds phaseCounter, which a load
// leaves running and which may therefore differ.
inline void ExpectSameRecords(const StateRecords& expected, const StateRecords& actual) {
  EXPECT_EQ(actual.registers, expected.registers);
  EXPECT_EQ(actual.memory.internalRam, expected.memory.internalRam);
  EXPECT_EQ(actual.memory.cartSram, expected.memory.cartSram);
  EXPECT_EQ(actual.memory.cartEeprom, expected.memory.cartEeprom);
  EXPECT_EQ(actual.ports, expected.ports);
  EXPECT_EQ(actual.video.shadeTable, expected.video.shadeTable);
  EXPECT_EQ(actual.video.monoPalette, expected.video.monoPalette);
  EXPECT_EQ(actual.video.colorPalette, expected.video.colorPalette);
  EXPECT_EQ(actual.video.renderMode, expected.video.renderMode);
  EXPECT_EQ(actual.lineCounter, expected.lineCounter);
  const sound::SoundState &a = actual.sound, &b = expected.sound;
  EXPECT_EQ(a.sweepOn, b.sweepOn);
  EXPECT_EQ(a.waveBase, b.waveBase);
  EXPECT_EQ(a.sweepTime, b.sweepTime);
  EXPECT_EQ(a.sweepAmount, b.sweepAmount);
  EXPECT_EQ(a.sweepFrequency, b.sweepFrequency);
  EXPECT_EQ(a.sweepCounter, b.sweepCounter);
  EXPECT_EQ(a.noiseTapMode, b.noiseTapMode);
  EXPECT_EQ(a.sourceOn, b.sourceOn);
  EXPECT_EQ(a.sourceActive, b.sourceActive);
  EXPECT_EQ(a.volumeLeft, b.volumeLeft);
  EXPECT_EQ(a.volumeRight, b.volumeRight);
  EXPECT_EQ(a.frequency, b.frequency);
  EXPECT_EQ(a.waveSamples, b.waveSamples);
}

inline void ExpectSameRecords(const Console& expected, const Console& actual) {
  ExpectSameRecords(StateRecords(expected), StateRecords(actual));
}

}  // namespace tarvo::test
