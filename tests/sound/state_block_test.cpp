#include <gtest/gtest.h>

#include <array>

#include "core/io_ports.h"
#include "core/memory.h"
#include "sound/sound_state_block.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

std::int32_t Field(const std::array<std::uint8_t, 276>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   std::uint32_t{b[at + 3]} << 24);
}

TEST(SoundStateBlock, FieldsAreLaidOutInFileOrder) {
  auto console = test::MakeConsoleWithCode({0xEB, 0xFE});
  auto out = [&](int port, std::uint8_t value) { core::PortWrite(*console, port, value); };
  core::MemoryWrite(*console, 0x0111, 0x4C);  // wave byte 17: channel 1 samples 2 and 3
  out(0x8F, 0x04);                            // waveBase 0x100
  out(0x84, 0x21);
  out(0x85, 0x03);  // frequency[2] and sweepFrequency 0x321
  out(0x8C, 0xF0);  // sweepAmount -16
  out(0x8D, 0x02);  // sweepTime 96
  out(0x8E, 0x06);
  out(0x90, 0xCD);  // channel 1, channel 3 sweeping, noise
  out(0x8B, 0x9A);  // noise volumes
  out(0x86, 0x55);

  std::array<std::uint8_t, 276> b{};
  sound::StoreSoundStateBlock(console->sound, b);
  EXPECT_EQ(Field(b, 0), 1);      // sweepOn
  EXPECT_EQ(Field(b, 4), 0x100);  // waveBase
  EXPECT_EQ(Field(b, 8), 96);     // sweepTime
  EXPECT_EQ(Field(b, 12), -16);   // sweepAmount
  EXPECT_EQ(Field(b, 16), 0x321);
  EXPECT_EQ(Field(b, 20), 0);  // sweepCounter
  EXPECT_EQ(Field(b, 24), 6);  // noiseTapMode
  const std::size_t sourceOn = 28, sourceActive = 52, volumeLeft = 76, volumeRight = 100,
                    frequency = 124, wave = 148;
  EXPECT_EQ(Field(b, sourceOn + 4 * 0), 1);
  EXPECT_EQ(Field(b, sourceOn + 4 * 2), 1);
  EXPECT_EQ(Field(b, sourceOn + 4 * 5), 1);
  EXPECT_EQ(Field(b, sourceActive + 4 * 5), 1);
  EXPECT_EQ(Field(b, volumeLeft + 4 * 5), 9);
  EXPECT_EQ(Field(b, volumeRight + 4 * 5), 10);
  EXPECT_EQ(Field(b, frequency + 4 * 2), 0x321);
  EXPECT_EQ(Field(b, frequency + 4 * 3), 0x55);
  EXPECT_EQ(Field(b, frequency + 4 * 5), 0x55);
  EXPECT_EQ(b[wave + 32 + 2], 0xC);
  EXPECT_EQ(b[wave + 32 + 3], 0x4);
}

TEST(SoundStateBlock, LoadRestoresTheSavedFieldsOnly) {
  auto from = test::MakeConsoleWithCode({0xEB, 0xFE});
  core::PortWrite(*from, 0x88, 0x37);
  core::PortWrite(*from, 0x90, 0x01);
  core::MemoryWrite(*from, 0x0000, 0xA5);
  std::array<std::uint8_t, 276> b{};
  sound::StoreSoundStateBlock(from->sound, b);

  auto to = test::MakeConsoleWithCode({0xEB, 0xFE});
  to->sound.phaseCounter[0] = 77;
  to->sound.noiseLineCounter = 5;
  sound::LoadSoundStateBlock(to->sound, b);
  EXPECT_EQ(to->sound.volumeLeft[0], 3);
  EXPECT_EQ(to->sound.volumeRight[0], 7);
  EXPECT_EQ(to->sound.sourceOn[0], 1);
  EXPECT_EQ(to->sound.waveSamples[0][0], 5);
  EXPECT_EQ(to->sound.waveSamples[0][1], 0xA);
  EXPECT_EQ(to->sound.phaseCounter[0], 77u);
  EXPECT_EQ(to->sound.noiseLineCounter, 5);
  std::array<std::uint8_t, 276> again{};
  sound::StoreSoundStateBlock(to->sound, again);
  EXPECT_EQ(again, b);
}

TEST(SoundStateBlock, ATruncatedBlockReplacesOnlyTheBytesItHolds) {
  sound::SoundState sound;
  sound.sweepOn = 1;
  sound.waveBase = 0x40;
  sound.sweepTime = 0x1234;
  const std::uint8_t bytes[] = {0, 0, 0, 0, 0x80, 0, 0, 0, 0x20};
  sound::LoadSoundStateBlock(sound, bytes);
  EXPECT_EQ(sound.sweepOn, 0);
  EXPECT_EQ(sound.waveBase, 0x80);
  EXPECT_EQ(sound.sweepTime, 0x1220);  // low byte replaced
}

TEST(SoundStateBlock, DamagedValuesAreBroughtIntoRange) {
  std::array<std::uint8_t, 276> b;
  b.fill(0xFF);
  sound::SoundState sound;
  sound::LoadSoundStateBlock(sound, b);
  EXPECT_EQ(sound.noiseTapMode, 7);
  EXPECT_EQ(sound.frequency[0], 0x7FF);
  EXPECT_EQ(sound.sweepFrequency, 0x7FF);
  EXPECT_EQ(sound.volumeLeft[5], 15);
  EXPECT_EQ(sound.waveSamples[3][31], 15);
  EXPECT_EQ(sound.waveBase, 0x3FC0);
  EXPECT_EQ(sound.sweepAmount, -1);
  EXPECT_EQ(sound.sweepTime, 0);
  EXPECT_EQ(sound.sweepCounter, -1);
  EXPECT_EQ(sound.sourceOn[0], -1);  // flags are kept as they are: only 1 switches a source on
}

}  // namespace
}  // namespace tarvo
