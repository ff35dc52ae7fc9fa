#pragma once
// The key map's layout and defaults: 25 keyboard scan codes, then 25 joystick control codes.
#include <array>
#include <cstdint>
#include <string_view>

namespace tarvo::shell {

inline constexpr int kKeyMapSize = 50;
using KeyMap = std::array<std::int32_t, kKeyMapSize>;

// Offsets inside one device's half of the map.
enum KeyMapEntry : int {
  kHXUp,
  kHXDown,
  kHXRight,
  kHXLeft,
  kHYUp,
  kHYDown,
  kHYRight,
  kHYLeft,
  kHStart,
  kHA,
  kHB,
  kVXUp,
  kVXDown,
  kVXRight,
  kVXLeft,
  kVYUp,
  kVYDown,
  kVYRight,
  kVYLeft,
  kVStart,
  kVA,
  kVB,
  kVSync,              // NO WAIT
  kSShot,              // kept and edited, never polled (screenshots come from the F12 accelerator)
  kFastForwardToggle,  // each press turns fast-forward on or off
  kEntriesPerDevice
};
inline constexpr int kKeyboardHalf = 0;                  // KEY_... entries
inline constexpr int kJoystickHalf = kEntriesPerDevice;  // JOY_... entries
inline constexpr int kButtonsPerOrientation = 11;        // XUP..B

// The settings file's key names, in map order.
// clang-format off
inline constexpr std::array<std::string_view, kKeyMapSize> kKeyMapNames = {
    "KEY_HXUP", "KEY_HXDOWN", "KEY_HXRIGHT", "KEY_HXLEFT",
    "KEY_HYUP", "KEY_HYDOWN", "KEY_HYRIGHT", "KEY_HYLEFT",
    "KEY_HSTART", "KEY_HA", "KEY_HB",
    "KEY_VXUP", "KEY_VXDOWN", "KEY_VXRIGHT", "KEY_VXLEFT",
    "KEY_VYUP", "KEY_VYDOWN", "KEY_VYRIGHT", "KEY_VYLEFT",
    "KEY_VSTART", "KEY_VA", "KEY_VB",
    "KEY_VSYNC", "KEY_SSHOT", "KEY_FFWD",
    "JOY_HXUP", "JOY_HXDOWN", "JOY_HXRIGHT", "JOY_HXLEFT",
    "JOY_HYUP", "JOY_HYDOWN", "JOY_HYRIGHT", "JOY_HYLEFT",
    "JOY_HSTART", "JOY_HA", "JOY_HB",
    "JOY_VXUP", "JOY_VXDOWN", "JOY_VXRIGHT", "JOY_VXLEFT",
    "JOY_VYUP", "JOY_VYDOWN", "JOY_VYRIGHT", "JOY_VYLEFT",
    "JOY_VSTART", "JOY_VA", "JOY_VB",
    "JOY_VSYNC", "JOY_SSHOT", "JOY_FFWD",
};
// clang-format on

// The 50 defaults: held horizontally the arrows drive the X pad and W/S/D/A the Y pad; held
// vertically the two pads swap; the stick and the first hat likewise on a joystick.
constexpr KeyMap DefaultKeyMap() {
  return {
      // keyboard, horizontal: X pad, Y pad, START, A, B
      0xC8,
      0xD0,
      0xCD,
      0xCB,
      0x11,
      0x1F,
      0x20,
      0x1E,
      0x1C,
      0x2E,
      0x2D,
      // keyboard, vertical
      0x11,
      0x1F,
      0x20,
      0x1E,
      0xC8,
      0xD0,
      0xCD,
      0xCB,
      0x1C,
      0x2E,
      0x2D,
      // keyboard NO WAIT (Space), screenshot (F12), fast-forward toggle (Tab)
      0x39,
      0x58,
      0x0F,
      // joystick, horizontal: stick, first hat, buttons 7, 2, 1
      0x1003,
      0x1002,
      0x1000,
      0x1001,
      0x101,
      0x104,
      0x102,
      0x108,
      7,
      2,
      1,
      // joystick, vertical: buttons 4, 1, 2, 3, stick, buttons 7, 6, 5
      4,
      1,
      2,
      3,
      0x1003,
      0x1002,
      0x1000,
      0x1001,
      7,
      6,
      5,
      // joystick NO WAIT (button 8), screenshot (button 9), fast-forward toggle (button 10)
      8,
      9,
      10,
  };
}

}  // namespace tarvo::shell
