#pragma once
// What the block ring needs from a host audio device. Output is always 16-bit signed stereo,
// left first, little-endian; a block is BlockBytes long.
//
// A queue-style device plays blocks in the order they are handed over (four headers, one per
// staging block). A cursor-style device plays a looping buffer of four blocks and tells where it
// is playing; the ring decides where each new block goes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarvo::sound {

enum class DeviceStyle { kQueue, kCursor };

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual DeviceStyle Style() const = 0;

  // Creates the device for `sampleRate` with blocks of `blockBytes` (a cursor-style device gets a
  // looping buffer of four blocks). Returns an empty text on success, else the text to show.
  virtual std::string Open(int sampleRate, int blockBytes) = 0;
  // Releases whatever Open created; only called after a successful Open.
  virtual void Close() = 0;

  // Queue-style: hands block `header` (0..3) to the play queue; failures are ignored.
  virtual void Queue(int /*header*/, std::span<const std::int16_t> /*block*/) {}
  // Queue-style: drops every queued block and stops.
  virtual void Reset() {}

  // Cursor-style: fills the whole looping buffer with silence; false if it cannot be reached.
  virtual bool Clear() { return false; }
  virtual bool SetPlayPosition(std::uint32_t /*byteOffset*/) { return false; }
  virtual bool PlayLooping() { return false; }
  virtual bool Stop() { return false; }
  // The byte offset being played, or nothing when the device cannot tell.
  virtual std::optional<std::uint32_t> PlayCursor() { return std::nullopt; }
  // Copies `block` into the looping buffer at `byteOffset`; false if the buffer cannot be reached.
  virtual bool Write(std::uint32_t /*byteOffset*/, std::span<const std::int16_t> /*block*/) {
    return false;
  }
};

}  // namespace tarvo::sound
