#pragma once
// Control codes: what one key-map entry names (a scan code for the keyboard, a button, hat
// direction or axis half for the joystick), evaluated over a snapshot of the devices, so the
// mapping runs with no window system and no controller.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/host_hooks.h"
#include "shell/input/key_map.h"

namespace tarvo::shell {

// 256 keys by scan code, bit 7 set while the key is down.
using KeyboardTable = std::array<std::uint8_t, 256>;

inline constexpr int kJoystickAxes = 8;  // X, Y, Z, X rotation, Y rotation, Z rotation, 2 sliders
inline constexpr int kJoystickHats = 4;
inline constexpr int kJoystickButtons = 128;
inline constexpr std::int32_t kHatCentred = -1;
inline constexpr std::int32_t kAxisCentre = 0x8000;

// One reading of a joystick.
struct JoystickSnapshot {
  std::array<std::int32_t, kJoystickAxes> axes{};        // 0..65535
  std::array<std::int32_t, kJoystickHats> hats{};        // hundredths of a degree clockwise from up
  std::array<std::uint8_t, kJoystickButtons> buttons{};  // bit 7 set while down
  int buttonCount = 0;
  int hatCount = 0;
};

// A joystick at rest: axes centred, hats centred, no button down.
JoystickSnapshot RestingJoystick(int buttonCount = 0, int hatCount = 0);

// Axis plus codes 0x1000, 0x1002, ... 0x100A, then the sliders' 0x1100 and 0x1102; the minus
// code is the plus code + 1.
inline constexpr std::array<std::int32_t, kJoystickAxes> kAxisPlusCodes = {
    0x1000, 0x1002, 0x1004, 0x1006, 0x1008, 0x100A, 0x1100, 0x1102};

// Whether the joystick control `code` is active in `joystick`; codes that name nothing never are.
bool JoystickControlDown(const JoystickSnapshot& joystick, std::int32_t code);

// The name shown for a joystick control code. Button codes and every code without a name read
// "[n]"; the text lives in a buffer of the caller's thread that the next call overwrites.
std::string_view JoystickControlName(std::int32_t code);

// One arm flag per axis: the axis was seen near its centre since its last capture.
using CaptureArms = std::array<bool, kJoystickAxes>;

// The control freshly pressed or moved in `joystick`, for the key dialog: the first button
// down, else a hat held straight in one direction, else an armed axis pushed out; -1 for none.
std::int32_t CaptureJoystickControl(const JoystickSnapshot& joystick, CaptureArms& arms);

// The buttons and NO WAIT of one poll, and the fast-forward toggle control.
struct PolledInput {
  ButtonState buttons;
  bool noWait = false;
  bool anyButton = false;  // at least one of the eleven flags is set
  // The joystick's fast-forward toggle control is held (the keyboard's key is a window event).
  bool fastForwardHeld = false;
};

// The poll's mapping: the horizontal or vertical half of each device's entries, the keyboard's
// keys ORed over the joystick's controls. `joystick` is null when none is attached or it cannot
// be read; `keyboard` is null when the keyboard is not read.
PolledInput MapControls(const KeyMap& map, const KeyboardTable* keyboard,
                        const JoystickSnapshot* joystick, bool vertical);

}  // namespace tarvo::shell
