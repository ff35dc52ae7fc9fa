#include "shell/input/control_codes.h"

#include <cstdio>

namespace tarvo::shell {
namespace {

constexpr std::int32_t kPlusThreshold = 0xC000;   // above: the plus half is active
constexpr std::int32_t kMinusThreshold = 0x4000;  // below: the minus half is active
constexpr std::int32_t kArmLow = 0x6FFF;          // strictly between these: near the centre
constexpr std::int32_t kArmHigh = 0x8FFF;
constexpr std::int32_t kCapturePlus = 0xBFFF;  // capture thresholds
constexpr std::int32_t kCaptureMinus = 0x3FFF;

constexpr std::int32_t kHatBase = 0x100;
enum HatDirection : std::int32_t { kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8 };

// The three angles that count as each direction; the diagonals count for both neighbours.
bool HatInDirection(std::int32_t angle, std::int32_t direction) {
  switch (direction) {
    case kHatUp: return angle == 0 || angle == 4500 || angle == 31500;
    case kHatRight: return angle == 9000 || angle == 4500 || angle == 13500;
    case kHatDown: return angle == 18000 || angle == 13500 || angle == 22500;
    case kHatLeft: return angle == 27000 || angle == 22500 || angle == 31500;
    default: return false;
  }
}

// The index in kAxisPlusCodes of an axis code, and whether it names the minus half; -1 if none.
int AxisIndex(std::int32_t code, bool& minus) {
  for (int i = 0; i < kJoystickAxes; ++i) {
    if (code == kAxisPlusCodes[i] || code == kAxisPlusCodes[i] + 1) {
      minus = code != kAxisPlusCodes[i];
      return i;
    }
  }
  return -1;
}

struct NamedControl {
  std::int32_t code;
  std::string_view name;
};

constexpr NamedControl kControlNames[] = {
    {0x101, "POV1 UP"},       {0x102, "POV1 RIGHT"},     {0x104, "POV1 DOWN"},
    {0x108, "POV1 LEFT"},     {0x111, "POV2 UP"},        {0x112, "POV2 RIGHT"},
    {0x114, "POV2 DOWN"},     {0x118, "POV2 LEFT"},      {0x121, "POV3 UP"},
    {0x122, "POV3 RIGHT"},    {0x124, "POV3 DOWN"},      {0x128, "POV3 LEFT"},
    {0x131, "POV4 UP"},       {0x132, "POV4 RIGHT"},     {0x134, "POV4 DOWN"},
    {0x138, "POV4 LEFT"},     {0x1000, "XYaxes RIGHT"},  {0x1001, "XYaxes LEFT"},
    {0x1002, "XYaxes DOWN"},  {0x1003, "XYaxes UP"},     {0x1004, "Zaxis +"},
    {0x1005, "Zaxis -"},      {0x1006, "RXYaxes RIGHT"}, {0x1007, "RXYaxes LEFT"},
    {0x1008, "RXYaxes DOWN"}, {0x1009, "RXYaxes UP"},    {0x100A, "RZaxis +"},
    {0x100B, "RZaxis -"},     {0x1100, "Slider1 +"},     {0x1101, "Slider1 -"},
    {0x1102, "Slider3 +"},    {0x1103, "Slider3 -"},
};

bool KeyDown(const KeyboardTable& keyboard, std::int32_t code) {
  return code >= 0 && code < 256 && (keyboard[code] & 0x80) != 0;
}

// ButtonState's flags in key-map order: XUP, XDOWN, XRIGHT, XLEFT, YUP, YDOWN, YRIGHT, YLEFT,
// START, A, B.
std::array<std::uint8_t*, kButtonsPerOrientation> FlagsInMapOrder(ButtonState& b) {
  return {&b.xUp,    &b.xDown, &b.xRight, &b.xLeft, &b.yUp, &b.yDown,
          &b.yRight, &b.yLeft, &b.start,  &b.a,     &b.b};
}

}  // namespace

JoystickSnapshot RestingJoystick(int buttonCount, int hatCount) {
  JoystickSnapshot joystick;
  joystick.axes.fill(kAxisCentre);
  joystick.hats.fill(kHatCentred);
  joystick.buttonCount = buttonCount;
  joystick.hatCount = hatCount;
  return joystick;
}

bool JoystickControlDown(const JoystickSnapshot& joystick, std::int32_t code) {
  if (code >= 1 && code <= 32) return (joystick.buttons[code - 1] & 0x80) != 0;
  if (code >= kHatBase && code < kHatBase + 16 * kJoystickHats) {
    const std::int32_t hat = (code - kHatBase) / 16;
    return HatInDirection(joystick.hats[hat], (code - kHatBase) % 16);
  }
  bool minus = false;
  const int axis = AxisIndex(code, minus);
  if (axis < 0) return false;
  const std::int32_t value = joystick.axes[axis];
  return minus ? value < kMinusThreshold : value > kPlusThreshold;
}

std::string_view JoystickControlName(std::int32_t code) {
  for (const NamedControl& named : kControlNames) {
    if (named.code == code) return named.name;
  }
  thread_local std::array<char, 16> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "[%d]", static_cast<int>(code));
  return {buffer.data(), static_cast<std::size_t>(length)};
}

std::int32_t CaptureJoystickControl(const JoystickSnapshot& joystick, CaptureArms& arms) {
  const int buttons =
      joystick.buttonCount < kJoystickButtons ? joystick.buttonCount : kJoystickButtons;
  for (int i = 0; i < buttons; ++i) {
    if (joystick.buttons[i] & 0x80) return i + 1;
  }
  const int hats = joystick.hatCount < kJoystickHats ? joystick.hatCount : kJoystickHats;
  for (int hat = 0; hat < hats; ++hat) {
    const std::int32_t base = kHatBase + 16 * hat;
    switch (joystick.hats[hat]) {
      case 0: return base + kHatUp;
      case 9000: return base + kHatRight;
      case 18000: return base + kHatDown;
      case 27000: return base + kHatLeft;
      default: break;
    }
  }
  for (int axis = 0; axis < kJoystickAxes; ++axis) {
    const std::int32_t value = joystick.axes[axis];
    if (value > kArmLow && value < kArmHigh) arms[axis] = true;
    if (arms[axis] && value > kCapturePlus) {
      arms[axis] = false;
      return kAxisPlusCodes[axis];
    }
    if (arms[axis] && value < kCaptureMinus) {
      arms[axis] = false;
      return kAxisPlusCodes[axis] + 1;
    }
  }
  return -1;
}

PolledInput MapControls(const KeyMap& map, const KeyboardTable* keyboard,
                        const JoystickSnapshot* joystick, bool vertical) {
  PolledInput polled;
  const auto flags = FlagsInMapOrder(polled.buttons);
  const int first = vertical ? kVXUp : kHXUp;
  if (joystick != nullptr) {
    for (int i = 0; i < kButtonsPerOrientation; ++i) {
      *flags[i] = JoystickControlDown(*joystick, map[kJoystickHalf + first + i]) ? 1 : 0;
    }
    polled.noWait = JoystickControlDown(*joystick, map[kJoystickHalf + kVSync]);
    polled.fastForwardHeld =
        JoystickControlDown(*joystick, map[kJoystickHalf + kFastForwardToggle]);
  }
  if (keyboard != nullptr) {
    for (int i = 0; i < kButtonsPerOrientation; ++i) {
      if (KeyDown(*keyboard, map[kKeyboardHalf + first + i])) *flags[i] = 1;
    }
    if (!polled.noWait) polled.noWait = KeyDown(*keyboard, map[kKeyboardHalf + kVSync]);
  }
  polled.anyButton = AnyButtonHeld(polled.buttons);
  return polled;
}

}  // namespace tarvo::shell
