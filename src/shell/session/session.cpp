#include "shell/session/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "cart/battery.h"
#include "cart/cartridge.h"
#include "cart/footer.h"
#include "cart/save_state.h"
#include "core/console.h"
#include "core/frame.h"
#include "core/machine.h"
#include "core/memory.h"
#include "shell/session/state_slots.h"
#include "shell/settings/command_line.h"
#include "shell/settings/settings.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/wav.h"
#include "video/display.h"
#include "video/renderer.h"
#include "video/screenshot.h"

namespace tarvo::shell {

namespace {

constexpr std::size_t kWonderWitchSram = 0x40000;

bool NothingHeld(const InputLine&, ButtonState& buttons, bool& noWait) {
  noWait = false;
  return AnyButtonHeld(buttons);
}

}  // namespace

Session::Session() : Session(MakeConsole()) {}

Session::Session(std::unique_ptr<Console> console) : console_(std::move(console)) {
  setInputPoll({});
}

Session::~Session() = default;

bool Session::hasCartridge() const {
  return phase_ == Phase::kLoading || cartridgeLoaded();
}

std::string CartridgeTitle(const Console& console) {
  if (console.memory.cartSram.size() == kWonderWitchSram) return "WonderWitch - Tarvo";
  const cart::CartridgeFooter& footer = console.cart.footer;
  const std::string code(cart::DeveloperCode(footer.developerId));
  char title[64];
  std::snprintf(title, sizeof title, "%s%c%02X - %s", code.c_str(),
                footer.systemFlag != 0 ? 'C' : '0', footer.cartId, "Tarvo");
  return title;
}

void Session::setFolders(const std::string& programFolder, const std::string& sramDir) {
  console_->cart.folders.programFolder = programFolder;
  console_->cart.folders.sramDir = sramDir;
}

bool Session::open(const std::string& path) {
  if (path.size() > kMaxPathLength) return false;
  cart::UnloadCartridge(*console_);
  cartridgePath_ = path;
  phase_ = Phase::kLoading;
  return true;
}

bool Session::canLoad(const std::string& path, cart::ImageProblem& why) {
  // The real load logs the header; this look ahead of it stays quiet.
  auto log = std::exchange(console_->hooks.log, [](std::string_view) {});
  const bool readable = cart::ReadCartridgeImage(*console_, path, &why).has_value();
  console_->hooks.log = std::move(log);
  return readable;
}

bool Session::loadWaiting(std::uint32_t now, const Settings& settings, StepResult& result) {
  Console& console = *console_;
  console.cart.folders.sramDir = settings.sramDir;
  console.cart.folders.programFolder = settings.programFolder;
  console.setup = setup_;
  if (!cart::StartCartridge(console, cartridgePath_, settings.videoSystem == 1,
                            settings.colourScheme, &result.problem)) {
    result.failedPath = std::exchange(cartridgePath_, {});
    phase_ = Phase::kNoCartridge;
    lastLoad_ = LoadOutcome::kFailed;
    return false;
  }
  phase_ = Phase::kRunning;
  lastLoad_ = LoadOutcome::kLoaded;
  pacing_.timeBase = now;
  pacing_.lastRateUpdate = now;
  pacing_.remainder = 0;
  pacing_.framesRun = 0;
  pacing_.extraFrames = 0;
  shotCounter_ = 0;
  const std::uint64_t print = batteryPrint();
  battery_ = {print, print, now, now, now, now, false, false};
  return true;
}

std::uint64_t Session::batteryPrint() const {
  // FNV-1a over every byte the battery files keep.
  std::uint64_t hash = 0xCBF29CE484222325ull;
  const auto add = [&hash](std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3ull;
    hash = (hash ^ bytes.size()) * 0x100000001B3ull;
  };
  const core::Memories& memory = console_->memory;
  add(memory.cartSram);
  add(memory.cartEeprom);
  add(memory.internalEeprom);
  // A WonderWitch cartridge writes its flash back too.
  if (core::IsWonderWitch(memory)) add(memory.romImage);
  return hash;
}

void Session::keepBattery(std::uint32_t now) {
  if (now - battery_.checkedAt < kBatteryCheckMs) return;
  battery_.checkedAt = now;
  const std::uint64_t print = batteryPrint();
  if (print != battery_.seen) {
    battery_.seen = print;
    battery_.changedAt = now;
    if (!battery_.dirty) battery_.dirtySince = now;
    battery_.dirty = print != battery_.written;
  }
  if (!battery_.dirty || now - battery_.writtenAt < kBatteryGapMs) return;
  if (now - battery_.changedAt >= kBatteryQuietMs ||
      now - battery_.dirtySince >= kBatteryLongestMs) {
    writeBatteryIfChanged(now);
  }
}

void Session::writeBatteryIfChanged(std::uint32_t now) {
  if (cartridgePath_.empty()) return;
  const std::uint64_t print = batteryPrint();
  battery_.seen = print;
  battery_.dirty = false;
  if (print == battery_.written || battery_.failed) return;
  // A folder that cannot be written is said once; Stop and Exit try again.
  battery_.failed = !cart::SaveBatteryFiles(*console_, cartridgePath_);
  battery_.written = print;
  battery_.writtenAt = now;
}

bool Session::listenLink(const link::Address& address, std::string& error) {
  return link::StartListening(link_, address, link::CartridgeName(*console_), error);
}

bool Session::connectLink(const link::Address& address, int waitMs, std::string& error) {
  return link::StartConnecting(link_, address, link::CartridgeName(*console_), waitMs, error);
}

StepResult Session::step(std::uint32_t now, const Settings& settings) {
  StepResult result;
  held_ = false;
  if (link_.phase == link::LinkPhase::kListening || link_.phase == link::LinkPhase::kHandshake) {
    link::PollLink(link_, 0);
  }
  link::KeepLinkAlive(link_);
  if (phase_ == Phase::kLoading) {
    if (!loadWaiting(now, settings, result)) {
      result.load = StepResult::Load::kFailed;
      return result;
    }
    result.load = StepResult::Load::kLoaded;
  }
  if (phase_ != Phase::kRunning) {
    // Nothing plays until a game runs again: no host thread wakes for the sound meanwhile.
    sound::ReleaseDevice(*console_);
    const bool linkBusy = link_.phase == link::LinkPhase::kListening ||
                          link_.phase == link::LinkPhase::kHandshake ||
                          link_.phase == link::LinkPhase::kLinked;
    result.sleepMs = linkBusy ? kSleepLinkIdle : kWaitForEvent;
    return result;
  }
  Console& console = *console_;
  sound::StartPlayback(console);

  const bool fastForward = noWait_ || fastForwardOn_;  // the frames' input poll updates NO WAIT
  if (fastForward != pacing_.fastForwarding) {
    pacing_.fastForwarding = fastForward;
    pacing_.fastStart = now;
    pacing_.fastFrames = 0;
  }
  int allowance = kMaxFramesPerStep + 1;
  if (fastForward) {
    const int limit = std::clamp(settings.fastForwardLimit, 0, 3);
    allowance = FastForwardAllowance(now, pacing_.fastStart, pacing_.fastFrames,
                                     kFastForwardFactors[static_cast<std::size_t>(limit)]);
  }
  if (allowance == 0) {
    result.sleepMs = kSleepFastForwardLimit;
    return result;
  }
  const FramePlan plan = PlanFrames(
      {now, pacing_.timeBase, pacing_.remainder, pacing_.skipIndex, skipRate_, fastForward});
  pacing_.timeBase = plan.timeBase;
  pacing_.remainder = plan.remainder;
  pacing_.skipIndex = plan.skipIndex;
  if (plan.framesToRun == 0) {
    result.sleepMs = plan.sleepMs;
    return result;
  }
  if (plan.extraFrame) ++pacing_.extraFrames;
  // Linked, a frame runs only when the partner's last one has come, never waiting here: the step
  // ends early and the link's socket wakes the loop. Every linked frame is drawn.
  const int toRun = std::min(plan.framesToRun, allowance);
  int ran = 0;
  for (int frame = 1; frame <= toRun; ++frame) {
    if (link::LinkFrameGate(link_, 0) == link::FrameGate::kWait) break;
    link::RunLinkFrame(console, link_, frame == toRun || link_.phase == link::LinkPhase::kLinked);
    ++pacing_.framesRun;
    ++ran;
  }
  result.linkWaiting = ran < toRun;
  if (fastForward) pacing_.fastFrames += static_cast<std::uint64_t>(ran);
  if (ran == 0) {
    result.sleepMs = kSleepNoFrameDue;
    return result;
  }
  core::UpdateOrientation(console);
  result.frameDrawn = true;
  result.presentDue = PresentDue(fastForward, now, pacing_.lastPresent);
  if (result.presentDue) pacing_.lastPresent = now;

  if (now - pacing_.lastRateUpdate >= kRateInterval) {
    const int shown = pacing_.framesRun + pacing_.extraFrames;
    pacing_.lastRateUpdate = now;
    pacing_.framesRun = 0;
    pacing_.extraFrames = 0;
    result.rateText = RateText(shown, skipRate_);
    const std::string linkText = link::LinkStatusText(link_);
    if (!linkText.empty()) *result.rateText += "   " + linkText;
  }
  if (screenshotRequest_) {
    screenshotRequest_ = false;
    result.shot = takeScreenshot(settings);
  }
  keepBattery(now);
  return result;
}

bool Session::pause() {
  if (phase_ != Phase::kRunning) return false;
  sound::StopPlayback(*console_);
  phase_ = Phase::kPaused;
  writeBatteryIfChanged(battery_.checkedAt);
  return true;
}

bool Session::resume() {
  if (!cartridgeLoaded()) return false;
  phase_ = Phase::kRunning;
  return true;
}

void Session::hold() {
  if (std::exchange(held_, true)) {
    sound::ReleaseDevice(*console_);
  } else {
    sound::StopPlayback(*console_);
  }
  link::KeepLinkAlive(link_);  // a partner waiting for our next frame must not give us up
}

bool Session::stop() {
  Console& console = *console_;
  const bool recording = sound::IsRecording(console);
  if (recording) sound::StopRecording(console);
  sound::StopPlayback(console);
  if (!cartridgePath_.empty()) {
    cart::SaveBatteryFiles(console, cartridgePath_);
    cartridgePath_.clear();
  }
  phase_ = Phase::kStopped;
  return recording;
}

bool Session::reset() {
  if (!hasCartridge()) return false;
  console_->setup = setup_;
  core::MachineReset(*console_);
  return true;
}

void Session::shutDown() {
  if (!cartridgePath_.empty()) cart::SaveBatteryFiles(*console_, cartridgePath_);
}

bool Session::loadState(const std::string& path) {
  // After Stop or a failed load nothing would run from it: a loaded state is refused.
  if (!cartridgeLoaded()) return false;
  sound::StopPlayback(*console_);
  if (!cart::LoadState(*console_, path)) return false;
  // A held game shows the state's picture at once, without running emulated time.
  if (phase_ == Phase::kPaused) video::RedrawFrame(*console_);
  return true;
}

cart::FileResult Session::saveState(const std::string& path) {
  sound::StopPlayback(*console_);
  return cart::SaveState(*console_, path);
}

namespace {

bool& LayerSwitch(video::LayerSwitches& layers, Layer layer) {
  switch (layer) {
    case Layer::kBackground: return layers.screen1;
    case Layer::kForeground: return layers.screen2;
    case Layer::kSprites: break;
  }
  return layers.sprites;
}

}  // namespace

bool Session::layerShown(Layer layer) const {
  return LayerSwitch(console_->video.layers, layer);
}

bool Session::toggleLayer(Layer layer) {
  bool& shown = LayerSwitch(console_->video.layers, layer);
  shown = !shown;
  return shown;
}

void Session::turn(int quarterTurns) {
  std::uint8_t& orientation = console_->machine.orientation;
  orientation = static_cast<std::uint8_t>((orientation + 4 + quarterTurns % 4) % 4);
}

int Session::orientation() const {
  return console_->machine.orientation;
}

FrameView Session::frame() const {
  return {console_->video.frame, video::SegmentIcons(*console_), console_->machine.orientation};
}

std::vector<core::Notice> Session::takeNotices() {
  return core::TakeNotices(*console_);
}

std::optional<video::ShotResult> Session::requestScreenshot(const Settings& settings) {
  // A held game's frame is the one shown: it is written at once.
  if (phase_ == Phase::kPaused) return takeScreenshot(settings);
  if (hasCartridge()) screenshotRequest_ = true;
  return std::nullopt;
}

video::ShotResult Session::takeScreenshot(const Settings& settings) {
  const std::string& folder = settings.shotDir;
  if (!folder.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  const video::ShotFormat format =
      settings.pngScreenshots ? video::ShotFormat::Png : video::ShotFormat::Bmp;
  video::ShotCounter counter{shotCounter_};
  const bool vertical = (console_->machine.orientation & 1) != 0;
  const video::ShotResult shot = video::SaveScreenshot(
      folder, CartridgeStem(cartridgePath_), format, console_->video.frame, vertical, counter);
  shotCounter_ = counter.next;
  return shot;
}

void Session::setInputPoll(InputPoll poll) {
  inputPoll_ = poll ? std::move(poll) : InputPoll(NothingHeld);
  console_->hooks.pollInput = [this](ButtonState& buttons) {
    const InputLine line{console_->machine.lineCounter == 0,
                         (console_->machine.orientation & 1) != 0};
    return inputPoll_(line, buttons, noWait_);
  };
  noWait_ = false;
}

void Session::setAudioDeviceFactory(
    std::function<std::unique_ptr<sound::AudioDevice>(int)> factory) {
  console_->output.makeDevice = std::move(factory);
}

void Session::setLog(std::function<void(std::string_view)> log) {
  console_->hooks.log = log ? std::move(log) : [](std::string_view) {};
}

void Session::log(std::string_view text) {
  console_->hooks.log(text);
}

void Session::setLocalTime(std::function<LocalTime()> localTime) {
  console_->hooks.localTime = std::move(localTime);
}

void Session::setSerialListener(const void* owner, std::function<void()> listener) {
  serialOwner_ = owner;
  console_->hooks.serialSent = std::move(listener);
}

void Session::clearSerialListener(const void* owner) {
  if (owner != serialOwner_) return;
  serialOwner_ = nullptr;
  console_->hooks.serialSent = [] {};
}

}  // namespace tarvo::shell
