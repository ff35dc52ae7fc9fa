#pragma once
#include <cstdint>

namespace tarvo::sound {

// The four-channel generator: voices, sweep, noise, sound DMA, Hyper Voice.
struct SoundState {};

// The output side: sample rate, block length, the staging blocks and the device.
struct OutputState {
  int sampleRate = 48000;  // SampleRate
};

// A WAV recording in progress.
struct WavRecorder {};

}  // namespace tarvo::sound
