#pragma once
// An in-memory host audio device of either style. The test keeps the Record, moves the play
// cursor and reads back what the ring handed over.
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
  bool cursorFails = false;
  bool writeFails = false;
  bool playFails = false;
  bool positionFails = false;
  bool stopFails = false;

  // Seen by the test.
  int opens = 0;
  int closes = 0;
  int resets = 0;
  int stops = 0;
  int plays = 0;
  int lastRate = 0;
  int lastBlockBytes = 0;
  int lastDevice = -1;
  std::vector<std::pair<int, std::vector<std::int16_t>>> queued;             // (header, block)
  std::vector<std::pair<std::uint32_t, std::vector<std::int16_t>>> written;  // (offset, block)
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

  void Queue(int header, std::span<const std::int16_t> block) override {
    record_->queued.emplace_back(header, std::vector<std::int16_t>(block.begin(), block.end()));
  }
  void Reset() override { ++record_->resets; }

  bool Clear() override {
    std::fill(record_->loop.begin(), record_->loop.end(), 0);
    return true;
  }
  bool SetPlayPosition(std::uint32_t offset) override {
    if (record_->positionFails) return false;
    record_->playCursor = offset;
    return true;
  }
  bool PlayLooping() override {
    ++record_->plays;
    return !record_->playFails;
  }
  bool Stop() override {
    ++record_->stops;
    return !record_->stopFails;
  }
  std::optional<std::uint32_t> PlayCursor() override {
    if (record_->cursorFails) return std::nullopt;
    return record_->playCursor;
  }
  bool Write(std::uint32_t offset, std::span<const std::int16_t> block) override {
    if (record_->writeFails) return false;
    record_->written.emplace_back(offset, std::vector<std::int16_t>(block.begin(), block.end()));
    std::copy(block.begin(), block.end(), record_->loop.begin() + offset / 2);
    return true;
  }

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
