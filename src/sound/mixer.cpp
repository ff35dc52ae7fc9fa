// One stereo sample: the noise counter and the sweep (once per line), the sound DMA that feeds
// the voice, Hyper Voice, and the mix of every source.
#include "core/console.h"
#include "core/memory.h"
#include "sound/noise.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/wav.h"

namespace tarvo::sound {

namespace {

constexpr int kClock = 3072000;  // K = kClock / rate: phase steps per sample
constexpr int kFrequencyBase = 2048;
constexpr int kOutputGain = 30;
constexpr int kVolumeDivisor = 3;

// floor(k x counter / d), reduced modulo 2^32 (callers keep at most 16 bits of it), exact for
// every 64-bit counter: with counter = a x d + b, k x counter / d = k x a + k x b / d.
std::uint32_t PhaseIndex(std::uint64_t counter, std::uint32_t k, std::uint32_t d) {
  if (counter < (1u << 23)) return static_cast<std::uint32_t>(counter) * k / d;  // k <= 256
  const std::uint64_t a = counter / d;
  const auto b = static_cast<std::uint32_t>(counter - a * d);
  return static_cast<std::uint32_t>(a * k) + b * k / d;
}

// Advances counter slot `slot` by one sample at divisor `d`; returns the index in 0..mask.
std::uint32_t StepPhase(SoundState& sound, int slot, std::uint32_t k, std::uint32_t d,
                        std::uint32_t mask) {
  const std::uint32_t index = PhaseIndex(sound.phaseCounter[slot], k, d) & mask;
  // The wave restarts exactly when it wraps back to index 0.
  if (index == 0 && sound.lastPhaseIndex[slot] != 0) sound.phaseCounter[slot] = 0;
  sound.lastPhaseIndex[slot] = static_cast<std::int32_t>(index);
  ++sound.phaseCounter[slot];
  // Only a tone that stays on index 0 counts this far (2^63 samples, millions of years); whole
  // periods of the current tone are taken off, which leaves its indexes as they are.
  constexpr std::uint64_t kFoldAt = std::uint64_t{1} << 63;
  if (sound.phaseCounter[slot] >= kFoldAt) {
    const std::uint64_t period = std::uint64_t{mask + 1} * d;
    sound.phaseCounter[slot] -= kFoldAt / period * period;
  }
  return index;
}

void NoiseCounterStep(Console& console, const NoiseData& noise) {
  SoundState& sound = console.sound;
  sound.noiseLineCounter = (sound.noiseLineCounter + 1) & 0xFFFF;
  const std::uint16_t value = noise.counter[sound.noiseLineCounter];
  console.ports[0x92] = value & 0xFF;
  console.ports[0x93] = value >> 8;
}

void SweepStep(SoundState& sound) {
  if (sound.sweepCounter < 0) {
    sound.sweepCounter = sound.sweepTime;
    sound.sweepFrequency =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(sound.sweepFrequency) +
                                   static_cast<std::uint32_t>(sound.sweepAmount)) &
                                  0x7FF);
  }
  --sound.sweepCounter;
}

std::uint32_t DmaSource(const core::IoPorts& ports) {
  return ports[0x4C] * 65536u + ports[0x4B] * 256u + ports[0x4A];
}
int DmaLength(const core::IoPorts& ports) {
  return ports[0x4F] * 256 + ports[0x4E];
}

// The sound DMA feeds port 0x89 at 12,000 bytes a second, 24,000 with port 0x52 bit 0 set.
void SoundDma(Console& console, int subIndex, int rate) {
  auto& ports = console.ports;
  int length = DmaLength(ports);
  std::uint32_t source = DmaSource(ports);
  const int step = (ports[0x52] & 1) ? 2 : 1;
  ports[0x89] = core::MemoryRead(console, source);
  if (rate == 12000) {
    length -= step;
    source += step;
  } else {
    const int every = rate / 12000 / step;
    if (every <= 1 || subIndex % every == 0) {
      length -= 1;
      source += 1;
    }
  }
  if (length <= 0) {
    length = 0;
    ports[0x52] &= 0x7F;
  }
  ports[0x4A] = source & 0xFF;
  ports[0x4B] = (source >> 8) & 0xFF;
  ports[0x4C] = (source >> 16) & 0xFF;
  ports[0x4E] = length & 0xFF;
  ports[0x4F] = (length >> 8) & 0xFF;
}

// Hyper Voice plays the DMA block as signed bytes on both sides; returns the unsigned byte.
int HyperVoice(Console& console, int subIndex) {
  SoundState& sound = console.sound;
  const auto& ports = console.ports;
  if (sound.channelSwitches[kHyperVoiceSwitch] != 1 || (ports[0x52] & 0x98) != 0x98) {
    sound.hyperVoiceOffset = 0;
    return 0x80;
  }
  const std::uint8_t b = core::MemoryRead(
      console, DmaSource(ports) + static_cast<std::uint32_t>(sound.hyperVoiceOffset));
  if (subIndex == 0) {
    ++sound.hyperVoiceOffset;
    if (DmaLength(ports) <= sound.hyperVoiceOffset) sound.hyperVoiceOffset = 0;
  }
  return b ^ 0x80;
}

}  // namespace

void SoundSample(Console& console, int subIndex) {
  SoundState& sound = console.sound;
  const int rate = console.output.sampleRate;

  if (subIndex == 0) {
    NoiseCounterStep(console, NoiseTables());
    if (sound.sweepAmount != 0 && sound.sweepOn == 1) SweepStep(sound);
  }

  if ((console.ports[0x52] & 0x88) == 0x80) SoundDma(console, subIndex, rate);
  const int voice = sound.sourceActive[kVoiceSource] != 0 ? console.ports[0x89] : 0x80;
  const int hyper = HyperVoice(console, subIndex);

  const auto k = static_cast<std::uint32_t>(kClock / rate);
  int left = 0;
  int right = 0;
  for (int c = 0; c < 4; ++c) {
    if (sound.sourceActive[c] == 0) continue;
    const int frequency =
        (c == 2 && sound.sweepOn == 1) ? sound.sweepFrequency : sound.frequency[c];
    const auto d = static_cast<std::uint32_t>(kFrequencyBase - (frequency & 0x7FF));
    const std::uint32_t i = StepPhase(sound, c, k, d, 31);
    const int s = sound.waveSamples[c][i] - 8;
    left += s * (sound.volumeLeft[c] & 15);
    right += s * (sound.volumeRight[c] & 15);
  }
  if (sound.sourceActive[kNoiseSource] != 0) {
    const auto d =
        static_cast<std::uint32_t>(kFrequencyBase - (sound.frequency[kNoiseSource] & 0x7FF));
    const std::uint32_t i = StepPhase(sound, kNoiseSlot, k, d, 0xFFFF);
    const int s = NoiseTables().tables[sound.noiseTapMode & 7][i] - 8;
    left += s * (sound.volumeLeft[kNoiseSource] & 15);
    right += s * (sound.volumeRight[kNoiseSource] & 15);
  }
  const int v = 2 * voice - 256;
  const int h = 2 * hyper - 256;
  // The low 16 bits of the product; the hardware does not clip.
  const auto mixedLeft = static_cast<std::int16_t>(kOutputGain * (left + v + h));
  const auto mixedRight = static_cast<std::int16_t>(kOutputGain * (right + v + h));

  // The recording taps the mix before the main volume.
  if (console.recorder.file) RecordSample(console, mixedLeft, mixedRight);

  const int volume = console.output.mainVolume;
  OutputSample(console, static_cast<std::int16_t>(mixedLeft * volume / kVolumeDivisor),
               static_cast<std::int16_t>(mixedRight * volume / kVolumeDivisor));
}

}  // namespace tarvo::sound
