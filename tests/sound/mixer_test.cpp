// The mix as it leaves the generator: tones, noise, voice and its DMA, Hyper Voice, volume.
#include <gtest/gtest.h>

#include "core/io_ports.h"
#include "core/memory.h"
#include "sound/noise.h"
#include "sound_rig.h"

namespace tarvo {
namespace {

using test::SoundRig;
using test::StereoPair;

void Out(SoundRig& rig, int port, std::uint8_t value) {
  core::PortWrite(*rig.console, port, value);
}

// Channel c's wave: samples 0..15 at `high`, 16..31 at `low`.
void SquareWave(SoundRig& rig, int channel, std::uint8_t high, std::uint8_t low) {
  for (int k = 0; k < 16; ++k) {
    const std::uint8_t level = k < 8 ? high : low;
    core::MemoryWrite(*rig.console, 16 * channel + k, static_cast<std::uint8_t>(level * 0x11));
  }
}

void SetFrequency(SoundRig& rig, int channel, int frequency) {
  Out(rig, 0x80 + 2 * channel, frequency & 0xFF);
  Out(rig, 0x81 + 2 * channel, static_cast<std::uint8_t>(frequency >> 8));
}

TEST(SoundMixer, SilenceIsExactlyZero) {
  for (int rate : {12000, 24000, 48000}) {
    SoundRig rig(rate, 7);
    SquareWave(rig, 0, 15, 0);
    Out(rig, 0x88, 0xFF);
    Out(rig, 0x89, 0x00);
    for (const StereoPair& pair : rig.Samples(500)) ASSERT_EQ(pair, (StereoPair{0, 0})) << rate;
  }
}

// Rising edges in one second of output give the tone's frequency in Hz.
TEST(SoundMixer, ToneFrequencyFollowsTheRegister) {
  struct Case {
    int rate;
    int frequency;
    int hertz;
  };
  const Case cases[] = {
      {48000, 1792, 375},   // 2048 - 1792 = 256
      {24000, 1952, 1000},  // 96
      {12000, 1024, 93},    // 93.75
      {48000, 2048 - 1500, 64},
  };
  for (const Case& c : cases) {
    SoundRig rig(c.rate);
    SquareWave(rig, 0, 15, 0);
    SetFrequency(rig, 0, c.frequency);
    Out(rig, 0x88, 0xF0);  // left only
    Out(rig, 0x90, 0x01);
    int edges = 0;
    int previous = 0;
    for (const StereoPair& pair : rig.Samples(c.rate)) {
      ASSERT_EQ(pair.right, 0);
      if (pair.left > 0 && previous <= 0) ++edges;
      previous = pair.left;
    }
    EXPECT_NEAR(edges, c.hertz, 1) << c.rate << " Hz, frequency " << c.frequency;
  }
}

TEST(SoundMixer, ToneLevelsAreWaveMinusEightTimesVolumeTimesGain) {
  SoundRig rig(12000);
  SquareWave(rig, 1, 12, 3);
  SetFrequency(rig, 1, 2048 - 256);  // one wave sample per output sample at 12,000 Hz
  Out(rig, 0x90, 0x02);
  Out(rig, 0x89, 0x52);
  const auto samples = rig.Samples(33);
  // (12 - 8) x 5 x 30 = 600 and x 2 = 240; (3 - 8) x 5 x 30 = -750 and x 2 = -300.
  EXPECT_EQ(samples[0], (StereoPair{600, 240}));
  EXPECT_EQ(samples[15], (StereoPair{600, 240}));
  EXPECT_EQ(samples[16], (StereoPair{-750, -300}));
  EXPECT_EQ(samples[31], (StereoPair{-750, -300}));
  EXPECT_EQ(samples[32], (StereoPair{600, 240}));
}

TEST(SoundMixer, FourSourcesAddUpAndWrapToSixteenBits) {
  SoundRig rig(48000);
  for (int c = 0; c < 4; ++c) SquareWave(rig, c, 0, 0);  // every sample -8
  for (int port : {0x88, 0x8A, 0x8B}) Out(rig, port, 0xFF);
  Out(rig, 0x90, 0x0F);  // channel 1, 2, 3, 4 in tone mode
  Out(rig, 0x89, 0xFF);  // channel 2's volume
  // 4 x -8 x 15 x 30 = -14,400 at volume 3 (the mix itself).
  EXPECT_EQ(rig.Sample(), (StereoPair{-14400, -14400}));

  sound::SetMainVolume(*rig.console, 15);
  Out(rig, 0x90, 0x2D);  // channel 2 in voice mode
  Out(rig, 0x89, 0x00);
  // Channel 2 left the tones: 30 x (3 x -8 x 15 - 256) = -18,480; at volume 15 that is
  // -92,400, whose low 16 bits are -26,864.
  EXPECT_EQ(rig.Sample(), (StereoPair{-26864, -26864}));
}

TEST(SoundMixer, MainVolumeScalesTheMix) {
  struct Case {
    int volume;
    int expected;  // voice byte 0x81: mix 30 x 2 = 60
  };
  for (const Case& c : {Case{0, 0}, Case{1, 20}, Case{2, 40}, Case{7, 140}, Case{15, 300}}) {
    SoundRig rig(48000, c.volume);
    Out(rig, 0x90, 0x20);
    Out(rig, 0x89, 0x81);
    EXPECT_EQ(rig.Sample(), (StereoPair{c.expected, c.expected})) << c.volume;
  }
  SoundRig rig(48000, 1);
  Out(rig, 0x90, 0x20);
  Out(rig, 0x89, 0x7E);  // mix 30 x -4 = -120 -> -40
  EXPECT_EQ(rig.Sample(), (StereoPair{-40, -40}));
  Out(rig, 0x89, 0x7F);  // -60 x 1 / 3 = -20
  EXPECT_EQ(rig.Sample(), (StereoPair{-20, -20}));
  sound::SetMainVolume(*rig.console, 2);  // -60 x 2 / 3 = -40
  EXPECT_EQ(rig.Sample(), (StereoPair{-40, -40}));
  sound::SetMainVolume(*rig.console, 4);  // -240 / 3 = -80
  EXPECT_EQ(rig.Sample(), (StereoPair{-80, -80}));
  sound::SetMainVolume(*rig.console, 5);  // -300 / 3 = -100
  EXPECT_EQ(rig.Sample(), (StereoPair{-100, -100}));
}

TEST(SoundMixer, MutedVoiceIsTheCentreLevel) {
  SoundRig rig(48000);
  Out(rig, 0x90, 0x20);
  Out(rig, 0x89, 0x10);
  EXPECT_EQ(rig.Sample(), (StereoPair{30 * (0x20 - 256), 30 * (0x20 - 256)}));
  sound::SetChannelSwitch(*rig.console, 4, false);
  EXPECT_EQ(rig.Sample(), (StereoPair{0, 0}));
}

TEST(SoundMixer, NoiseReadsTheTableOfItsTapMode) {
  SoundRig rig(12000);
  Out(rig, 0x86, 0x00);
  Out(rig, 0x87, 0x07);  // 1792: one table entry per sample at 12,000 Hz
  Out(rig, 0x8E, 0x00);
  Out(rig, 0x90, 0x88);
  Out(rig, 0x8B, 0x10);  // left volume 1
  const auto samples = rig.Samples(18);
  // Table 0 begins 15, fourteen zeros, 15, 0, 0: (15 - 8) x 30 = 210, (0 - 8) x 30 = -240.
  std::vector<int> left;
  for (const StereoPair& pair : samples) left.push_back(pair.left);
  std::vector<int> expected(18, -240);
  expected[0] = 210;
  expected[15] = 210;
  EXPECT_EQ(left, expected);
  EXPECT_EQ(samples[0].right, 0);
}

TEST(SoundMixer, NoiseCounterPortsAdvanceOncePerLine) {
  SoundRig rig(48000);
  // The counter table begins 0x4001, 0x6000, 0x3000, 0x1800; the first line reads entry 1.
  rig.Lines(1);
  EXPECT_EQ(rig.Port(0x92), 0x00);
  EXPECT_EQ(rig.Port(0x93), 0x60);
  rig.Lines(2);
  EXPECT_EQ(rig.Port(0x92), 0x00);
  EXPECT_EQ(rig.Port(0x93), 0x18);
}

TEST(SoundMixer, HighestFrequencyNeverResetsTheCounter) {
  SoundRig rig(12000);
  SquareWave(rig, 0, 15, 0);
  SetFrequency(rig, 0, 2047);  // i = 256 x counter: always index 0
  Out(rig, 0x88, 0x11);
  Out(rig, 0x90, 0x01);
  const std::uint64_t start = rig.console->sound.phaseCounter[0];
  for (const StereoPair& pair : rig.Samples(5000)) ASSERT_EQ(pair, (StereoPair{210, 210}));
  EXPECT_EQ(rig.console->sound.phaseCounter[0], start + 5000);
}

// A tone that never wraps to index 0 keeps counting; its index stays exact at any count.
TEST(SoundMixer, HugePhaseCountersGiveExactIndexes) {
  for (std::uint64_t counter : {std::uint64_t{1} << 40, std::uint64_t{1} << 62}) {
    SoundRig rig(12000);         // K = 256
    SetFrequency(rig, 0, 2045);  // D = 3
    Out(rig, 0x90, 0x01);
    rig.console->sound.phaseCounter[0] = counter;
    // 256 x 2^40 / 3 = 2^48 / 3 = 0x5555'5555'5555 rem 1, and 2^70 / 3 = 0x15...55 rem 1:
    // both end in 0b10101 = 21. One more step adds 256 / 3 = 85 rem 1: (21 + 85) mod 32 = 10.
    rig.Sample();
    EXPECT_EQ(rig.console->sound.lastPhaseIndex[0], 21);
    rig.Sample();
    EXPECT_EQ(rig.console->sound.lastPhaseIndex[0], 10);
    EXPECT_EQ(rig.console->sound.phaseCounter[0], counter + 2);
  }
}

TEST(SoundMixer, ACounterThatNeverResetsFoldsBackInsteadOfOverflowing) {
  SoundRig rig(12000);
  SquareWave(rig, 0, 15, 0);
  SetFrequency(rig, 0, 2047);  // always index 0
  Out(rig, 0x88, 0x11);
  Out(rig, 0x90, 0x01);
  rig.console->sound.phaseCounter[0] = (std::uint64_t{1} << 63) - 2;
  for (const StereoPair& pair : rig.Samples(4)) EXPECT_EQ(pair, (StereoPair{210, 210}));
  // 2^63 is a whole number of 32-sample periods: the count goes on from 0.
  EXPECT_EQ(rig.console->sound.phaseCounter[0], 2u);
}

// A sound DMA of `length` bytes of 0x01, 0x02, 0x03... from internal RAM 0x0200.
void StartDma(SoundRig& rig, int length, bool doubleRate) {
  for (int i = 0; i < 64; ++i)
    core::MemoryWrite(*rig.console, 0x200 + i, static_cast<std::uint8_t>(i + 1));
  Out(rig, 0x4A, 0x00);
  Out(rig, 0x4B, 0x02);
  Out(rig, 0x4C, 0x00);
  Out(rig, 0x4E, length & 0xFF);
  Out(rig, 0x4F, static_cast<std::uint8_t>(length >> 8));
  Out(rig, 0x90, 0x20);
  Out(rig, 0x52, doubleRate ? 0x81 : 0x80);
}

int DmaSource(SoundRig& rig) {
  return rig.Port(0x4C) << 16 | rig.Port(0x4B) << 8 | rig.Port(0x4A);
}
int DmaLength(SoundRig& rig) {
  return rig.Port(0x4F) << 8 | rig.Port(0x4E);
}
int VoiceByte(const StereoPair& pair) {
  return (pair.left / 30 + 256) / 2;
}

TEST(SoundDma, RunsAtTwelveOrTwentyFourThousandBytesPerSecondAtEveryRate) {
  struct Case {
    int rate;
    bool doubleRate;
    std::vector<int> bytes;  // the voice byte of each sample of the first two lines
    int moved;               // bytes transferred in 100 lines
  };
  const Case cases[] = {
      {12000, false, {1, 2}, 100},
      {12000, true, {1, 3}, 200},
      {24000, false, {1, 2, 2, 3}, 100},
      {24000, true, {1, 2, 3, 4}, 200},
      {48000, false, {1, 2, 2, 2, 2, 3, 3, 3}, 100},
      {48000, true, {1, 2, 2, 3, 3, 4, 4, 5}, 200},
      // 36,000 Hz is taken as 24,000 Hz, so the transfer keeps its 12,000 bytes a second.
      {36000, false, {1, 2, 2, 3}, 100},
  };
  for (const Case& c : cases) {
    SoundRig rig(c.rate);
    StartDma(rig, 300, c.doubleRate);
    std::vector<int> bytes;
    for (const StereoPair& pair : rig.Samples(2 * rig.SamplesPerLine())) {
      bytes.push_back(VoiceByte(pair));
    }
    EXPECT_EQ(bytes, c.bytes) << c.rate << (c.doubleRate ? " step 2" : " step 1");
    rig.Lines(100 - 2);
    EXPECT_EQ(DmaSource(rig), 0x200 + c.moved) << c.rate;
    EXPECT_EQ(DmaLength(rig), 300 - c.moved) << c.rate;
  }
}

TEST(SoundDma, AtFortyEightThousandTheSourceMovesOnTheFirstSampleOfALine) {
  SoundRig rig(48000);
  StartDma(rig, 40, false);
  sound::SoundSample(*rig.console, 0);
  EXPECT_EQ(DmaSource(rig), 0x201);
  EXPECT_EQ(DmaLength(rig), 39);
  for (int sub : {1, 2, 3}) sound::SoundSample(*rig.console, sub);
  EXPECT_EQ(DmaSource(rig), 0x201);
  EXPECT_EQ(DmaLength(rig), 39);
}

TEST(SoundDma, EndsWhenTheLengthRunsOut) {
  SoundRig rig(12000);
  StartDma(rig, 1, true);  // length 1, step 2: one byte
  EXPECT_EQ(VoiceByte(rig.Sample()), 1);
  EXPECT_EQ(DmaLength(rig), 0);
  EXPECT_EQ(rig.Port(0x52), 0x01);
  EXPECT_EQ(DmaSource(rig), 0x202);
  Out(rig, 0x89, 0x44);  // the DMA no longer writes the voice byte
  EXPECT_EQ(VoiceByte(rig.Sample()), 0x44);
  EXPECT_EQ(DmaSource(rig), 0x202);
}

TEST(SoundDma, HyperVoicePlaysTheBlockAsSignedBytesWithoutMovingIt) {
  SoundRig rig(24000);
  const std::uint8_t block[] = {0x10, 0xF0, 0x80};
  for (int i = 0; i < 3; ++i) core::MemoryWrite(*rig.console, 0x300 + i, block[i]);
  Out(rig, 0x4A, 0x00);
  Out(rig, 0x4B, 0x03);
  Out(rig, 0x4E, 3);
  Out(rig, 0x52, 0x98);
  // 0x10 -> 0x90 -> 2 x 0x90 - 256 = 32; 0xF0 -> 0x70 -> -32; 0x80 -> 0x00 -> -256.
  std::vector<int> left;
  for (const StereoPair& pair : rig.Samples(8)) {
    EXPECT_EQ(pair.left, pair.right);
    left.push_back(pair.left / 30);
  }
  // The offset moves on the first sample of each line and wraps at the block's length.
  EXPECT_EQ(left, (std::vector<int>{32, -32, -32, -256, -256, 32, 32, -32}));
  EXPECT_EQ(DmaSource(rig), 0x300);
  EXPECT_EQ(DmaLength(rig), 3);

  sound::SetChannelSwitch(*rig.console, 7, false);
  EXPECT_EQ(rig.Sample(), (StereoPair{0, 0}));
  EXPECT_EQ(rig.console->sound.hyperVoiceOffset, 0);
}

}  // namespace
}  // namespace tarvo
