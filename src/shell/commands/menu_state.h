#pragma once
// Menu state as data: what every command's menu item shows (enabled, checked, text, visible),
// worked out in one pure function from the facts of the session, the settings and the window.
// The window applies the result to its actions after every change.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/host_hooks.h"
#include "shell/session/session.h"
#include "shell/session/state_slots.h"
#include "shell/settings/settings.h"
#include "sound/sound_state.h"

namespace tarvo::shell {

// A run of consecutive command numbers that acts as one radio group or list.
struct CommandGroup {
  int first = 0;
  int count = 0;
  bool contains(int command) const { return command >= first && command < first + count; }
};

// The group that starts at `first`: as many consecutive numbers as the command table's popup of
// that item holds.
CommandGroup GroupOf(int first);

// What one command's item shows.
struct CommandState {
  bool enabled = true;
  bool checked = false;
  bool visible = true;
  std::optional<std::string> text;     // none keeps the table's text
  std::optional<std::string> keyText;  // the key shown after the text's tab; empty for none
};

// Everything the menus depend on, gathered at once.
struct MenuFacts {
  Phase phase = Phase::kNoCartridge;
  LoadOutcome lastLoad = LoadOutcome::kNone;
  bool recording = false;
  bool fullScreen = false;
  bool fastForward = false;  // the Fast Forward toggle is on
  Settings settings;
  int outputDevice = 0;
  int sampleRate = 0;
  int bufferMs = 0;
  std::array<bool, sound::kChannelSwitches> channels{};
  std::array<bool, 3> layers{};                                // background, foreground, sprites
  std::array<std::optional<LocalTime>, kSlotCount> slotTimes;  // the slot files' times
  std::array<bool, 5> recentThere{};                           // each recent entry's file is there
};

// Reads the facts: the session and its machine, the settings, the window's full-screen mode and
// the slot and recent files on disk.
MenuFacts GatherMenuFacts(const Session& session, const Settings& settings, bool fullScreen);

struct MenuState {
  std::map<int, CommandState> commands;
  bool recentMenuEnabled = false;  // File > Recent opens only with an entry in it
};

// The menus' state for `facts`; no command is left out that has a state of its own.
MenuState ComputeMenuState(const MenuFacts& facts);

}  // namespace tarvo::shell
