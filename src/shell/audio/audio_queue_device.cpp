#include "shell/audio/audio_queue_device.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvo::shell {

int AudioPeriodFrames(int sampleRate, int blockBytes) {
  const int blockMs = blockBytes / 4 * 1000 / std::max(1, sampleRate);
  return sampleRate / 1000 * (blockMs < 20 ? 5 : 10);
}

SDL_AudioDeviceID OpenSdlOutput(int sampleRate, int blockBytes, SDL_AudioCallback callback,
                                void* userdata) {
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = static_cast<Uint16>(AudioPeriodFrames(sampleRate, blockBytes));
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec have{};
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

std::string QueueDevice::Open(int sampleRate, int blockBytes) {
  // The message the platform gives for a device that does not open.
  auto failure = [] {
    const std::string text = SDL_GetError();
    return text.empty() ? std::string("No sound device could be opened") : text;
  };
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return failure();
  device_ = OpenSdlOutput(sampleRate, blockBytes, nullptr, nullptr);  // fed by SDL_QueueAudio
  if (device_ == 0) return failure();
  sampleRate_ = sampleRate;
  blockBytes_ = blockBytes;
  // Before each block the queue holds one to two blocks: two silent ones lead, one is played
  // while the next is made; the middle keeps clear of both running dry and the drop rule. Blocks
  // shorter than a frame come two at a time, so the queue must hold one more frame's worth.
  const bool shortBlocks = blockBytes / 4 * 1000 / std::max(1, sampleRate) < 20;
  drift_ = MakeDriftControl(sampleRate, blockBytes, shortBlocks ? 2.0 : 1.5, 1.5);
  const auto frames = static_cast<std::size_t>(blockBytes / 4);
  stretched_.assign(2 * (frames + frames / 10 + 2), 0);
  return {};
}

void QueueDevice::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  playing_ = false;
}

bool QueueDevice::Start() {
  if (device_ == 0) device_ = OpenSdlOutput(sampleRate_, blockBytes_, nullptr, nullptr);
  if (device_ == 0) return false;
  SDL_ClearQueuedAudio(device_);
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
  submitsSinceStart_ = 0;
  queuedSinceStart_ = 0;
  startTicks_ = SDL_GetPerformanceCounter();
  driftCarry_ = 0;
  DriftRestart(drift_);
  return true;
}

bool QueueDevice::Stop() {
  SDL_PauseAudioDevice(device_, 1);
  SDL_ClearQueuedAudio(device_);
  playing_ = false;
  return true;
}

void QueueDevice::Release() {
  // A paused SDL device still has its thread write silence to the card.
  Close();
}

bool QueueDevice::Submit(int /*slot*/, std::span<const std::int16_t> block) {
  const std::uint32_t held = SDL_GetQueuedAudioSize(device_);
  // After the two silent blocks an empty queue means the card ran out before this block came.
  if (playing_ && submitsSinceStart_ >= 2) {
    if (held == 0) ++counts_.underruns;
    if (correctDrift_) {
      const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - startTicks_) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
      DriftReading(drift_, held, seconds, static_cast<double>(queuedSinceStart_ - held) / 4);
    }
  }
  ++submitsSinceStart_;
  std::span<const std::int16_t> out = block;
  if (correctDrift_ && drift_.primed) {
    const int frames = DriftFrames(drift_, driftCarry_, static_cast<int>(block.size() / 2));
    if (frames != 0) {
      out =
          std::span<const std::int16_t>(stretched_.data(), StretchBlock(block, frames, stretched_));
    }
  }
  if (SDL_QueueAudio(device_, out.data(), static_cast<Uint32>(out.size_bytes())) != 0) return false;
  queuedSinceStart_ += out.size_bytes();
  return true;
}

std::uint32_t QueueDevice::Held() const {
  return device_ != 0 ? SDL_GetQueuedAudioSize(device_) : 0;
}

}  // namespace tarvo::shell
