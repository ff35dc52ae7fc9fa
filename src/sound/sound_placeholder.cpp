// Placeholder until the sound generator lands.
#include "core/console.h"
#include "sound/sound.h"

namespace tarvo::sound {

void SoundReset(Console&) {}
void SoundPortWrite(Console& console, std::uint8_t port, std::uint8_t value) {
  console.ports[port] = value;
}
std::uint8_t SoundPortRead(Console& console, std::uint8_t port) { return console.ports[port]; }
void WaveRamWrite(Console&, std::uint16_t, std::uint8_t) {}
void SoundSample(Console&, int) {}
int SampleRate(const Console& console) { return console.output.sampleRate; }

}  // namespace tarvo::sound
