// WAV recording: a 44-byte RIFF header whose two lengths are written when the recording stops,
// then 16-bit little-endian stereo frames, left first.
#include "sound/wav.h"

#include <array>
#include <cstdio>

#include "core/console.h"

namespace tarvo::sound {

namespace {

constexpr int kMaxRecordNumber = 100;  // files 000..099
constexpr long kHeaderBytes = 44;

void Put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = value & 0xFF;
  at[1] = (value >> 8) & 0xFF;
}
void Put32(std::uint8_t* at, std::uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(std::uint32_t sampleRate) {
  std::array<std::uint8_t, kHeaderBytes> h{'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                           'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  Put32(&h[16], 16);  // format chunk length
  Put16(&h[20], 1);   // PCM
  Put16(&h[22], 2);   // channels
  Put32(&h[24], sampleRate);
  Put32(&h[28], sampleRate * 4);  // bytes per second
  Put16(&h[32], 4);               // bytes per frame
  Put16(&h[34], 16);              // bits per sample
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  return h;  // both lengths 0 until the recording stops
}

bool FileExists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

void Flush(WavRecorder& recorder) {
  if (recorder.file && recorder.buffered > 0) {
    std::fwrite(recorder.buffer.data(), 1, recorder.buffered, recorder.file.get());
  }
  recorder.buffered = 0;
}

// Creates the file and writes the header; the recording runs even when that fails.
RecordResult Begin(Console& console, std::string path) {
  WavRecorder& recorder = console.recorder;
  recorder.buffered = 0;
  recorder.file.reset(std::fopen(path.c_str(), "wb"));
  recorder.recording = true;
  if (!recorder.file) {
    recorder.path.clear();
    console.hooks.showError("Could not create the WAV file " + path);
    return {RecordStart::kFileNotCreated, std::move(path)};
  }
  const auto header = Header(static_cast<std::uint32_t>(console.output.sampleRate));
  std::fwrite(header.data(), 1, header.size(), recorder.file.get());
  recorder.path = path;
  return {RecordStart::kStarted, std::move(path)};
}

std::string NumberedName(std::string_view folder, std::string_view stem, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "[%.3i].wav", number);
  std::string name(folder);
  name += stem;
  name += digits;
  return name;
}

}  // namespace

RecordResult StartRecording(Console& console, std::string_view folder, std::string_view stem) {
  WavRecorder& recorder = console.recorder;
  if (recorder.recording) return {RecordStart::kAlreadyRecording, recorder.path};
  // Numbers already used by existing files are skipped; the counter is never wound back.
  int number = 0;
  std::string path;
  do {
    number = recorder.recordCounter++;
    path = NumberedName(folder, stem, number);
  } while (FileExists(path));
  if (number >= kMaxRecordNumber) return {RecordStart::kNoFreeNumber, {}};
  return Begin(console, std::move(path));
}

RecordResult StartRecordingTo(Console& console, const std::filesystem::path& path) {
  if (console.recorder.recording) {
    return {RecordStart::kAlreadyRecording, console.recorder.path};
  }
  return Begin(console, path.string());
}

void StopRecording(Console& console) {
  WavRecorder& recorder = console.recorder;
  if (!recorder.recording) return;
  if (recorder.file) {
    Flush(recorder);
    std::FILE* file = recorder.file.get();
    const long length = std::ftell(file);
    if (length >= kHeaderBytes) {
      std::array<std::uint8_t, 4> field{};
      Put32(field.data(), static_cast<std::uint32_t>(length - 8));
      std::fseek(file, 4, SEEK_SET);
      std::fwrite(field.data(), 1, field.size(), file);
      Put32(field.data(), static_cast<std::uint32_t>(length - kHeaderBytes));
      std::fseek(file, 40, SEEK_SET);
      std::fwrite(field.data(), 1, field.size(), file);
    }
    recorder.file.reset();
  }
  recorder.path.clear();
  recorder.recording = false;
}

bool IsRecording(const Console& console) {
  return console.recorder.recording;
}

int RecordCounter(const Console& console) {
  return console.recorder.recordCounter;
}

void RecordSample(Console& console, std::int16_t left, std::int16_t right) {
  WavRecorder& recorder = console.recorder;
  if (!recorder.file) return;
  if (recorder.buffered + 4 > recorder.buffer.size()) Flush(recorder);
  std::uint8_t* at = recorder.buffer.data() + recorder.buffered;
  Put16(at, static_cast<std::uint16_t>(left));
  Put16(at + 2, static_cast<std::uint16_t>(right));
  recorder.buffered += 4;
}

}  // namespace tarvo::sound
