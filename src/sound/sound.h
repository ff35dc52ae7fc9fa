#pragma once
// The sound generator.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::sound {

void SoundReset(Console& console);
void SoundPortWrite(Console& console, std::uint8_t port, std::uint8_t value);
std::uint8_t SoundPortRead(Console& console, std::uint8_t port);
void WaveRamWrite(Console& console, std::uint16_t offset, std::uint8_t value);
void SoundSample(Console& console, int subIndex);  // one stereo output sample
int SampleRate(const Console& console);            // 12000, 24000, 36000 or 48000

}  // namespace tarvo::sound
