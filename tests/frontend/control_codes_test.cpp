// Control codes over a device reading: what counts as pressed, what the key dialog captures,
// the names shown, and the poll's mapping of the two halves of the key map.
#include <gtest/gtest.h>

#include <string>

#include "shell/input/control_codes.h"
#include "shell/input/key_map.h"
#include "shell/input/key_table.h"

namespace tarvo::shell {
namespace {

TEST(ControlCodes, ActiveWhenTheRuleSays) {
  struct Case {
    const char* name;
    void (*set)(JoystickSnapshot&);
    std::int32_t code;
    bool active;
  };
  const Case cases[] = {
      {"hat 4500 is up", [](JoystickSnapshot& j) { j.hats[0] = 4500; }, 0x101, true},
      {"hat 4500 is right", [](JoystickSnapshot& j) { j.hats[0] = 4500; }, 0x102, true},
      {"hat 4500 is not down", [](JoystickSnapshot& j) { j.hats[0] = 4500; }, 0x104, false},
      {"hat 4500 is not left", [](JoystickSnapshot& j) { j.hats[0] = 4500; }, 0x108, false},
      {"hat 31500 is left", [](JoystickSnapshot& j) { j.hats[0] = 31500; }, 0x108, true},
      {"hat 2 at 18000 is down", [](JoystickSnapshot& j) { j.hats[1] = 18000; }, 0x114, true},
      {"hat 2 at 18000 leaves hat 1", [](JoystickSnapshot& j) { j.hats[1] = 18000; }, 0x104, false},
      {"hat 4 at 0 is up", [](JoystickSnapshot& j) { j.hats[3] = 0; }, 0x131, true},
      {"a centred hat is no direction", [](JoystickSnapshot&) {}, 0x101, false},
      {"X at 0xC000 is not plus", [](JoystickSnapshot& j) { j.axes[0] = 0xC000; }, 0x1000, false},
      {"X at 0xC001 is plus", [](JoystickSnapshot& j) { j.axes[0] = 0xC001; }, 0x1000, true},
      {"Y at 0x4000 is not minus", [](JoystickSnapshot& j) { j.axes[1] = 0x4000; }, 0x1003, false},
      {"Y at 0x3FFF is minus", [](JoystickSnapshot& j) { j.axes[1] = 0x3FFF; }, 0x1003, true},
      {"Y at 0x3FFF is not plus", [](JoystickSnapshot& j) { j.axes[1] = 0x3FFF; }, 0x1002, false},
      {"second slider minus", [](JoystickSnapshot& j) { j.axes[7] = 0; }, 0x1103, true},
      {"Z rotation plus", [](JoystickSnapshot& j) { j.axes[5] = 0xFFFF; }, 0x100A, true},
      {"button 1", [](JoystickSnapshot& j) { j.buttons[0] = 0x80; }, 1, true},
      {"button 32", [](JoystickSnapshot& j) { j.buttons[31] = 0x80; }, 32, true},
      {"button 33 never", [](JoystickSnapshot& j) { j.buttons[32] = 0x80; }, 33, false},
      {"a button needs bit 7", [](JoystickSnapshot& j) { j.buttons[0] = 0x7F; }, 1, false},
      {"0 names nothing", [](JoystickSnapshot& j) { j.buttons.fill(0x80); }, 0, false},
      {"0x100 names nothing", [](JoystickSnapshot& j) { j.hats.fill(0); }, 0x100, false},
      {"0x103 names nothing", [](JoystickSnapshot& j) { j.hats.fill(4500); }, 0x103, false},
      {"0x100C names nothing", [](JoystickSnapshot& j) { j.axes.fill(0); }, 0x100C, false},
      {"-1 names nothing", [](JoystickSnapshot& j) { j.buttons.fill(0x80); }, -1, false},
  };
  for (const Case& c : cases) {
    JoystickSnapshot joystick = RestingJoystick(40, 4);
    c.set(joystick);
    EXPECT_EQ(JoystickControlDown(joystick, c.code), c.active) << c.name;
  }
}

TEST(ControlCodes, Names) {
  EXPECT_EQ(JoystickControlName(0), "[0]");
  EXPECT_EQ(JoystickControlName(2), "[2]");
  EXPECT_EQ(JoystickControlName(33), "[33]");
  EXPECT_EQ(JoystickControlName(-5), "[-5]");
  EXPECT_EQ(JoystickControlName(0x101), "POV1 UP");
  EXPECT_EQ(JoystickControlName(0x138), "POV4 LEFT");
  EXPECT_EQ(JoystickControlName(0x1003), "XYaxes UP");
  EXPECT_EQ(JoystickControlName(0x100B), "RZaxis -");
  EXPECT_EQ(JoystickControlName(0x1102), "Slider3 +");
  EXPECT_EQ(JoystickControlName(0x103), "[259]");
  // The text of a number lives until the next call.
  const std::string first(JoystickControlName(7));
  EXPECT_EQ(first, "[7]");

  EXPECT_EQ(KeyName(0x1E), "A");
  EXPECT_EQ(KeyName(0x1C), "[ENTER]");
  EXPECT_EQ(KeyName(0x2A), "[LSHIFT]");
  EXPECT_EQ(KeyName(0x28), ":");
  EXPECT_EQ(KeyName(0x7D), "\\");
  EXPECT_EQ(KeyName(0xC8), "[UP]");
  EXPECT_EQ(KeyName(0xED), "[MEDIASELECT]");
  EXPECT_EQ(KeyName(0x00), "???");
  EXPECT_EQ(KeyName(0x56), "???");
  EXPECT_EQ(KeyName(0xEE), "???");
  EXPECT_EQ(KeyName(0xFF), "???");
  EXPECT_EQ(KeyName(-1), "???");
  EXPECT_EQ(KeyName(1000), "???");
}

TEST(ControlCodes, CaptureTakesButtonsThenStraightHatsThenArmedAxes) {
  CaptureArms arms{};
  JoystickSnapshot joystick = RestingJoystick(40, 2);
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), -1);

  joystick.buttons[32] = 0x80;  // button 33: captured, though no poll reads it
  joystick.hats[0] = 9000;
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), 33);
  EXPECT_EQ(JoystickControlName(33), "[33]");
  joystick.buttons[32] = 0;
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), 0x102);
  joystick.hats[0] = 4500;  // a diagonal gives nothing
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), -1);
  joystick.hats[0] = kHatCentred;
  joystick.hats[1] = 0;
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), 0x111);
  joystick.hats[1] = kHatCentred;
  joystick.buttons[39] = 0x80;  // beyond the button count: not looked at
  joystick.buttonCount = 39;
  EXPECT_EQ(CaptureJoystickControl(joystick, arms), -1);

  // A stick resting off-centre is taken only after it was seen near the centre.
  CaptureArms cold{};
  JoystickSnapshot pushed = RestingJoystick();
  pushed.axes.fill(0x6FFF);  // not strictly inside the centre band
  pushed.axes[0] = 0xFFFF;
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), -1);
  pushed.axes[0] = 0x8FFE;
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), -1);
  EXPECT_TRUE(cold[0]);
  EXPECT_FALSE(cold[1]);
  pushed.axes[0] = 0xBFFF;  // not beyond the capture threshold
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), -1);
  pushed.axes[0] = 0xC000;
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), 0x1000);
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), -1);  // disarmed until centred again
  pushed.axes[7] = 0x8000;
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), -1);
  pushed.axes[7] = 0x3FFE;
  EXPECT_EQ(CaptureJoystickControl(pushed, cold), 0x1103);
}

KeyboardTable Keys(std::initializer_list<int> down) {
  KeyboardTable keys{};
  for (int code : down) keys[code] = 0x80;
  return keys;
}

std::string Pressed(const ButtonState& b) {
  std::string s;
  const std::pair<const char*, std::uint8_t> flags[] = {
      {"xu ", b.xUp},      {"xd ", b.xDown}, {"xr ", b.xRight}, {"xl ", b.xLeft},
      {"yu ", b.yUp},      {"yd ", b.yDown}, {"yr ", b.yRight}, {"yl ", b.yLeft},
      {"start ", b.start}, {"a ", b.a},      {"b ", b.b}};
  for (const auto& [name, on] : flags) {
    EXPECT_LE(on, 1);
    if (on) s += name;
  }
  return s;
}

TEST(ControlCodes, TheDefaultMapByOrientation) {
  const KeyMap map = DefaultKeyMap();
  struct Case {
    KeyboardTable keys;
    std::string horizontal, vertical;
  };
  const Case cases[] = {
      {Keys({0xC8}), "xu ", "yu "},
      {Keys({0xD0, 0xCD}), "xd xr ", "yd yr "},
      {Keys({0xCB}), "xl ", "yl "},
      {Keys({0x11, 0x1F}), "yu yd ", "xu xd "},
      {Keys({0x20, 0x1E}), "yr yl ", "xr xl "},
      {Keys({0x1C, 0x2E, 0x2D}), "start a b ", "start a b "},
      {Keys({0x39, 0x58, 0x2A}), "", ""},  // NO WAIT, the screenshot key and Shift drive no button
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pressed(MapControls(map, &c.keys, nullptr, false).buttons), c.horizontal);
    EXPECT_EQ(Pressed(MapControls(map, &c.keys, nullptr, true).buttons), c.vertical);
  }

  JoystickSnapshot pad = RestingJoystick(12, 1);
  pad.axes[0] = 0xFFFF;  // stick right
  pad.hats[0] = 4500;    // hat up and right
  pad.buttons[6] = 0x80;
  pad.buttons[1] = 0x80;
  EXPECT_EQ(Pressed(MapControls(map, nullptr, &pad, false).buttons), "xr yu yr start a ");
  EXPECT_EQ(Pressed(MapControls(map, nullptr, &pad, true).buttons), "xr yr start ");
  // The keyboard's keys are added to the joystick's controls.
  const KeyboardTable keys = Keys({0x2D});
  EXPECT_EQ(Pressed(MapControls(map, &keys, &pad, false).buttons), "xr yu yr start a b ");
}

TEST(ControlCodes, NoWaitFromEitherDevice) {
  const KeyMap map = DefaultKeyMap();
  const KeyboardTable space = Keys({0x39});
  const KeyboardTable none{};
  JoystickSnapshot button8 = RestingJoystick(12, 0);
  button8.buttons[7] = 0x80;
  const JoystickSnapshot resting = RestingJoystick(12, 0);
  for (const bool vertical : {false, true}) {
    EXPECT_TRUE(MapControls(map, &space, nullptr, vertical).noWait);
    EXPECT_TRUE(MapControls(map, &space, &resting, vertical).noWait);
    EXPECT_TRUE(MapControls(map, &none, &button8, vertical).noWait);
    EXPECT_TRUE(MapControls(map, &space, &button8, vertical).noWait);
    EXPECT_FALSE(MapControls(map, &none, &resting, vertical).noWait);
    EXPECT_FALSE(MapControls(map, nullptr, nullptr, vertical).noWait);
  }
}

TEST(ControlCodes, EntriesThatNameNothingNeverMatch) {
  KeyMap map = DefaultKeyMap();
  map[kKeyboardHalf + kHXUp] = 256;  // from a hand-edited settings file
  map[kKeyboardHalf + kHXDown] = -1;
  map[kKeyboardHalf + kHA] = 0x1C + 256;
  map[kJoystickHalf + kHXRight] = 0;
  map[kJoystickHalf + kHB] = 33;
  KeyboardTable all;
  all.fill(0x80);
  JoystickSnapshot pad = RestingJoystick(128, 4);
  pad.buttons.fill(0x80);
  const ButtonState keys = MapControls(map, &all, nullptr, false).buttons;
  EXPECT_EQ(keys.xUp + keys.xDown + keys.a, 0);
  EXPECT_EQ(keys.xRight + keys.b, 2);
  const ButtonState joy = MapControls(map, nullptr, &pad, false).buttons;
  EXPECT_EQ(joy.xRight + joy.b, 0);
  EXPECT_EQ(joy.start + joy.a, 2);
}

TEST(KeyMapDefaults, TheFiftyEntries) {
  const KeyMap map = DefaultKeyMap();
  EXPECT_EQ(kKeyMapNames[0], "KEY_HXUP");
  EXPECT_EQ(kKeyMapNames[23], "KEY_SSHOT");
  EXPECT_EQ(kKeyMapNames[24], "KEY_FFWD");
  EXPECT_EQ(kKeyMapNames[25], "JOY_HXUP");
  EXPECT_EQ(kKeyMapNames[49], "JOY_FFWD");
  const std::pair<std::string_view, std::int32_t> spot[] = {
      {"KEY_HXUP", 0xC8},  {"KEY_HYLEFT", 0x1E},  {"KEY_HSTART", 0x1C},   {"KEY_HA", 0x2E},
      {"KEY_VXUP", 0x11},  {"KEY_VYRIGHT", 0xCD}, {"KEY_VB", 0x2D},       {"KEY_VSYNC", 0x39},
      {"KEY_SSHOT", 0x58}, {"JOY_HXUP", 0x1003},  {"JOY_HYDOWN", 0x104},  {"JOY_HB", 1},
      {"JOY_VXUP", 4},     {"JOY_VXLEFT", 3},     {"JOY_VYLEFT", 0x1001}, {"JOY_VA", 6},
      {"JOY_VSYNC", 8},    {"JOY_SSHOT", 9},      {"KEY_FFWD", 0x0F},     {"JOY_FFWD", 10},
  };
  for (const auto& [name, code] : spot) {
    int index = -1;
    for (int i = 0; i < kKeyMapSize; ++i) {
      if (kKeyMapNames[i] == name) index = i;
    }
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(map[index], code) << name;
  }
}

}  // namespace
}  // namespace tarvo::shell
