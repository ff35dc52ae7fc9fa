#pragma once
// WAV recording of the mixed sound, before the main volume: 16-bit stereo PCM at the output rate
// in force when the recording starts. Numbered files "<folder><stem>[000].wav" .. "[099]".
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvo {
struct Console;
}

namespace tarvo::sound {

enum class RecordStart {
  kStarted,           // recording into the file
  kAlreadyRecording,  // nothing changed
  kNoFreeNumber,      // numbers 000-099 are used up for this run; nothing started
  kFileNotCreated,    // recording runs without a file (reported as a notice)
};

struct RecordResult {
  RecordStart status;
  std::string path;  // the file chosen (also when it could not be created)
};

// The "Rec Start" command: the next free number from RecordCounter, in `folder` (the WAV folder,
// which must end without a separator) for `stem` (CartridgeStem, with its leading separator).
RecordResult StartRecording(Console& console, std::string_view folder, std::string_view stem);
// Starts recording into exactly `path`, replacing a file that is there.
RecordResult StartRecordingTo(Console& console, const std::filesystem::path& path);
// Finalises the header lengths and closes the file. False when the file does not hold the whole
// recording: a write, seek or close failed (reported as a notice then) or the file reached
// the format's 4 GiB limit, where it was closed and the recording went on without it (reported
// when it happened). True when nothing was being recorded.
bool StopRecording(Console& console);
bool IsRecording(const Console& console);
int RecordCounter(const Console& console);

// The mixer's tap: one frame, left then right, appended while a file is open.
void RecordSample(Console& console, std::int16_t left, std::int16_t right);

}  // namespace tarvo::sound
