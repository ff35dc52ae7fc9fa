#include "shell/commands/menu_state.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "shell/commands/command_table.h"
#include "shell/input/key_table.h"
#include "shell/settings/recent_files.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/wav.h"
#include "video/filters.h"

namespace tarvo::shell {

namespace {

// A key's name as a menu shows it: "[TAB]" reads "Tab", "F" stays "F"; none for a code without
// a name.
std::string MenuKeyText(std::int32_t code) {
  const std::string_view name = KeyName(code);
  if (name == kUnnamedKey) return {};
  std::string text(name.starts_with('[') && name.ends_with(']') ? name.substr(1, name.size() - 2)
                                                                : name);
  for (std::size_t i = 1; i < text.size(); ++i) {
    text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// The commands of the items directly in the popup that holds `command`'s item.
std::vector<int> PopupCommands(int command) {
  const std::span<const MenuRow> rows = MenuTable();
  std::size_t at = 0;
  while (at < rows.size() && rows[at].command != command) ++at;
  if (at == rows.size()) return {};
  const int depth = rows[at].depth;
  std::size_t begin = at;
  while (begin > 0 && rows[begin - 1].depth >= depth) --begin;
  std::vector<int> commands;
  for (std::size_t i = begin; i < rows.size() && rows[i].depth >= depth; ++i) {
    if (rows[i].depth == depth && rows[i].row == Row::Item) commands.push_back(rows[i].command);
  }
  return commands;
}

// How often the quotient halves while above 1: the radio index of a rate or a buffer length.
int HalvingCount(int quotient) {
  int count = 0;
  while (quotient > 1) {
    quotient /= 2;
    ++count;
  }
  return count;
}

}  // namespace

CommandGroup GroupOf(int first) {
  const std::vector<int> popup = PopupCommands(first);
  CommandGroup group{first, 0};
  while (std::find(popup.begin(), popup.end(), first + group.count) != popup.end()) ++group.count;
  return group;
}

MenuFacts GatherMenuFacts(const Session& session, const Settings& settings, bool fullScreen) {
  MenuFacts facts;
  const Console& machine = session.machine();
  facts.phase = session.phase();
  facts.lastLoad = session.lastLoad();
  facts.recording = sound::IsRecording(machine);
  facts.fullScreen = fullScreen;
  facts.fastForward = session.fastForwardOn();
  facts.settings = settings;
  facts.outputDevice = sound::OutputDevice(machine);
  facts.sampleRate = sound::SampleRate(machine);
  facts.bufferMs = sound::BufferMs(machine);
  for (int i = 0; i < sound::kChannelSwitches; ++i)
    facts.channels[static_cast<std::size_t>(i)] = sound::ChannelSwitch(machine, i) != 0;
  facts.layers = {session.layerShown(Layer::kBackground), session.layerShown(Layer::kForeground),
                  session.layerShown(Layer::kSprites)};
  if (session.hasCartridge()) {
    const std::string stem = CartridgeStem(session.cartridgePath());
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      facts.slotTimes[static_cast<std::size_t>(slot - 1)] =
          FileLocalTime(SlotPath(settings.saveDir, stem, slot));
    }
  }
  for (std::size_t i = 0; i < facts.recentThere.size(); ++i) {
    const std::string& entry = settings.recentFiles[i];
    std::error_code ignored;
    facts.recentThere[i] = !entry.empty() && std::filesystem::is_regular_file(entry, ignored);
  }
  return facts;
}

MenuState ComputeMenuState(const MenuFacts& facts) {
  MenuState state;
  auto& c = state.commands;
  const Settings& settings = facts.settings;
  const bool loaded = facts.phase == Phase::kRunning || facts.phase == Phase::kPaused;
  const auto radio = [&c](int first, int index) {
    const CommandGroup group = GroupOf(first);
    for (int i = 0; i < group.count; ++i) c[group.first + i].checked = i == index;
  };
  const auto check = [&c](int command, bool on) { c[command].checked = on; };

  // The machine's model is chosen only while no game is in memory.
  c[cmd::kMono].enabled = c[cmd::kColor].enabled = !loaded;
  radio(cmd::kMono, settings.videoSystem);
  radio(cmd::kMachineClassic, settings.machine);
  radio(cmd::kSize1, settings.videoSize - 1);
  radio(cmd::kSchemeDefault, settings.colourScheme);
  radio(cmd::kFilterNormal, settings.videoFilter);
  radio(cmd::kFastLimit2, settings.fastForwardLimit);
  radio(cmd::kWaveOut, facts.outputDevice);
  radio(cmd::kRate12000, HalvingCount(facts.sampleRate / 12000));
  radio(cmd::kBuffer10, HalvingCount(facts.bufferMs / 10));
  check(cmd::kFullScreen, facts.fullScreen);
  check(cmd::kFastForward, facts.fastForward);
  c[cmd::kFastForward].keyText = MenuKeyText(settings.keyMap[kKeyboardHalf + kFastForwardToggle]);
  check(cmd::kLcdSegment, settings.lcdSegment);
  check(cmd::kPngShots, settings.pngScreenshots);
  check(cmd::kTopMost, settings.topMost);
  check(cmd::kAutoPause, settings.autoPause);
  check(cmd::kPause, facts.phase == Phase::kPaused);
  for (int i = 0; i < sound::kChannelSwitches; ++i)
    check(cmd::kChannel1 + i, facts.channels[static_cast<std::size_t>(i)]);
  check(cmd::kLayerBackground, facts.layers[0]);
  check(cmd::kLayerForeground, facts.layers[1]);
  check(cmd::kLayerSprite, facts.layers[2]);

  // The slots belong to the game in memory; a load slot needs its file.
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const std::optional<LocalTime>& written = facts.slotTimes[static_cast<std::size_t>(slot - 1)];
    CommandState& save = c[cmd::kSaveSlot1 - 1 + slot];
    CommandState& load = c[cmd::kLoadSlot1 - 1 + slot];
    save.enabled = loaded;
    load.enabled = loaded && written.has_value();
    save.text = SlotItemText(slot, true, written);
    load.text = SlotItemText(slot, false, written);
  }
  // A state file needs a game in memory to run from it or to save; the recording follows the
  // last load: a Stop leaves it as it was.
  const bool lastLoaded = facts.lastLoad == LoadOutcome::kLoaded;
  c[cmd::kLoadFromFile].enabled = c[cmd::kSaveToFile].enabled = loaded;
  c[cmd::kRecStart].enabled = lastLoaded && !facts.recording;
  c[cmd::kRecStop].enabled = facts.recording || facts.lastLoad == LoadOutcome::kFailed;

  // Only real entries show; one whose file has gone since it was listed is greyed.
  for (std::size_t i = 0; i < settings.recentFiles.size(); ++i) {
    const std::string& entry = settings.recentFiles[i];
    CommandState& item = c[cmd::kRecent1 + static_cast<int>(i)];
    item.text = RecentItemText(static_cast<int>(i), entry);
    item.visible = !entry.empty();
    item.enabled = facts.recentThere[i];
    state.recentMenuEnabled = state.recentMenuEnabled || !entry.empty();
  }
  return state;
}

}  // namespace tarvo::shell
