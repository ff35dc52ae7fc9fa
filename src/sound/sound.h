#pragma once
// The sound generator: four wave channels, the voice of channel 2, the sweep of channel 3, the
// noise of channel 4, the sound DMA and Hyper Voice. Output settings and the block ring are in
// sound/output.h, WAV recording in sound/wav.h.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::sound {

// At program start, before the first cartridge: builds the noise tables (once per program), opens
// the output (sound/output.h) and resets the generator.
void SoundInit(Console& console);
// Part of every machine reset: stops playback and any WAV recording and clears the registers.
// The phase counters, the noise line counter and the Hyper Voice offset keep their values.
void SoundReset(Console& console);

// Ports 0x4A-0x52 and 0x80-0x94: stores the byte in IoPorts, then acts on it.
void SoundPortWrite(Console& console, std::uint8_t port, std::uint8_t value);
// Sound ports read back what is stored; no side effects.
std::uint8_t SoundPortRead(Console& console, std::uint8_t port);
// Every internal RAM write, after the byte is stored: keeps the decoded wave samples current.
void WaveRamWrite(Console& console, std::uint16_t offset, std::uint8_t value);

// One stereo sample; `subIndex` counts the calls within the current line, 0 for the first.
void SoundSample(Console& console, int subIndex);
int SampleRate(const Console& console);  // 12000, 24000, 36000 or 48000

// The user's sound switches, index 0..7: channels 1-4, voice, noise, sweep, Hyper Voice.
void SetChannelSwitch(Console& console, int index, bool on);
int ChannelSwitch(const Console& console, int index);
// Re-evaluate (enable) or silence (disable) source `index`; 6 is the sweep, 7 does nothing.
void SourceEnable(Console& console, int index);
void SourceDisable(Console& console, int index);

}  // namespace tarvo::sound
