#pragma once
// "&DirectSound", the cursor-style device: a looping buffer of four blocks that SDL's audio
// callback plays over and over. The block ring writes each block two ahead of the play position
// with a short locked copy; the callback allocates, logs and waits on nothing.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "shell/audio/audio_drift.h"
#include "sound/audio_device.h"

namespace tarvo::shell {

// What the callback shares with the emulation thread, guarded by the SDL device lock.
struct CursorLoop {
  std::vector<std::int16_t> samples;  // four blocks of interleaved stereo frames
  std::uint32_t blockFrames = 0;
  std::uint32_t readFrame = 0;  // the next frame the callback fetches
  int currentBlock = 0;         // the block readFrame is in
  std::array<bool, 4> fresh{};  // written and not yet reached by the callback
  bool playing = false;
  // The chunk fetched last, for a play position between fetches.
  std::uint32_t chunkStart = 0;
  std::uint32_t chunkFrames = 0;
  std::uint64_t chunkTime = 0;     // SDL performance counter at the fetch
  std::uint64_t underruns = 0;     // blocks reached that held nothing fresh
  std::uint64_t framesPlayed = 0;  // frames the card took since playback started
  double correction = 0;           // frames skipped (positive) or repeated, per frame fetched
  double carry = 0;
};

// Fills `out` from the loop as the callback does; the test calls it as SDL would.
void FillFromLoop(CursorLoop& loop, std::int16_t* out, std::size_t frames, std::uint64_t now);

class CursorDevice : public sound::AudioDevice {
 public:
  explicit CursorDevice(bool correctDrift = true) : correctDrift_(correctDrift) {}
  sound::DeviceStyle Style() const override { return sound::DeviceStyle::kCursor; }
  std::string Open(int sampleRate, int blockBytes) override;
  void Close() override;
  bool Start() override;
  bool Stop() override;
  void Release() override;
  bool Submit(int slot, std::span<const std::int16_t> block) override;
  std::optional<std::uint32_t> PlayCursor() const override;
  std::uint32_t Held() const override;
  sound::DeviceCounts Counts() const override;

  SDL_AudioDeviceID id() const { return device_; }
  const DriftControl& drift() const { return drift_; }
  // The callback's state; touched only with the device locked (SDL_LockAudioDevice).
  CursorLoop& loop() { return loop_; }

 private:
  std::uint32_t PlayFrame() const;  // under the lock
  std::uint32_t HeldBytes() const;  // under the lock

  bool correctDrift_;
  SDL_AudioDeviceID device_ = 0;  // 0 while released
  int sampleRate_ = 0;
  CursorLoop loop_;
  std::uint64_t dropped_ = 0;  // fresh blocks overwritten before they were played
  DriftControl drift_;
  std::uint64_t startTicks_ = 0;
};

}  // namespace tarvo::shell
