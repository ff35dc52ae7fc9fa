#pragma once
// The output settings and the ring of four staging blocks that carries the mixer's samples to the
// host's audio device: the one path for output blocks, whose contract is in sound/audio_device.h.
// With no device the blocks are filled and dropped.
#include <cstdint>

#include "sound/audio_device.h"

namespace tarvo {
struct Console;
}

namespace tarvo::sound {

// Settings. Each setter that changes a value while the output is open closes and reopens it.
void SetOutputDevice(Console& console, int device);  // 0 queue-style, 1 cursor-style
int OutputDevice(const Console& console);
// Rounds down to a multiple of 12000 within 12000..48000, and 36000 down to 24000, so every rate
// taken is one the scanline step mixes at exactly; keeps the block duration.
void SetSampleRate(Console& console, int rate);
void SetBufferMs(Console& console, int ms);
// Blocks of `samples` stereo samples (1 at least), for a host that takes whole lines or frames.
void SetBlockSamples(Console& console, int samples);
int BufferMs(const Console& console);
int BlockLength(const Console& console);
int BlockBytes(const Console& console);
void SetMainVolume(Console& console, int volume);  // clamped to 0..15
int MainVolume(const Console& console);

// Device life.
void OpenOutput(Console& console);   // allocates the staging blocks, then opens the device
void CloseOutput(Console& console);  // stops playback, closes the device, frees the blocks
void StartPlayback(Console& console);
void StopPlayback(Console& console);
// While no game runs: stops playback and lets the host's device go until the next StartPlayback.
void ReleaseDevice(Console& console);
void SoundShutdown(Console& console);  // at exit: closes the output, stops a WAV recording

// Bytes the host device still holds unplayed (0 with none open), for pacing and drift control.
std::uint32_t HeldBytes(const Console& console);
// Underruns and dropped blocks of OutputDevice `device` (0 or 1) over the whole run so far.
DeviceCounts OutputCounts(const Console& console, int device);

// The mixer's hand-off: stores one output pair and submits the block when it is full.
void OutputSample(Console& console, std::int16_t left, std::int16_t right);

}  // namespace tarvo::sound
