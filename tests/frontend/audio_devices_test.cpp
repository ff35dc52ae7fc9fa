// The two SDL sound devices behind the console's block ring, on SDL's dummy and disk drivers (no
// sound card is needed). The tests hold the SDL device lock wherever SDL's own audio thread would
// otherwise race them, and drive the cursor-style device's callback themselves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "core/io_ports.h"
#include "shell/audio/audio_cursor_device.h"
#include "shell/audio/audio_output.h"
#include "shell/audio/audio_queue_device.h"
#include "shell/session/session.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "support/test_console.h"

namespace tarvo::shell {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty()) {
      ::unsetenv(name_.c_str());
    } else {
      ::setenv(name_.c_str(), old_.c_str(), 1);
    }
  }

 private:
  std::string name_;
  std::string old_;
};

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<Session>(test::MakeConsoleWithCode({0xEB, 0xFE}));
  }
  void TearDown() override {
    ShutdownSoundOutput(*session);
    session.reset();
  }

  Console& console() { return session->machine(); }
  // The program's own start-up with these settings.
  void Install(int device, int rate, int ms) {
    sound::SetOutputDevice(console(), device);
    sound::SetSampleRate(console(), rate);
    sound::SetBufferMs(console(), ms);
    sound::SoundInit(console());
    InstallSoundOutput(*session);
  }
  // The same devices without drift correction, so what they play can be foretold.
  void InstallExact(int device, int rate, int ms) {
    Install(device, rate, ms);
    console().output.makeDevice = [](int d) -> std::unique_ptr<sound::AudioDevice> {
      if (d == 1) return std::make_unique<CursorDevice>(false);
      return std::make_unique<QueueDevice>(false);
    };
    sound::OpenOutput(console());
  }
  SDL_AudioDeviceID Id() {
    sound::AudioDevice* device = console().output.device.get();
    if (auto* queue = dynamic_cast<QueueDevice*>(device)) return queue->id();
    if (auto* cursor = dynamic_cast<CursorDevice*>(device)) return cursor->id();
    return 0;
  }
  CursorDevice& Cursor() { return dynamic_cast<CursorDevice&>(*console().output.device); }

  // Voice mode: every value of a block filled at voice byte v is 30 x (2v - 256) x 7 / 3.
  void VoiceMode() { core::PortWrite(console(), 0x90, 0x20); }
  void FillBlock(std::uint8_t voice) {
    core::PortWrite(console(), 0x89, voice);
    for (int i = 0; i < sound::BlockLength(console()) / 2; ++i) sound::SoundSample(console(), 0);
  }
  static std::int16_t Level(std::uint8_t voice) {
    return static_cast<std::int16_t>(30 * (2 * voice - 256) * 7 / 3);
  }

  std::unique_ptr<Session> session;
};

TEST_F(SdlAudio, EachDeviceOpensAtEachRateAndBlockLength) {
  for (int device : {0, 1}) {
    for (int rate : {12000, 24000, 48000}) {
      for (int ms : {10, 20, 40, 80, 160, 320}) {
        Install(device, rate, ms);
        const auto* output = console().output.device.get();
        ASSERT_NE(output, nullptr) << device << " " << rate << " " << ms;
        EXPECT_EQ(output->Style(),
                  device == 1 ? sound::DeviceStyle::kCursor : sound::DeviceStyle::kQueue);
        EXPECT_EQ(SDL_GetAudioDeviceStatus(Id()), SDL_AUDIO_PAUSED);
        sound::StartPlayback(console());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(Id()), SDL_AUDIO_PLAYING);
        EXPECT_LE(sound::HeldBytes(console()),
                  2u * static_cast<std::uint32_t>(sound::BlockBytes(console())));
        ShutdownSoundOutput(*session);
        EXPECT_EQ(console().output.device, nullptr);
      }
    }
  }
  EXPECT_TRUE(console().notices.empty());
}

TEST_F(SdlAudio, QueueDeviceStartsWithTwoSilentBlocksAndDropsWhileFourAreQueued) {
  InstallExact(0, 12000, 10);
  VoiceMode();
  const SDL_AudioDeviceID id = Id();
  const std::uint32_t block = 480;
  SDL_LockAudioDevice(id);  // SDL's queue takes nothing meanwhile
  sound::StartPlayback(console());
  EXPECT_EQ(SDL_GetQueuedAudioSize(id), 2 * block);
  FillBlock(0x81);
  FillBlock(0x82);
  EXPECT_EQ(SDL_GetQueuedAudioSize(id), 4 * block);
  FillBlock(0x83);  // all four headers still queued: dropped
  FillBlock(0x84);
  EXPECT_EQ(SDL_GetQueuedAudioSize(id), 4 * block);
  EXPECT_EQ(sound::OutputCounts(console(), 0).dropped, 2u);
  SDL_UnlockAudioDevice(id);

  // Stopping forgets the queue; the next start leads with two silent blocks again.
  sound::StopPlayback(console());
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PAUSED);
  EXPECT_EQ(SDL_GetQueuedAudioSize(id), 0u);
  SDL_LockAudioDevice(id);
  sound::StartPlayback(console());
  EXPECT_EQ(SDL_GetQueuedAudioSize(id), 2 * block);
  SDL_UnlockAudioDevice(id);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING);
}

TEST_F(SdlAudio, QueueDeviceCountsAnUnderrunWhenTheCardRanOutBeforeABlock) {
  InstallExact(0, 48000, 10);
  VoiceMode();
  sound::StartPlayback(console());
  // The card plays the two silent blocks (20 ms) and runs dry before the first block comes.
  for (int i = 0; i < 1000 && sound::HeldBytes(console()) > 0; ++i) SDL_Delay(5);
  SDL_Delay(20);
  FillBlock(0x81);
  EXPECT_EQ(sound::OutputCounts(console(), 0).underruns, 1u);
  ShutdownSoundOutput(*session);
  EXPECT_EQ(SoundCountsText(console()),
            "sound: WaveOut 1 underruns, 0 dropped blocks\n"
            "sound: DirectSound 0 underruns, 0 dropped blocks\n");
}

TEST_F(SdlAudio, CursorDeviceStartsSilentAndTakesEachBlockTwoAheadOfTheCallback) {
  InstallExact(1, 12000, 10);  // 120 frames a block
  VoiceMode();
  const SDL_AudioDeviceID id = Id();
  SDL_LockAudioDevice(id);  // the test is the callback
  sound::StartPlayback(console());
  CursorLoop& loop = Cursor().loop();
  std::vector<std::int16_t> out(2 * 480, 1);
  // A fetch at time 0 is long played: the play cursor is where the fetch ended.
  auto fetch = [&](std::size_t frames) { FillFromLoop(loop, out.data(), frames, 0); };
  fetch(60);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 120),
            std::vector<std::int16_t>(120, 0));
  EXPECT_EQ(console().output.device->PlayCursor(), 240u);
  EXPECT_EQ(sound::HeldBytes(console()), 60u * 4 + 480);  // the rest of block 0, silent block 1

  FillBlock(0x81);  // block 2
  FillBlock(0x82);  // block 3: block 2 is just before the fill block
  EXPECT_EQ(sound::HeldBytes(console()), 60u * 4 + 3 * 480);
  fetch(60 + 120 + 120);
  EXPECT_EQ(out[2 * 60], 0);  // block 1: silent
  EXPECT_EQ(out[2 * 180], Level(0x81));
  EXPECT_EQ(out[2 * 299 + 1], Level(0x81));
  EXPECT_EQ(console().output.device->PlayCursor(), 3u * 480);
  FillBlock(0x83);  // two ahead of block 3: block 1
  fetch(240);       // blocks 3 and 0; block 0 was never written again
  EXPECT_EQ(out[0], Level(0x82));
  EXPECT_EQ(out[2 * 120], 0);
  EXPECT_EQ(sound::OutputCounts(console(), 1).underruns, 1u);
  fetch(119);  // through block 1, not yet into block 2
  EXPECT_EQ(out[0], Level(0x83));
  EXPECT_EQ(sound::OutputCounts(console(), 1).underruns, 1u);

  // Production running ahead: blocks 3 and 0 are written over before they are played.
  FillBlock(0x84);
  FillBlock(0x85);
  FillBlock(0x86);
  FillBlock(0x87);
  EXPECT_EQ(sound::OutputCounts(console(), 1).dropped, 2u);
  SDL_UnlockAudioDevice(id);
  EXPECT_TRUE(console().notices.empty());
}

TEST_F(SdlAudio, PauseAndRestartPlayTheLoopFromSilence) {
  InstallExact(1, 24000, 20);
  VoiceMode();
  const SDL_AudioDeviceID id = Id();
  sound::StartPlayback(console());
  FillBlock(0x90);
  sound::StopPlayback(console());  // pause, stop, a state slot, a dialog
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PAUSED);
  EXPECT_EQ(sound::HeldBytes(console()), 0u);
  SDL_LockAudioDevice(id);
  sound::StartPlayback(console());  // the next emulation step
  std::vector<std::int16_t> out(2 * 4 * 480, 1);
  FillFromLoop(Cursor().loop(), out.data(), 4 * 480, 0);
  EXPECT_EQ(out, std::vector<std::int16_t>(out.size(), 0));
  SDL_UnlockAudioDevice(id);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_PLAYING);
}

TEST_F(SdlAudio, AReleasedDeviceIsClosedAndTheNextStartOpensItAgain) {
  for (int device : {0, 1}) {
    SCOPED_TRACE(device);
    Install(device, 24000, 20);
    const SDL_AudioDeviceID id = Id();
    sound::StartPlayback(console());
    sound::ReleaseDevice(console());  // no game runs
    EXPECT_EQ(Id(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_STOPPED);  // closed
    EXPECT_EQ(sound::HeldBytes(console()), 0u);
    sound::ReleaseDevice(console());  // released already: nothing
    sound::StartPlayback(console());
    ASSERT_NE(Id(), 0u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(Id()), SDL_AUDIO_PLAYING);
    ShutdownSoundOutput(*session);
  }
  EXPECT_TRUE(console().notices.empty());
}

TEST_F(SdlAudio, WithoutAudioTheProgramRunsOnSilently) {
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Install(1, 48000, 20);
  }
  EXPECT_EQ(test::NoticeTexts(console()),
            (std::vector<std::string>{"Could not create direct sounnd object"}));
  EXPECT_EQ(console().output.device, nullptr);
  sound::StartPlayback(console());
  for (int i = 0; i < 10000; ++i) sound::SoundSample(console(), 0);
  sound::SetOutputDevice(console(), 0);  // the other device fails with the platform's text
  ASSERT_EQ(console().notices.size(), 2u);
  EXPECT_FALSE(console().notices[1].text.empty());
  EXPECT_EQ(console().output.device, nullptr);
}

TEST_F(SdlAudio, ADeviceThatDoesNotOpenIsReported) {
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", "/nonexistent-folder/tarvo.raw");
  Install(1, 48000, 20);
  sound::SetOutputDevice(console(), 0);
  ASSERT_EQ(console().notices.size(), 2u);
  EXPECT_EQ(console().notices[0].text, "Could not create sound buffers");
  EXPECT_FALSE(console().notices[1].text.empty());
  EXPECT_EQ(console().output.device, nullptr);
}

TEST_F(SdlAudio, TheDiskDriverGetsTheRingsSamples) {
  // Played at once, and after a pause that let the device go: the file is made again by the
  // device opened at the restart, which plays from silence as a fresh one does.
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released);
    char name[] = "/tmp/tarvo_audio_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
      ScopedEnv driver("SDL_AUDIODRIVER", "disk");
      ScopedEnv file("SDL_DISKAUDIOFILE", name);
      ScopedEnv delay("SDL_DISKAUDIODELAY", "0");  // written as fast as it comes
      InstallExact(0, 12000, 10);
      VoiceMode();
      if (released) {
        sound::StartPlayback(console());
        sound::ReleaseDevice(console());
        std::remove(name);
      }
      sound::StartPlayback(console());
      FillBlock(0x81);
      // Up to ten seconds: a loaded machine may be slow to run the driver's thread.
      for (int i = 0; i < 2000 && sound::HeldBytes(console()) > 0; ++i) SDL_Delay(5);
      // The driver writes a block to its file after taking it: wait for the third to be there.
      std::error_code error;
      for (int i = 0; i < 2000 && std::filesystem::file_size(name, error) < 3u * 240 * 2; ++i) {
        SDL_Delay(5);
      }
      ShutdownSoundOutput(*session);
    }
    std::FILE* in = std::fopen(name, "rb");
    ASSERT_NE(in, nullptr);
    std::vector<std::int16_t> samples(4 * 240);
    const std::size_t read = std::fread(samples.data(), 2, samples.size(), in);
    std::fclose(in);
    std::remove(name);
    ASSERT_GE(read, 3u * 240);  // two silent blocks, then the block made
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[479], 0);
    EXPECT_EQ(samples[480], Level(0x81));
    EXPECT_EQ(samples[719], Level(0x81));
  }
}

}  // namespace
}  // namespace tarvo::shell
