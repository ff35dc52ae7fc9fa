#pragma once
// "&WaveOut", the queue-style device: an SDL audio device fed with SDL_QueueAudio. Blocks play in
// the order they are handed over; SDL copies each before SDL_QueueAudio returns.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "shell/audio/audio_drift.h"
#include "sound/audio_device.h"

namespace tarvo::shell {

// The SDL period (frames fetched at a time) for a rate and block: 10 ms, or 5 ms for blocks
// shorter than 20 ms, so that a block always spans at least two periods.
int AudioPeriodFrames(int sampleRate, int blockBytes);

// Opens the default SDL output as both devices play it: 16-bit stereo at `sampleRate`, fetched a
// period at a time, fed by `callback` (null: by SDL_QueueAudio). 0 when it does not open.
SDL_AudioDeviceID OpenSdlOutput(int sampleRate, int blockBytes, SDL_AudioCallback callback,
                                void* userdata);

class QueueDevice : public sound::AudioDevice {
 public:
  explicit QueueDevice(bool correctDrift = true) : correctDrift_(correctDrift) {}
  sound::DeviceStyle Style() const override { return sound::DeviceStyle::kQueue; }
  std::string Open(int sampleRate, int blockBytes) override;
  void Close() override;
  bool Start() override;
  bool Stop() override;
  void Release() override;
  bool Submit(int slot, std::span<const std::int16_t> block) override;
  std::uint32_t Held() const override;
  sound::DeviceCounts Counts() const override { return counts_; }

  SDL_AudioDeviceID id() const { return device_; }
  const DriftControl& drift() const { return drift_; }

 private:
  bool correctDrift_;
  SDL_AudioDeviceID device_ = 0;  // 0 while released
  int sampleRate_ = 0;
  int blockBytes_ = 0;
  bool playing_ = false;
  int submitsSinceStart_ = 0;
  std::uint64_t queuedSinceStart_ = 0;  // bytes, for the card's clock
  std::uint64_t startTicks_ = 0;
  sound::DeviceCounts counts_;
  DriftControl drift_;
  double driftCarry_ = 0;
  std::vector<std::int16_t> stretched_;  // a block with frames added or left out
};

}  // namespace tarvo::shell
