#pragma once
// The sound part of a save state: 37 signed 32-bit little-endian values, then the 128 wave
// samples, one byte each:
//   sweepOn, waveBase, sweepTime, sweepAmount, sweepFrequency, sweepCounter, noiseTapMode,
//   sourceOn[0..5], sourceActive[0..5], volumeLeft[0..5], volumeRight[0..5], frequency[0..5],
//   waveSamples[0][0..31] .. waveSamples[3][0..31].
// The phase counters, noiseLineCounter and hyperVoiceOffset are not part of it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/sound_state.h"

namespace tarvo::sound {

constexpr std::size_t kSoundStateBlockBytes = 276;

void StoreSoundStateBlock(const SoundState& sound,
                          std::span<std::uint8_t, kSoundStateBlockBytes> block);
// Restores the fields from `bytes`, normally 276 of them; a shorter block (a truncated file)
// replaces only the bytes it holds, as reading the file into the fields would. Values a state
// written by this program cannot hold are brought into their ranges, so a damaged file cannot
// push the generator outside its tables.
void LoadSoundStateBlock(SoundState& sound, std::span<const std::uint8_t> bytes);

}  // namespace tarvo::sound
