// The output settings and the block ring. The mixer fills StagingBlocks[FillBlock]; each full
// block goes to the host device the moment it is full, and the device is never waited for.
#include "sound/output.h"

#include <algorithm>
#include <cstdint>

#include "core/console.h"
#include "core/notices.h"
#include "sound/sound.h"
#include "sound/wav.h"

namespace tarvo::sound {

namespace {

constexpr int kBlocks = 4;
constexpr int kMinRate = 12000;
constexpr int kMaxRate = 48000;
// A block holds at least one stereo sample and at most ten seconds at the highest rate.
constexpr std::int64_t kMinBlockLength = 2;
constexpr std::int64_t kMaxBlockLength = 2 * kMaxRate * 10;

void ReportSoundError(Console& console, std::string_view text) {
  core::Notify(console, core::NoticeKind::kSound, text);
}

DeviceStyle Style(const OutputState& output) {
  return output.device->Style();
}

DeviceCounts operator+(const DeviceCounts& a, const DeviceCounts& b) {
  return {a.underruns + b.underruns, a.dropped + b.dropped};
}

// Queue-style: header QueueIndex points at the staging block just filled. A header whose block
// is still queued cannot take a new one, so while the device holds more than three blocks the
// block is dropped; fast-forward thus never builds up latency.
void QueueBlock(OutputState& output) {
  const auto& block = output.stagingBlocks[output.queueIndex];
  const bool allQueued =
      output.device->Held() > static_cast<std::uint32_t>((kBlocks - 1) * output.blockBytes);
  if (allQueued || !output.device->Submit(output.queueIndex, block)) {
    ++output.ringCounts.dropped;
  }
  output.queueIndex = (output.queueIndex + 1) % kBlocks;
}

// Cursor-style: write two blocks ahead of the one playing, but never into the block just before
// the one being filled; a lagging producer jumps forward. FillBlock becomes the block written.
void WriteAhead(OutputState& output) {
  const std::optional<std::uint32_t> cursor = output.device->PlayCursor();
  if (!cursor) {
    ++output.ringCounts.dropped;
    return;
  }
  const auto bytes = static_cast<std::uint32_t>(output.blockBytes);
  int target = static_cast<int>((*cursor / bytes + 2) % kBlocks);
  if (target == (output.fillBlock + 3) % kBlocks) target = output.fillBlock;
  if (!output.device->Submit(target, output.stagingBlocks[output.fillBlock])) {
    ++output.ringCounts.dropped;
  }
  output.fillBlock = target;
}

// Reopens the output around a setting change, so the device and the blocks follow it.
template <typename Change>
void ChangeSetting(Console& console, Change change) {
  if (console.output.open) {
    CloseOutput(console);
    change(console.output);
    OpenOutput(console);
  } else {
    change(console.output);
  }
}

}  // namespace

void SetOutputDevice(Console& console, int device) {
  if (device == console.output.outputDevice) return;
  ChangeSetting(console, [device](OutputState& output) { output.outputDevice = device; });
}

int OutputDevice(const Console& console) {
  return console.output.outputDevice;
}

void SetSampleRate(Console& console, int rate) {
  rate = std::clamp(rate / kMinRate * kMinRate, kMinRate, kMaxRate);
  // The scanline step mixes 96000 / rate slices apart, whole slices only: 36000 Hz would get four
  // samples a line, the count of 48000 Hz, and play a quarter slow.
  if (rate == 36000) rate = 24000;
  if (rate == console.output.sampleRate) return;
  const int ms = BufferMs(console);
  ChangeSetting(console, [rate](OutputState& output) { output.sampleRate = rate; });
  SetBufferMs(console, ms);
}

int SampleRate(const Console& console) {
  return console.output.sampleRate;
}

namespace {

// 16-bit values per block, clamped to the ring's limits.
void SetBlockLength(Console& console, std::int64_t values) {
  const auto length =
      static_cast<std::int32_t>(std::clamp(values, kMinBlockLength, kMaxBlockLength));
  if (length == console.output.blockLength) return;
  ChangeSetting(console, [length](OutputState& output) {
    output.blockLength = length;
    output.blockBytes = length * 2;
  });
}

}  // namespace

void SetBufferMs(Console& console, int ms) {
  SetBlockLength(console, static_cast<std::int64_t>(ms) * console.output.sampleRate * 2 / 1000);
}

void SetBlockSamples(Console& console, int samples) {
  SetBlockLength(console, static_cast<std::int64_t>(samples) * 2);
}

int BufferMs(const Console& console) {
  return console.output.blockLength * 1000 / console.output.sampleRate / 2;
}

int BlockLength(const Console& console) {
  return console.output.blockLength;
}
int BlockBytes(const Console& console) {
  return console.output.blockBytes;
}

void SetMainVolume(Console& console, int volume) {
  if (volume != console.output.mainVolume) console.output.mainVolume = std::clamp(volume, 0, 15);
}

int MainVolume(const Console& console) {
  return console.output.mainVolume;
}

std::uint32_t HeldBytes(const Console& console) {
  return console.output.device ? console.output.device->Held() : 0;
}

DeviceCounts OutputCounts(const Console& console, int device) {
  const OutputState& output = console.output;
  const int d = device == 1 ? 1 : 0;
  DeviceCounts counts = output.closedCounts[d];
  if (output.device && (output.outputDevice == 1 ? 1 : 0) == d) {
    counts = counts + output.ringCounts + output.device->Counts();
  }
  return counts;
}

void OpenOutput(Console& console) {
  OutputState& output = console.output;
  if (output.open) CloseOutput(console);
  for (auto& block : output.stagingBlocks) block.assign(output.blockLength, 0);
  output.fillBlock = 0;
  output.fillPos = 0;
  output.queueIndex = 0;
  output.open = true;
  output.ringCounts = {};
  if (!output.makeDevice) return;
  std::unique_ptr<AudioDevice> device = output.makeDevice(output.outputDevice);
  if (!device) return;
  const std::string error = device->Open(output.sampleRate, output.blockBytes);
  if (!error.empty()) {
    // The program runs on without sound.
    ReportSoundError(console, error);
    return;
  }
  output.device.reset(device.release());
}

void CloseOutput(Console& console) {
  OutputState& output = console.output;
  StopPlayback(console);
  if (output.device) {
    auto& counts = output.closedCounts[output.outputDevice == 1 ? 1 : 0];
    counts = counts + output.ringCounts + output.device->Counts();
    output.device.reset();
  }
  for (auto& block : output.stagingBlocks) {
    block.clear();
    block.shrink_to_fit();
  }
  output.open = false;
}

void StartPlayback(Console& console) {
  OutputState& output = console.output;
  if (output.playing) return;
  output.playing = true;
  output.queueIndex = 0;
  output.fillBlock = 2;
  output.fillPos = 0;
  for (auto& block : output.stagingBlocks) std::fill(block.begin(), block.end(), 0);
  for (int n = 0; n <= kSweepSwitch; ++n) SourceEnable(console, n);
  if (!output.device) return;
  if (!output.device->Start()) ReportSoundError(console, "Sound play error");
  // A cursor-style device starts on its silent loop; a queue-style one gets two silent blocks
  // ahead of the first real one.
  if (Style(output) == DeviceStyle::kQueue) {
    QueueBlock(output);
    QueueBlock(output);
  }
}

void StopPlayback(Console& console) {
  OutputState& output = console.output;
  if (!output.playing) return;
  output.playing = false;
  for (int n = 0; n <= kSweepSwitch; ++n) SourceDisable(console, n);
  if (output.device && !output.device->Stop()) ReportSoundError(console, "Sound stop error");
}

void ReleaseDevice(Console& console) {
  StopPlayback(console);
  if (console.output.device) console.output.device->Release();
}

void SoundShutdown(Console& console) {
  CloseOutput(console);
  StopRecording(console);
}

void OutputSample(Console& console, std::int16_t left, std::int16_t right) {
  OutputState& output = console.output;
  if (!output.open) return;
  auto& block = output.stagingBlocks[output.fillBlock];
  block[output.fillPos] = left;
  block[output.fillPos + 1] = right;
  output.fillPos += 2;
  if (output.fillPos < output.blockLength) return;
  if (output.device) {
    if (Style(output) == DeviceStyle::kCursor) {
      WriteAhead(output);
    } else {
      QueueBlock(output);
    }
  }
  output.fillPos = 0;
  output.fillBlock = (output.fillBlock + 1) % kBlocks;
}

}  // namespace tarvo::sound
