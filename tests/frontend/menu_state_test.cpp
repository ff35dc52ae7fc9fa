// The menu state as data: the command groups the table holds, and what the items show for the
// program's states, worked out without a window.
#include "shell/commands/menu_state.h"

#include <gtest/gtest.h>

#include "shell/commands/command_table.h"
#include "video/filters.h"

namespace tarvo::shell {
namespace {

TEST(MenuState, GroupSizesComeFromTheCommandTable) {
  const struct {
    int first, count;
  } groups[] = {
      {cmd::kSize1, 4},
      {cmd::kSchemeDefault, 3},
      {cmd::kFilterNormal, video::kFilterCount},
      {cmd::kRecent1, 5},
      {cmd::kLoadSlot1, kSlotCount},
      {cmd::kSaveSlot1, kSlotCount},
      {cmd::kRate12000, 3},
      {cmd::kBuffer10, 6},
      {cmd::kMono, 2},
      {cmd::kWaveOut, 2},
      {cmd::kChannel1, 8},
  };
  for (const auto& g : groups) EXPECT_EQ(GroupOf(g.first).count, g.count) << g.first;
}

TEST(MenuState, WhatTheItemsShowInEachState) {
  const struct {
    const char* name;
    Phase phase;
    LoadOutcome lastLoad;
    bool recording;
    bool colorMono, saveSlots, fileCommands, recStart, recStop, paused;
  } cases[] = {
      {"start", Phase::kNoCartridge, LoadOutcome::kNone, false,  //
       true, false, false, false, false, false},
      {"loading", Phase::kLoading, LoadOutcome::kNone, false,  //
       true, false, false, false, false, false},
      {"running", Phase::kRunning, LoadOutcome::kLoaded, false,  //
       false, true, true, true, false, false},
      {"paused", Phase::kPaused, LoadOutcome::kLoaded, false,  //
       false, true, true, true, false, true},
      {"recording", Phase::kRunning, LoadOutcome::kLoaded, true,  //
       false, true, true, false, true, false},
      {"load failed", Phase::kNoCartridge, LoadOutcome::kFailed, false,  //
       true, false, false, false, true, false},
      {"stopped", Phase::kStopped, LoadOutcome::kLoaded, false,  //
       true, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFacts facts;
    facts.phase = c.phase;
    facts.lastLoad = c.lastLoad;
    facts.recording = c.recording;
    facts.slotTimes[2] = LocalTime{};  // slot 3 has a file
    const MenuState state = ComputeMenuState(facts);
    const auto at = [&state](int command) { return state.commands.at(command); };
    EXPECT_EQ(at(cmd::kColor).enabled, c.colorMono);
    EXPECT_EQ(at(cmd::kMono).enabled, c.colorMono);
    EXPECT_EQ(at(cmd::kSaveSlot1).enabled, c.saveSlots);
    EXPECT_EQ(at(cmd::kLoadSlot1 + 2).enabled, c.saveSlots) << "its file is there";
    EXPECT_FALSE(at(cmd::kLoadSlot1).enabled) << "no file";
    EXPECT_EQ(at(cmd::kLoadFromFile).enabled, c.fileCommands);
    EXPECT_EQ(at(cmd::kSaveToFile).enabled, c.fileCommands);
    EXPECT_EQ(at(cmd::kRecStart).enabled, c.recStart);
    EXPECT_EQ(at(cmd::kRecStop).enabled, c.recStop);
    EXPECT_EQ(at(cmd::kPause).checked, c.paused);
  }
}

TEST(MenuState, RadioGroupsAndMarksFollowTheSettingsAndTheSound) {
  MenuFacts facts;
  facts.settings.videoFilter = 3;
  facts.settings.videoSize = 4;
  facts.settings.recentFiles = {"/roms/A.ws", "/roms/B.wsc", "", "", ""};
  facts.recentThere = {true, false, false, false, false};
  facts.sampleRate = 24000;
  facts.bufferMs = 320;
  facts.outputDevice = 1;
  facts.channels = {true, true, false, true, true, true, true, true};
  facts.layers = {true, false, true};
  const MenuState state = ComputeMenuState(facts);
  const auto checked = [&state](int first) {
    std::vector<int> on;
    for (int i = 0; i < GroupOf(first).count; ++i) {
      if (state.commands.at(first + i).checked) on.push_back(i);
    }
    return on;
  };
  EXPECT_EQ(checked(cmd::kFilterNormal), std::vector<int>{3});
  EXPECT_EQ(checked(cmd::kSize1), std::vector<int>{3});
  EXPECT_EQ(checked(cmd::kRate12000), std::vector<int>{1});
  EXPECT_EQ(checked(cmd::kBuffer10), std::vector<int>{5});
  EXPECT_EQ(checked(cmd::kWaveOut), std::vector<int>{1});
  EXPECT_EQ(checked(cmd::kChannel1), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(state.commands.at(cmd::kLayerForeground).checked);
  // Only real entries show; one whose file has gone is greyed.
  EXPECT_TRUE(state.recentMenuEnabled);
  EXPECT_EQ(state.commands.at(cmd::kRecent1).text, "&1 A.ws");
  EXPECT_TRUE(state.commands.at(cmd::kRecent1).enabled);
  EXPECT_FALSE(state.commands.at(cmd::kRecent1 + 1).enabled);
  EXPECT_TRUE(state.commands.at(cmd::kRecent1 + 1).visible);
  EXPECT_FALSE(state.commands.at(cmd::kRecent1 + 2).visible);
}

// Fast Forward names the key the key map gives it, as a menu writes key names.
TEST(MenuState, FastForwardShowsItsAssignedKey) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0x0F, "Tab"}, {0x21, "F"}, {0x58, "F12"}, {0xFF, ""}};
  for (const auto& [code, text] : cases) {
    MenuFacts facts;
    facts.settings.keyMap[kKeyboardHalf + kFastForwardToggle] = code;
    EXPECT_EQ(ComputeMenuState(facts).commands.at(cmd::kFastForward).keyText, text) << code;
  }
}

}  // namespace
}  // namespace tarvo::shell
