#pragma once
// An in-memory host audio device of either style. The test keeps the Record, moves the play
// cursor, sets what the device holds and reads back what the ring handed over.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sound/audio_device.h"

namespace tarvo::test {

struct FakeDeviceRecord {
  // Set by the test.
  std::string openError;         // Open fails with this text when not empty
  std::uint32_t playCursor = 0;  // byte offset in the looping buffer
  std::uint32_t held = 0;        // what Held reports
  bool cursorFails = false;
  bool submitFails = false;
  bool startFails = false;
  bool stopFails = false;
  sound::DeviceCounts counts;  // what Counts reports

  // Seen by the test.
  int opens = 0;
  int closes = 0;
  int starts = 0;
  int stops = 0;
  int lastRate = 0;
  int lastBlockBytes = 0;
  int lastDevice = -1;
  std::vector<std::pair<int, std::vector<std::int16_t>>> submitted;  // (slot, block)
  std::vector<std::int16_t> loop;  // the cursor-style looping buffer
};

class FakeAudioDevice : public sound::AudioDevice {
 public:
  FakeAudioDevice(sound::DeviceStyle style, FakeDeviceRecord* record)
      : style_(style), record_(record) {}

  sound::DeviceStyle Style() const override { return style_; }

  std::string Open(int sampleRate, int blockBytes) override {
    ++record_->opens;
    record_->lastRate = sampleRate;
    record_->lastBlockBytes = blockBytes;
    if (!record_->openError.empty()) return record_->openError;
    if (style_ == sound::DeviceStyle::kCursor) record_->loop.assign(2 * blockBytes, 0x5555);
    return {};
  }
  void Close() override { ++record_->closes; }

  bool Start() override {
    ++record_->starts;
    if (record_->startFails) return false;
    std::fill(record_->loop.begin(), record_->loop.end(), 0);
    record_->playCursor = 0;
    return true;
  }
  bool Stop() override {
    ++record_->stops;
    return !record_->stopFails;
  }

  bool Submit(int slot, std::span<const std::int16_t> block) override {
    if (record_->submitFails) return false;
    record_->submitted.emplace_back(slot, std::vector<std::int16_t>(block.begin(), block.end()));
    if (style_ == sound::DeviceStyle::kCursor) {
      std::copy(block.begin(), block.end(), record_->loop.begin() + slot * block.size());
    }
    return true;
  }
  std::optional<std::uint32_t> PlayCursor() const override {
    if (style_ != sound::DeviceStyle::kCursor || record_->cursorFails) return std::nullopt;
    return record_->playCursor;
  }
  std::uint32_t Held() const override { return record_->held; }
  sound::DeviceCounts Counts() const override { return record_->counts; }

 private:
  sound::DeviceStyle style_;
  FakeDeviceRecord* record_;
};

// Device 0 is queue-style and device 1 cursor-style, as OutputDevice numbers them.
inline auto FakeDeviceMaker(FakeDeviceRecord* record) {
  return [record](int device) -> std::unique_ptr<sound::AudioDevice> {
    record->lastDevice = device;
    return std::make_unique<FakeAudioDevice>(
        device == 1 ? sound::DeviceStyle::kCursor : sound::DeviceStyle::kQueue, record);
  };
}

}  // namespace tarvo::test
