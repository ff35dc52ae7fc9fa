#include "shell/audio/audio_cursor_device.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/audio/audio_queue_device.h"

namespace tarvo::shell {

namespace {

constexpr int kBlocks = 4;

void AudioCallback(void* user, Uint8* stream, int len) {
  auto& loop = *static_cast<CursorLoop*>(user);
  FillFromLoop(loop, reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 4,
               SDL_GetPerformanceCounter());
}

// Locks the callback out for a short copy or reading.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

void FillFromLoop(CursorLoop& loop, std::int16_t* out, std::size_t frames, std::uint64_t now) {
  const std::uint32_t loopFrames = loop.blockFrames * kBlocks;
  if (!loop.playing || loopFrames == 0) {
    std::memset(out, 0, frames * 4);
    return;
  }
  loop.chunkStart = loop.readFrame;
  loop.chunkTime = now;
  loop.framesPlayed += frames;
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] = loop.samples[2 * loop.readFrame];
    out[2 * i + 1] = loop.samples[2 * loop.readFrame + 1];
    // One frame on, one more now and then when the card plays slow, one fewer when it is fast.
    int step = 1;
    loop.carry += loop.correction;
    if (loop.carry >= 1) {
      ++step;
      loop.carry -= 1;
    } else if (loop.carry <= -1) {
      --step;
      loop.carry += 1;
    }
    for (int s = 0; s < step; ++s) {
      loop.readFrame = (loop.readFrame + 1) % loopFrames;
      const int block = static_cast<int>(loop.readFrame / loop.blockFrames);
      if (block == loop.currentBlock) continue;
      // A block reached: it plays what was written into it, or, if nothing was, again what it
      // held before.
      loop.currentBlock = block;
      if (loop.fresh[block]) {
        loop.fresh[block] = false;
      } else {
        ++loop.underruns;
      }
    }
  }
  // What this fetch took from the loop, frames skipped or repeated included.
  loop.chunkFrames = (loop.readFrame + loopFrames - loop.chunkStart) % loopFrames;
}

std::string CursorDevice::Open(int sampleRate, int blockBytes) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return "Could not create direct sounnd object";
  sampleRate_ = sampleRate;
  loop_ = CursorLoop{};
  loop_.blockFrames = static_cast<std::uint32_t>(blockBytes / 4);
  loop_.samples.assign(static_cast<std::size_t>(2 * kBlocks) * loop_.blockFrames, 0);
  device_ = OpenSdlOutput(sampleRate, blockBytes, AudioCallback, &loop_);
  if (device_ == 0) return "Could not create sound buffers";
  // Just after a block is written, two to three blocks lie ahead of the play position.
  drift_ = MakeDriftControl(sampleRate, blockBytes, 2.5, 0.5);
  return {};
}

void CursorDevice::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool CursorDevice::Start() {
  if (device_ == 0) {
    device_ =
        OpenSdlOutput(sampleRate_, static_cast<int>(loop_.blockFrames * 4), AudioCallback, &loop_);
  }
  if (device_ == 0) return false;
  {
    DeviceLock lock(device_);
    std::fill(loop_.samples.begin(), loop_.samples.end(), 0);
    loop_.readFrame = 0;
    loop_.currentBlock = 0;
    // The silent blocks 0 and 1 lead the first block written, as two silent blocks queued would.
    loop_.fresh = {false, true, false, false};
    loop_.chunkStart = 0;
    loop_.chunkFrames = 0;
    loop_.chunkTime = SDL_GetPerformanceCounter();
    loop_.carry = 0;
    loop_.framesPlayed = 0;
    loop_.playing = true;
  }
  startTicks_ = SDL_GetPerformanceCounter();
  DriftRestart(drift_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool CursorDevice::Stop() {
  SDL_PauseAudioDevice(device_, 1);
  DeviceLock lock(device_);
  loop_.playing = false;
  return true;
}

void CursorDevice::Release() {
  // A paused SDL device still has its thread write silence to the card.
  Close();
}

bool CursorDevice::Submit(int slot, std::span<const std::int16_t> block) {
  if (slot < 0 || slot >= kBlocks || block.size() != 2 * loop_.blockFrames) return false;
  DeviceLock lock(device_);
  std::copy(block.begin(), block.end(), loop_.samples.begin() + slot * block.size());
  if (slot != loop_.currentBlock) {
    if (loop_.fresh[slot]) ++dropped_;
    loop_.fresh[slot] = true;
  }
  if (correctDrift_ && loop_.playing) {
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - startTicks_) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    DriftReading(drift_, HeldBytes(), seconds, static_cast<double>(loop_.framesPlayed));
    // Fewer frames wanted from the ring means the card must take them faster.
    loop_.correction = -drift_.correction;
  }
  return true;
}

std::uint32_t CursorDevice::PlayFrame() const {
  // Between two fetches the card plays through the chunk fetched last, at its rate.
  const std::uint64_t elapsed = SDL_GetPerformanceCounter() - loop_.chunkTime;
  const std::uint64_t played = elapsed * static_cast<std::uint64_t>(sampleRate_) /
                               std::max<std::uint64_t>(1, SDL_GetPerformanceFrequency());
  const std::uint32_t loopFrames = loop_.blockFrames * kBlocks;
  const auto ahead = static_cast<std::uint32_t>(std::min<std::uint64_t>(played, loop_.chunkFrames));
  return loopFrames == 0 ? 0 : (loop_.chunkStart + ahead) % loopFrames;
}

std::uint32_t CursorDevice::HeldBytes() const {
  const std::uint32_t blockFrames = loop_.blockFrames;
  if (blockFrames == 0) return 0;
  const std::uint32_t loopFrames = blockFrames * kBlocks;
  // Fetched by the callback but not yet played, the rest of the block being fetched, and the
  // fresh blocks after it.
  std::uint32_t frames = (loop_.readFrame + loopFrames - PlayFrame()) % loopFrames;
  frames += blockFrames - loop_.readFrame % blockFrames;
  for (int k = 1; k < kBlocks; ++k) {
    if (!loop_.fresh[(loop_.currentBlock + k) % kBlocks]) break;
    frames += blockFrames;
  }
  return frames * 4;
}

std::optional<std::uint32_t> CursorDevice::PlayCursor() const {
  if (device_ == 0) return std::nullopt;
  DeviceLock lock(device_);
  return PlayFrame() * 4;
}

std::uint32_t CursorDevice::Held() const {
  if (device_ == 0) return 0;
  DeviceLock lock(device_);
  return loop_.playing ? HeldBytes() : 0;
}

sound::DeviceCounts CursorDevice::Counts() const {
  if (device_ == 0) return {loop_.underruns, dropped_};
  DeviceLock lock(device_);
  return {loop_.underruns, dropped_};
}

}  // namespace tarvo::shell
