#pragma once
// The session in front of the machine: the one console, what the game is doing (one phase), the
// pacing against the clock with the skip rate and NO WAIT, and every step the desktop program
// takes on the machine. Plain C++ on the program's one thread: the window shows what the steps
// return and never reaches into the machine's record.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cart/file_io.h"
#include "cart/image_file.h"
#include "core/host_hooks.h"
#include "core/machine_kind.h"
#include "core/notices.h"
#include "link/link_session.h"
#include "shell/session/pacing.h"
#include "sound/audio_device.h"
#include "video/screenshot.h"
#include "video/video_state.h"

namespace tarvo {
struct Console;
}

namespace tarvo::shell {

struct Settings;

enum class Phase : std::uint8_t {
  kNoCartridge,  // none chosen, or the last one failed to load
  kLoading,      // chosen; it loads at the next step
  kRunning,
  kPaused,   // loaded and held: Pause, auto-pause, the map viewer
  kStopped,  // ended by Stop; nothing runs until the next open
};

// How the last cartridge load went.
enum class LoadOutcome : std::uint8_t { kNone, kLoaded, kFailed };

// One screen layer the video commands switch on and off.
enum class Layer : std::uint8_t { kBackground, kForeground, kSprites };

// What the window shows of the machine, read-only.
struct FrameView {
  const video::FrameBuffer& picture;  // the last frame drawn
  std::uint8_t segments = 0;          // the LCD segment byte (port 0x15)
  int orientation = 0;                // 0..3 quarter turns; odd is vertical
};

// What one step changed.
struct StepResult {
  int sleepMs = 0;  // how long to wait before the next step
  enum class Load : std::uint8_t { kNone, kLoaded, kFailed } load = Load::kNone;
  std::string failedPath;  // the cartridge that failed to load, and why
  cart::ImageProblem problem = cart::ImageProblem::kNone;
  bool frameDrawn = false;
  bool presentDue = false;   // the frame drawn is painted (fast-forward paints fewer)
  bool linkWaiting = false;  // a frame waits for the link partner's: the link's socket wakes us
  std::optional<std::string> rateText;    // the frame rate of the last second, when due
  std::optional<video::ShotResult> shot;  // the screenshot, when one was taken
};

// The input sink: what the console's poll asks on one line, and what it answers.
struct InputLine {
  bool firstLine = false;  // the frame's first line: the devices are read again
  bool vertical = false;   // the console is held upright
};
using InputPoll = std::function<bool(const InputLine& line, ButtonState& buttons, bool& noWait)>;

// The title of a loaded cartridge: "WonderWitch - Tarvo" for a WonderWitch cartridge, else the
// developer code, C or 0 by the system flag, the cart id in two hexadecimal digits, " - Tarvo".
std::string CartridgeTitle(const Console& console);

// Battery saves while a game runs: the cartridge RAM and EEPROMs are compared once a second and
// written once they have stayed unchanged for a while (or kept changing for long), never more
// often than the gap, between frames, so a crash or a kill loses at most a few seconds.
constexpr std::uint32_t kBatteryCheckMs = 1000;
constexpr std::uint32_t kBatteryQuietMs = 2000;
constexpr std::uint32_t kBatteryLongestMs = 10000;
constexpr std::uint32_t kBatteryGapMs = 5000;

class Session {
 public:
  Session();
  // A session in front of a console made elsewhere (a test's, with its own program).
  explicit Session(std::unique_ptr<Console> console);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The machine for its own free functions (sound settings, state files, XMODEM, memory tools);
  // its fields are read and written only here.
  Console& machine() { return *console_; }
  const Console& machine() const { return *console_; }

  Phase phase() const { return phase_; }
  LoadOutcome lastLoad() const { return lastLoad_; }
  bool running() const { return phase_ == Phase::kRunning; }
  // Chosen: waiting to load, running or paused.
  bool hasCartridge() const;
  // Loaded, not only chosen: one waiting for the next step may yet fail to load.
  bool cartridgeLoaded() const { return phase_ == Phase::kRunning || phase_ == Phase::kPaused; }
  const std::string& cartridgePath() const { return cartridgePath_; }
  std::string cartridgeTitle() const { return CartridgeTitle(*console_); }

  // Where the battery files and Tarvo.eep live; taken at the next load.
  void setFolders(const std::string& programFolder, const std::string& sramDir);
  // The machine kind and chip, applied at the next reset or cartridge load.
  void setMachineSetup(const core::MachineSetup& setup) { setup_ = setup; }

  // Makes `path` the cartridge the next step loads, after unloading the one in memory (the caller
  // stops a running or paused game first). A path longer than 1,023 characters is refused:
  // nothing changes and false is returned.
  bool open(const std::string& path);
  // Whether `path` reads as a cartridge image, checked without touching the machine or its log;
  // `why` says what is wrong when it does not.
  bool canLoad(const std::string& path, cart::ImageProblem& why);
  // The step of the idle loop at `now` ms: the waiting load, the frames due, the frame rate and
  // a requested screenshot.
  StepResult step(std::uint32_t now, const Settings& settings);
  // Running to paused (playback stops, changed battery memories are written); false when nothing
  // was running.
  bool pause();
  // Paused to running; false when no game is loaded.
  bool resume();
  // The loop is held (a menu, a modal dialog, a window move): playback stops until the next step.
  // Held again before a step ran (a dialog left open), the sound device is let go as well.
  void hold();
  // Ends the game: a recording ends, playback stops, the battery files are written, the path is
  // emptied. Returns whether a recording was ended.
  bool stop();
  // Resets the machine of a chosen game; false without one.
  bool reset();
  // Shut-down: the battery files of a chosen game, then the cartridge is unloaded.
  void shutDown();

  // State files: playback stops first; false when the file could not be read or written. A state
  // is loaded only into a loaded game (running or paused); a paused one shows its picture at once.
  bool loadState(const std::string& path);
  cart::FileResult saveState(const std::string& path);

  bool layerShown(Layer layer) const;
  // Switches the layer and returns whether it is shown now.
  bool toggleLayer(Layer layer);
  // Turns the console by quarter turns (1 right, -1 left).
  void turn(int quarterTurns);
  int orientation() const;

  FrameView frame() const;
  // The failures recorded since the last call, oldest first.
  std::vector<core::Notice> takeNotices();

  int skipRate() const { return skipRate_; }
  // The skip rate one up or down, round 0..9.
  void changeSkipRate(int step) { skipRate_ = (skipRate_ + 10 + step % 10) % 10; }
  bool noWait() const { return noWait_; }
  void setNoWait(bool on) { noWait_ = on; }
  // The Fast Forward toggle: on, the game runs as with NO WAIT held.
  bool fastForwardOn() const { return fastForwardOn_; }
  void setFastForward(bool on) { fastForwardOn_ = on; }
  Pacing& pacing() { return pacing_; }
  const Pacing& pacing() const { return pacing_; }

  // The next step writes the current frame as the next numbered screenshot; a paused game's frame
  // is written at once and its result returned.
  std::optional<video::ShotResult> requestScreenshot(const Settings& settings);
  bool screenshotRequested() const { return screenshotRequest_; }
  // Writes it now: the file written, or the one that could not be.
  video::ShotResult takeScreenshot(const Settings& settings);

  // The console's input poll asks `poll`; an empty one puts back the poll that reads nothing.
  void setInputPoll(InputPoll poll);
  // The maker of the host's sound devices (0 queue-style, 1 cursor-style); empty for none.
  void setAudioDeviceFactory(std::function<std::unique_ptr<sound::AudioDevice>(int)> factory);
  // The program's log and local clock for the machine.
  void setLog(std::function<void(std::string_view)> log);
  // One piece of text into the machine's log.
  void log(std::string_view text);
  void setLocalTime(std::function<LocalTime()> localTime);
  // Every byte the program writes to its serial port calls `listener`. A listener is cleared only
  // by the owner that set it, so a closing owner cannot silence the one after it.
  void setSerialListener(const void* owner, std::function<void()> listener);
  void clearSerialListener(const void* owner);

  // The link cable to another program (SIO > Link): a link not up yet moves on at every step,
  // and while it is up each frame waits for the partner's previous one.
  link::LinkSession& link() { return link_; }
  const link::LinkSession& link() const { return link_; }
  bool listenLink(const link::Address& address, std::string& error);
  bool connectLink(const link::Address& address, int waitMs, std::string& error);

 private:
  bool loadWaiting(std::uint32_t now, const Settings& settings, StepResult& result);
  // The battery memories' fingerprint, and their write when due or forced.
  std::uint64_t batteryPrint() const;
  void keepBattery(std::uint32_t now);
  void writeBatteryIfChanged(std::uint32_t now);

  std::unique_ptr<Console> console_;
  Phase phase_ = Phase::kNoCartridge;
  LoadOutcome lastLoad_ = LoadOutcome::kNone;
  std::string cartridgePath_;
  core::MachineSetup setup_{};
  std::optional<core::MachineSetup> appliedSetup_;
  Pacing pacing_;
  int skipRate_ = 0;
  bool noWait_ = false;
  bool fastForwardOn_ = false;
  bool screenshotRequest_ = false;
  bool held_ = false;  // hold() ran since the last step
  int shotCounter_ = 0;
  InputPoll inputPoll_;
  const void* serialOwner_ = nullptr;
  link::LinkSession link_;
  struct Battery {
    std::uint64_t written = 0;  // the fingerprint of what the files hold
    std::uint64_t seen = 0;     // at the last check
    std::uint32_t checkedAt = 0, changedAt = 0, dirtySince = 0, writtenAt = 0;
    bool dirty = false;
    bool failed = false;  // a write failed: no more until the next load
  } battery_;
};

}  // namespace tarvo::shell
