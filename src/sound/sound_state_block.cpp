#include "sound/sound_state_block.h"

#include <algorithm>
#include <array>

namespace tarvo::sound {

namespace {

// The 32-bit fields of the block, in file order.
template <typename State, typename Visit>
void ForEachField(State& sound, Visit visit) {
  visit(sound.sweepOn);
  visit(sound.waveBase);
  visit(sound.sweepTime);
  visit(sound.sweepAmount);
  visit(sound.sweepFrequency);
  visit(sound.sweepCounter);
  visit(sound.noiseTapMode);
  for (auto* table : {&sound.sourceOn, &sound.sourceActive, &sound.volumeLeft, &sound.volumeRight,
                      &sound.frequency}) {
    for (auto& value : *table) visit(value);
  }
}

}  // namespace

void StoreSoundStateBlock(const SoundState& sound,
                          std::span<std::uint8_t, kSoundStateBlockBytes> block) {
  std::size_t at = 0;
  ForEachField(sound, [&](const std::int32_t& value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int byte = 0; byte < 4; ++byte) block[at++] = (bits >> (8 * byte)) & 0xFF;
  });
  for (const auto& channel : sound.waveSamples) {
    for (std::uint8_t sample : channel) block[at++] = sample;
  }
}

void LoadSoundStateBlock(SoundState& sound, std::span<const std::uint8_t> bytes) {
  // Bytes the block does not hold keep the current values.
  std::array<std::uint8_t, kSoundStateBlockBytes> block{};
  StoreSoundStateBlock(sound, block);
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());

  std::size_t at = 0;
  ForEachField(sound, [&](std::int32_t& value) {
    std::uint32_t bits = 0;
    for (int byte = 0; byte < 4; ++byte) bits |= std::uint32_t{block[at++]} << (8 * byte);
    value = static_cast<std::int32_t>(bits);
  });
  for (auto& channel : sound.waveSamples) {
    for (std::uint8_t& sample : channel) sample = block[at++] & 0x0F;
  }

  sound.waveBase &= 0x3FC0;
  sound.sweepTime = std::clamp(sound.sweepTime, 0, 256 * 32);
  sound.sweepAmount = static_cast<std::int8_t>(sound.sweepAmount & 0xFF);
  sound.sweepFrequency &= 0x7FF;
  sound.sweepCounter = std::clamp(sound.sweepCounter, -1, 256 * 32);
  sound.noiseTapMode &= 7;
  for (int s = 0; s < kSources; ++s) {
    sound.volumeLeft[s] &= 0x0F;
    sound.volumeRight[s] &= 0x0F;
    sound.frequency[s] &= 0x7FF;
  }
}

}  // namespace tarvo::sound
