// The sound registers as the program reaches them: ports through the port space, wave tables
// through the memory bus.
#include <gtest/gtest.h>

#include "core/io_ports.h"
#include "core/memory.h"
#include "sound/sound.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

class SoundRegisters : public ::testing::Test {
 protected:
  void Out(int port, std::uint8_t value) { core::PortWrite(*console, port, value); }
  std::uint8_t In(int port) { return core::PortRead(*console, port); }
  const sound::SoundState& Sound() const { return console->sound; }

  std::unique_ptr<Console> console = test::MakeConsoleWithCode({0xEB, 0xFE});
};

TEST_F(SoundRegisters, WaveTableBytesDecodeIntoTwoSamplesOnlyInsideTheArea) {
  Out(0x8F, 0x01);  // wave tables at 0x0040
  core::MemoryWrite(*console, 0x0043, 0x5A);
  EXPECT_EQ(Sound().waveSamples[0][6], 0xA);
  EXPECT_EQ(Sound().waveSamples[0][7], 0x5);
  core::MemoryWrite(*console, 0x007F, 0x21);  // channel 4's last byte
  EXPECT_EQ(Sound().waveSamples[3][30], 0x1);
  EXPECT_EQ(Sound().waveSamples[3][31], 0x2);

  const auto before = Sound().waveSamples;
  core::MemoryWrite(*console, 0x0080, 0xFF);
  core::MemoryWrite(*console, 0x003F, 0xFF);
  EXPECT_EQ(Sound().waveSamples, before);
  EXPECT_EQ(console->memory.internalRam[0x0080], 0xFF);
}

TEST_F(SoundRegisters, WaveBasePortReloadsAllSamplesEvenWhenUnchanged) {
  Out(0x8F, 0x02);  // 0x0080
  // Bytes written behind the generator's back (as a reset or state load leaves RAM).
  for (int i = 0; i < 64; ++i) console->memory.internalRam[0x80 + i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Sound().waveSamples[1][3], 0);
  Out(0x8F, 0x02);
  EXPECT_EQ(Sound().waveBase, 0x80);
  // Byte 16c + k holds samples 2k (low nibble) and 2k + 1 (high nibble) of channel c.
  EXPECT_EQ(Sound().waveSamples[0][0], 0x0);
  EXPECT_EQ(Sound().waveSamples[1][2], 0x1);  // byte 17 = 0x11
  EXPECT_EQ(Sound().waveSamples[1][3], 0x1);
  EXPECT_EQ(Sound().waveSamples[3][30], 0xF);  // byte 63 = 0x3F
  EXPECT_EQ(Sound().waveSamples[3][31], 0x3);
}

TEST_F(SoundRegisters, FrequencyPortsCombineElevenBits) {
  Out(0x80, 0x34);
  Out(0x81, 0xFA);  // only bits 0-2 count
  Out(0x82, 0xFF);
  Out(0x83, 0x07);
  Out(0x86, 0x01);
  Out(0x87, 0x01);
  EXPECT_EQ(Sound().frequency[0], 0x234);
  EXPECT_EQ(Sound().frequency[1], 0x7FF);
  EXPECT_EQ(Sound().frequency[3], 0x101);
  EXPECT_EQ(Sound().frequency[5], 0x101);  // the noise shares channel 4's frequency
  EXPECT_EQ(In(0x81), 0xFA);
}

TEST_F(SoundRegisters, ChannelThreeFrequencyResetsTheSweepOnlyWhenItChanges) {
  Out(0x84, 100);
  EXPECT_EQ(Sound().sweepFrequency, 100);
  Out(0x8C, 0x01);
  Out(0x8D, 0x00);
  Out(0x90, 0x44);  // channel 3 in sweep mode
  for (int line = 0; line < 2; ++line) sound::SoundSample(*console, 0);
  EXPECT_EQ(Sound().sweepFrequency, 101);
  Out(0x84, 100);  // same value: the sweep goes on
  EXPECT_EQ(Sound().sweepFrequency, 101);
  Out(0x85, 0x01);  // 356
  EXPECT_EQ(Sound().sweepFrequency, 356);
}

TEST_F(SoundRegisters, SweepStepsEverySweepTimePlusOneLines) {
  Out(0x84, 0x00);
  Out(0x85, 0x01);  // 256
  Out(0x8C, 0xFE);  // -2
  Out(0x8D, 0x00);  // (0 + 1) x 32 lines
  Out(0x90, 0x44);
  EXPECT_EQ(Sound().sweepAmount, -2);
  EXPECT_EQ(Sound().sweepTime, 32);
  std::vector<int> stepLines;
  int last = Sound().sweepFrequency;
  for (int line = 0; line < 100; ++line) {
    sound::SoundSample(*console, 0);
    sound::SoundSample(*console, 1);  // later samples of a line do not step
    if (Sound().sweepFrequency != last) stepLines.push_back(line);
    last = Sound().sweepFrequency;
  }
  EXPECT_EQ(stepLines, (std::vector<int>{1, 34, 67}));
  EXPECT_EQ(Sound().sweepFrequency, 250);
}

TEST_F(SoundRegisters, VolumePortsSplitIntoNibblesPerMode) {
  Out(0x88, 0x9C);
  EXPECT_EQ(Sound().volumeLeft[0], 9);
  EXPECT_EQ(Sound().volumeRight[0], 12);
  Out(0x8A, 0x31);
  EXPECT_EQ(Sound().volumeLeft[2], 3);
  EXPECT_EQ(Sound().volumeRight[2], 1);

  // Port 0x89 sets channel 2's volume only while channel 2 plays tones.
  Out(0x89, 0x45);
  EXPECT_EQ(Sound().volumeLeft[1], 0);
  Out(0x90, 0x02);
  Out(0x89, 0x45);
  EXPECT_EQ(Sound().volumeLeft[1], 4);
  EXPECT_EQ(Sound().volumeRight[1], 5);
  Out(0x90, 0x22);  // voice mode: the byte is the voice sample
  Out(0x89, 0x77);
  EXPECT_EQ(Sound().volumeLeft[1], 4);
  EXPECT_EQ(In(0x89), 0x77);

  // Port 0x8B goes to the noise while it is on, else to channel 4's tone.
  Out(0x90, 0x88);
  Out(0x8B, 0xA1);
  EXPECT_EQ(Sound().volumeLeft[5], 0xA);
  EXPECT_EQ(Sound().volumeLeft[3], 0);
  Out(0x90, 0x08);
  Out(0x8B, 0x23);
  EXPECT_EQ(Sound().volumeLeft[3], 2);
  EXPECT_EQ(Sound().volumeRight[3], 3);
  EXPECT_EQ(Sound().volumeLeft[5], 0xA);
}

TEST_F(SoundRegisters, VoiceModeStartsFromTheCentreOnlyWhenTurnedOn) {
  Out(0x89, 0x12);
  Out(0x90, 0x20);
  EXPECT_EQ(In(0x89), 0x80);
  Out(0x89, 0x34);
  Out(0x90, 0x21);  // still voice mode
  EXPECT_EQ(In(0x89), 0x34);
  Out(0x90, 0x00);
  Out(0x90, 0x20);
  EXPECT_EQ(In(0x89), 0x80);
}

TEST_F(SoundRegisters, ChannelControlSwitchesEverySource) {
  struct Case {
    std::uint8_t value;
    std::array<int, 6> on;
    int sweep;
  };
  const Case cases[] = {
      {0x00, {0, 0, 0, 0, 0, 0}, 0}, {0x01, {1, 0, 0, 0, 0, 0}, 0}, {0x02, {0, 1, 0, 0, 0, 0}, 0},
      {0x22, {0, 0, 0, 0, 1, 0}, 0}, {0x20, {0, 0, 0, 0, 1, 0}, 0}, {0x04, {0, 0, 1, 0, 0, 0}, 0},
      {0x44, {0, 0, 1, 0, 0, 0}, 1}, {0x40, {0, 0, 0, 0, 0, 0}, 0}, {0x08, {0, 0, 0, 1, 0, 0}, 0},
      {0x88, {0, 0, 0, 0, 0, 1}, 0}, {0x80, {0, 0, 0, 0, 0, 0}, 0}, {0xEF, {1, 0, 1, 0, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    Out(0x90, c.value);
    for (int s = 0; s < 6; ++s) {
      EXPECT_EQ(Sound().sourceOn[s], c.on[s]) << "value " << int(c.value) << " source " << s;
      EXPECT_EQ(Sound().sourceActive[s], c.on[s]) << "value " << int(c.value) << " source " << s;
    }
    EXPECT_EQ(Sound().sweepOn, c.sweep) << "value " << int(c.value);
  }
}

TEST_F(SoundRegisters, UserSwitchesGateTheSources) {
  sound::SetChannelSwitch(*console, 0, false);
  Out(0x90, 0x01);
  EXPECT_EQ(Sound().sourceOn[0], 1);
  EXPECT_EQ(Sound().sourceActive[0], 0);
  sound::SetChannelSwitch(*console, 0, true);
  EXPECT_EQ(Sound().sourceActive[0], 1);
  EXPECT_EQ(sound::ChannelSwitch(*console, 0), 1);

  // In sweep mode channel 3 follows the sweep switch, not its own.
  sound::SetChannelSwitch(*console, 2, false);
  Out(0x90, 0x44);
  EXPECT_EQ(Sound().sourceActive[2], 1);
  sound::SetChannelSwitch(*console, 6, false);
  EXPECT_EQ(Sound().sourceActive[2], 0);
  Out(0x90, 0x44);
  EXPECT_EQ(Sound().sourceActive[2], 0);
  sound::SetChannelSwitch(*console, 6, true);
  EXPECT_EQ(Sound().sourceActive[2], 1);

  // Outside sweep mode the sweep switch leaves channel 3 alone.
  sound::SetChannelSwitch(*console, 2, true);
  Out(0x90, 0x04);
  sound::SetChannelSwitch(*console, 6, false);
  EXPECT_EQ(Sound().sourceActive[2], 1);

  // Hyper Voice's switch is only read by the mixer.
  sound::SetChannelSwitch(*console, 7, false);
  EXPECT_EQ(sound::ChannelSwitch(*console, 7), 0);
  EXPECT_EQ(Sound().sourceActive, (std::array<std::int32_t, 6>{0, 0, 1, 0, 0, 0}));
}

TEST_F(SoundRegisters, OtherPortsAreStoredAndReadBack) {
  Out(0x91, 0x05);
  EXPECT_EQ(In(0x91), 0x85);
  Out(0x8E, 0xFD);
  EXPECT_EQ(Sound().noiseTapMode, 5);
  EXPECT_EQ(In(0x8E), 0xFD);
  for (int port : {0x4A, 0x4B, 0x4C, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x92, 0x93, 0x94}) {
    Out(port, static_cast<std::uint8_t>(port ^ 0x5A));
    EXPECT_EQ(console->ports[port], port ^ 0x5A) << port;
  }
  for (int port : {0x4E, 0x4F, 0x50, 0x51, 0x92, 0x93, 0x94}) {
    EXPECT_EQ(In(port), port ^ 0x5A) << port;
  }
}

TEST_F(SoundRegisters, ResetClearsTheRegistersButKeepsCountersAndSwitches) {
  core::MemoryWrite(*console, 0x0100, 0x77);
  Out(0x84, 0x10);
  Out(0x88, 0xFF);
  Out(0x8C, 0x05);
  Out(0x8D, 0x03);
  Out(0x8E, 0x03);
  Out(0x8F, 0x04);
  Out(0x90, 0xFF);
  sound::SetChannelSwitch(*console, 5, false);
  for (int i = 0; i < 10; ++i) sound::SoundSample(*console, 0);
  ASSERT_EQ(Sound().waveSamples[0][0], 7);
  const auto counters = Sound().phaseCounter;
  const int noiseLine = Sound().noiseLineCounter;

  sound::SoundReset(*console);
  const sound::SoundState& s = Sound();
  EXPECT_EQ(s.sourceOn, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(s.sourceActive, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(s.volumeLeft, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(s.frequency, (std::array<std::int32_t, 6>{}));
  EXPECT_EQ(s.waveSamples[0][0], 0);
  EXPECT_EQ(s.sweepOn + s.waveBase + s.sweepTime + s.sweepAmount + s.sweepFrequency +
                s.sweepCounter + s.noiseTapMode,
            0);
  EXPECT_EQ(s.phaseCounter, counters);
  EXPECT_EQ(s.noiseLineCounter, noiseLine);
  EXPECT_EQ(sound::ChannelSwitch(*console, 5), 0);
}

}  // namespace
}  // namespace tarvo
