#pragma once
// The one path from the block ring (sound/output.h) to a host audio device.
//
// The contract, which every device honours:
// - Every call comes from the emulation thread, one at a time; nothing here is ever waited for.
// - Output is 16-bit signed stereo, left first, at the rate given to Open; a block is
//   `blockBytes` long (BlockBytes).
// - Submit copies whatever the device keeps before it returns. The span is a staging block of the
//   ring: it is not valid after the call, and no other thread (an audio callback) ever reads it.
// - Held tells how many bytes the device still holds and has not played; the ring drops a block
//   for a queue-style device that still holds all four, and the host paces by it.
// - Close is called exactly once after a successful Open: when the output closes, and when the
//   console is destroyed with the device still open. After Close nothing of the device runs.
//
// Two styles. A queue-style device plays the blocks in the order they are submitted, like four
// wave headers handed over in turn. A cursor-style device plays a looping buffer of four blocks
// over and over and tells where it is playing; the ring decides which of the four each new block
// overwrites.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarvo::sound {

enum class DeviceStyle { kQueue, kCursor };

// Counted per device from its Open on; the output adds them up per OutputDevice number.
struct DeviceCounts {
  std::uint64_t underruns = 0;  // the device needed samples and had none fresh to play
  std::uint64_t dropped = 0;    // blocks handed over and never played
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual DeviceStyle Style() const = 0;

  // Creates the device for `sampleRate` with blocks of `blockBytes`, not yet playing. Returns an
  // empty text on success, else the text to show the user.
  virtual std::string Open(int sampleRate, int blockBytes) = 0;
  virtual void Close() = 0;

  // Starts playing from silence: a queue-style device with nothing queued, a cursor-style device
  // with its whole loop silent and its play position at byte 0. False when it cannot play.
  virtual bool Start() = 0;
  // Stops playing and forgets what it holds. False when it cannot stop.
  virtual bool Stop() = 0;
  // Called only while stopped, when nothing is to play for a while (no game running): lets go
  // of the host's device, so no host thread wakes for it. The next Start takes it again.
  virtual void Release() {}

  // Hands over one full block. Queue-style: appended to the queue as header `slot` (0..3).
  // Cursor-style: copied over block `slot` of the loop. False when the block was not taken.
  virtual bool Submit(int slot, std::span<const std::int16_t> block) = 0;

  // Cursor-style: the byte offset in the loop being played; nothing when it cannot tell.
  virtual std::optional<std::uint32_t> PlayCursor() const { return std::nullopt; }

  // Bytes submitted (or, for a cursor-style device, written ahead of the play position) that
  // have not been played yet.
  virtual std::uint32_t Held() const = 0;

  // What the device itself counted since Open: underruns, and blocks it overwrote unplayed.
  virtual DeviceCounts Counts() const { return {}; }
};

}  // namespace tarvo::sound
