#pragma once
// The host's sound devices behind the console's block ring: device 0 "&WaveOut" (queue-style,
// audio_queue_device.h) and device 1 "&DirectSound" (cursor-style, audio_cursor_device.h), both
// on SDL audio.
//
// Playback follows the emulation through the core: sound::StartPlayback on every emulation step
// while a cartridge runs, sound::StopPlayback on pause, stop, state loads and saves, modal
// dialogs and window moves; sound::ReleaseDevice while no game runs (none in, paused, stopped),
// which lets the SDL device go until the next start; device, rate and block changes through the
// sound:: setters, which reopen the device themselves.
#include <string>

namespace tarvo {
struct Console;
}

namespace tarvo::shell {

class Session;

// Start-up, after the settings are read: starts SDL audio, gives the console its device maker and
// opens the output on the device the settings chose. A device that does not open is reported
// (title "WsSound") and the program runs on without sound.
void InstallSoundOutput(Session& session);
// Shut-down: closes the output, writes each device's underruns and dropped blocks to the log and
// stops SDL audio.
void ShutdownSoundOutput(Session& session);

// The log lines with the underruns and dropped blocks of both devices over the run.
std::string SoundCountsText(const Console& console);

}  // namespace tarvo::shell
