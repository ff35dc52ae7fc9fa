// The output settings and the ring of four blocks over both device styles.
#include <gtest/gtest.h>

#include "core/io_ports.h"
#include "fake_audio_device.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using sound::DeviceStyle;

TEST(SoundOutputSettings, DefaultsAndRateRounding) {
  auto console = MakeConsole();
  EXPECT_EQ(sound::OutputDevice(*console), 0);
  EXPECT_EQ(sound::SampleRate(*console), 48000);
  EXPECT_EQ(sound::BlockLength(*console), 1920);
  EXPECT_EQ(sound::BlockBytes(*console), 3840);
  EXPECT_EQ(sound::BufferMs(*console), 20);
  EXPECT_EQ(sound::MainVolume(*console), 7);

  struct Case {
    int asked;
    int rate;
  };
  for (const Case& c :
       {Case{30000, 24000}, Case{5000, 12000}, Case{0, 12000}, Case{-24000, 12000},
        Case{96000, 48000}, Case{36000, 36000}, Case{47999, 36000}, Case{12000, 12000}}) {
    auto fresh = MakeConsole();
    sound::SetSampleRate(*fresh, c.asked);
    EXPECT_EQ(sound::SampleRate(*fresh), c.rate) << c.asked;
    EXPECT_EQ(sound::BufferMs(*fresh), 20) << c.asked;  // the block keeps its duration
  }
}

TEST(SoundOutputSettings, BlockLengthFollowsRateAndDuration) {
  auto console = MakeConsole();
  sound::SetSampleRate(*console, 24000);
  EXPECT_EQ(sound::BlockLength(*console), 960);
  EXPECT_EQ(sound::BlockBytes(*console), 1920);
  sound::SetSampleRate(*console, 12000);
  sound::SetBufferMs(*console, 10);
  EXPECT_EQ(sound::BlockLength(*console), 240);
  EXPECT_EQ(sound::BufferMs(*console), 10);
  sound::SetSampleRate(*console, 36000);
  EXPECT_EQ(sound::BlockLength(*console), 720);
  sound::SetBufferMs(*console, 320);
  EXPECT_EQ(sound::BlockLength(*console), 23040);
  EXPECT_EQ(sound::BufferMs(*console), 320);
}

TEST(SoundOutputSettings, MainVolumeIsClamped) {
  auto console = MakeConsole();
  sound::SetMainVolume(*console, 20);
  EXPECT_EQ(sound::MainVolume(*console), 15);
  sound::SetMainVolume(*console, -3);
  EXPECT_EQ(sound::MainVolume(*console), 0);
  sound::SetMainVolume(*console, 9);
  EXPECT_EQ(sound::MainVolume(*console), 9);
}

class SoundRing : public ::testing::Test {
 protected:
  // 10 ms blocks at 12,000 Hz: 120 samples, 240 values, 480 bytes.
  void Open(int device) {
    console->output.makeDevice = test::FakeDeviceMaker(&record);
    console->hooks.showError = [this](std::string_view text) { errors.emplace_back(text); };
    console->hooks.audioBlock = [this](std::span<const std::int16_t> block) {
      handed.emplace_back(block.begin(), block.end());
    };
    sound::SetSampleRate(*console, 12000);
    sound::SetBufferMs(*console, 10);
    sound::SetOutputDevice(*console, device);
    sound::OpenOutput(*console);
    core::PortWrite(*console, 0x90, 0x20);  // voice mode: each block carries its voice byte
  }

  // Fills one block with the voice byte `voice`: every value is 30 x (2 x voice - 256) x 7 / 3.
  void FillBlock(std::uint8_t voice) {
    core::PortWrite(*console, 0x89, voice);
    for (int i = 0; i < 120; ++i) sound::SoundSample(*console, 0);
  }
  static std::int16_t Level(std::uint8_t voice) {
    return static_cast<std::int16_t>(30 * (2 * voice - 256) * 7 / 3);
  }
  static std::vector<std::int16_t> BlockOf(std::int16_t value) {
    return std::vector<std::int16_t>(240, value);
  }

  std::unique_ptr<Console> console = test::MakeConsoleWithCode({0xEB, 0xFE});
  test::FakeDeviceRecord record;
  std::vector<std::string> errors;
  std::vector<std::vector<std::int16_t>> handed;
};

TEST_F(SoundRing, QueueDeviceStartsTwoSilentBlocksAheadAndWritesEachFullBlock) {
  Open(0);
  EXPECT_EQ(record.opens, 1);
  EXPECT_EQ(record.lastRate, 12000);
  EXPECT_EQ(record.lastBlockBytes, 480);
  sound::StartPlayback(*console);
  ASSERT_EQ(record.queued.size(), 2u);
  EXPECT_EQ(record.queued[0], std::make_pair(0, BlockOf(0)));
  EXPECT_EQ(record.queued[1], std::make_pair(1, BlockOf(0)));
  EXPECT_EQ(console->output.queueIndex, 2);
  EXPECT_EQ(console->output.fillBlock, 2);

  for (std::uint8_t voice : {0x81, 0x82, 0x83}) FillBlock(voice);
  ASSERT_EQ(record.queued.size(), 5u);
  // Header k carries staging block k, the one just filled.
  EXPECT_EQ(record.queued[2], std::make_pair(2, BlockOf(Level(0x81))));
  EXPECT_EQ(record.queued[3], std::make_pair(3, BlockOf(Level(0x82))));
  EXPECT_EQ(record.queued[4], std::make_pair(0, BlockOf(Level(0x83))));
  EXPECT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[2], BlockOf(Level(0x83)));

  sound::StartPlayback(*console);  // already playing: nothing
  EXPECT_EQ(record.queued.size(), 5u);
  sound::StopPlayback(*console);
  sound::StopPlayback(*console);
  EXPECT_EQ(record.resets, 1);
  sound::CloseOutput(*console);
  EXPECT_EQ(record.closes, 1);
  EXPECT_TRUE(console->output.stagingBlocks[0].empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(SoundRing, CursorDeviceWritesTwoBlocksAheadAndNeverBehindTheFillBlock) {
  Open(1);
  sound::StartPlayback(*console);
  EXPECT_EQ(record.plays, 1);
  EXPECT_EQ(record.loop, std::vector<std::int16_t>(960, 0));

  // The cursor stays in block 0: blocks 2, 3, 2, 3 are overwritten, 0 and 1 never.
  record.playCursor = 100;
  for (std::uint8_t voice : {0x81, 0x82, 0x83, 0x84}) FillBlock(voice);
  std::vector<std::uint32_t> offsets;
  for (const auto& [offset, block] : record.written) offsets.push_back(offset);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{960, 1440, 960, 1440}));
  EXPECT_EQ(record.written[3].second, BlockOf(Level(0x84)));
  EXPECT_EQ(std::vector<std::int16_t>(record.loop.begin(), record.loop.begin() + 480),
            std::vector<std::int16_t>(480, 0));

  // The cursor moves on to block 2: the next block lands two ahead, in block 0.
  record.playCursor = 2 * 480;
  FillBlock(0x85);
  EXPECT_EQ(record.written.back().first, 0u);
  EXPECT_EQ(console->output.fillBlock, 1);
  EXPECT_EQ(std::vector<std::int16_t>(record.loop.begin(), record.loop.begin() + 240),
            BlockOf(Level(0x85)));

  sound::StopPlayback(*console);
  EXPECT_EQ(record.stops, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SoundRing, CursorDeviceJumpsAheadWhenProductionLags) {
  Open(1);
  sound::StartPlayback(*console);
  // Playing block 1 already: block 3 is two ahead of it.
  record.playCursor = 480 + 4;
  FillBlock(0x81);
  EXPECT_EQ(record.written.back().first, 3u * 480);
  EXPECT_EQ(console->output.fillBlock, 0);
  // Still in block 1: block 3 is just before the fill block 0, so block 0 is written.
  FillBlock(0x82);
  EXPECT_EQ(record.written.back().first, 0u);
  EXPECT_EQ(console->output.fillBlock, 1);
}

TEST_F(SoundRing, CursorDeviceDropsABlockWhenThePositionIsUnknown) {
  Open(1);
  sound::StartPlayback(*console);
  record.cursorFails = true;
  FillBlock(0x81);
  EXPECT_TRUE(record.written.empty());
  EXPECT_EQ(console->output.fillBlock, 3);
  record.cursorFails = false;
  record.writeFails = true;  // a failing lock drops the block but still moves the fill block
  FillBlock(0x82);
  // Two ahead of block 0 is block 2, just before fill block 3: the target is 3, then + 1.
  EXPECT_EQ(console->output.fillBlock, 0);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SoundRing, CursorDeviceFailuresAreShown) {
  record.positionFails = true;
  record.playFails = true;
  record.stopFails = true;
  Open(1);
  sound::StartPlayback(*console);
  sound::StopPlayback(*console);
  EXPECT_EQ(errors, (std::vector<std::string>{"Sound play position set error", "Sound play error",
                                              "Sound stop error"}));
}

TEST_F(SoundRing, AFailedOpenLeavesTheOutputSilentButRunning) {
  record.openError = "Could not create sound buffers";
  Open(1);
  EXPECT_EQ(errors, (std::vector<std::string>{"Could not create sound buffers"}));
  EXPECT_EQ(console->output.device, nullptr);
  sound::StartPlayback(*console);
  FillBlock(0x90);
  EXPECT_EQ(handed.size(), 1u);  // filled and dropped, seen by the hook only
  EXPECT_EQ(record.closes, 0);
  sound::SetBufferMs(*console, 20);  // the blocks follow the setting though no device is open
  EXPECT_EQ(console->output.stagingBlocks[3].size(), 480u);
  FillBlock(0x90);
  FillBlock(0x90);
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].size(), 480u);
}

TEST_F(SoundRing, SettingChangesReopenOnlyWhenTheValueChanges) {
  Open(0);
  sound::SetOutputDevice(*console, 0);
  EXPECT_EQ(record.opens, 1);
  sound::SetOutputDevice(*console, 1);
  EXPECT_EQ(record.closes, 1);
  EXPECT_EQ(record.opens, 2);
  EXPECT_EQ(record.lastDevice, 1);
  EXPECT_EQ(console->output.device->Style(), DeviceStyle::kCursor);

  sound::SetSampleRate(*console, 12000);
  EXPECT_EQ(record.opens, 2);
  // A new rate reopens, and so does the block length that keeps 10 ms.
  sound::SetSampleRate(*console, 48000);
  EXPECT_EQ(record.opens, 4);
  EXPECT_EQ(record.lastRate, 48000);
  EXPECT_EQ(record.lastBlockBytes, 1920);
  sound::SetBufferMs(*console, 10);
  EXPECT_EQ(record.opens, 4);
  sound::SetMainVolume(*console, 3);
  EXPECT_EQ(record.opens, 4);

  // A reopened device is not playing until the next emulation step starts it.
  sound::StartPlayback(*console);
  sound::SetBufferMs(*console, 40);
  EXPECT_FALSE(console->output.playing);
}

TEST_F(SoundRing, PlaybackSilencesAndRestoresTheSwitchedSources) {
  Open(0);
  core::PortWrite(*console, 0x90, 0x45);  // channel 1, channel 3 sweeping
  sound::SetChannelSwitch(*console, 0, false);
  sound::StartPlayback(*console);
  EXPECT_EQ(console->sound.sourceActive, (std::array<std::int32_t, 6>{0, 0, 1, 0, 0, 0}));
  sound::StopPlayback(*console);
  EXPECT_EQ(console->sound.sourceActive, (std::array<std::int32_t, 6>{}));
  sound::SetChannelSwitch(*console, 0, true);
  EXPECT_EQ(console->sound.sourceActive[0], 1);
  sound::StopPlayback(*console);  // not playing: nothing
  EXPECT_EQ(console->sound.sourceActive[0], 1);
  sound::StartPlayback(*console);
  EXPECT_EQ(console->sound.sourceActive, (std::array<std::int32_t, 6>{1, 0, 1, 0, 0, 0}));
}

TEST_F(SoundRing, ShutdownClosesTheDevice) {
  Open(0);
  sound::StartPlayback(*console);
  sound::SoundShutdown(*console);
  EXPECT_EQ(record.resets, 1);
  EXPECT_EQ(record.closes, 1);
  EXPECT_FALSE(console->output.open);
  sound::SoundSample(*console, 0);  // a closed output takes no samples
  EXPECT_TRUE(handed.empty());
}

}  // namespace
}  // namespace tarvo
