#pragma once
// The only way the emulated console reaches its host. Every hook has an inert default, so a
// console runs with no window, no sound device and no real clock (tests, the fuzzers).
#include <cstdint>
#include <ctime>
#include <functional>
#include <string_view>

namespace tarvo {

// The eleven console buttons, one 0/1 flag each; the keypad port reads them.
struct ButtonState {
  std::uint8_t xUp = 0, xDown = 0, xRight = 0, xLeft = 0;
  std::uint8_t yUp = 0, yDown = 0, yRight = 0, yLeft = 0;
  std::uint8_t start = 0, a = 0, b = 0;
};

inline bool AnyButtonHeld(const ButtonState& b) {
  return (b.xUp | b.xDown | b.xRight | b.xLeft | b.yUp | b.yDown | b.yRight | b.yLeft | b.start |
          b.a | b.b) != 0;
}

// A calendar reading of the host's local time, as the cartridge clock reports it.
struct LocalTime {
  int year = 2000;  // full year, e.g. 2026
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 6;  // 0..6, 0 = Sunday
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
};

// The calendar fields of a broken-down time (from localtime_r or gmtime_r).
LocalTime LocalTimeOf(const std::tm& parts);
LocalTime HostLocalTime();  // the real local time, for hosts that want it

struct HostHooks {
  // Called once per line: fills the buttons and returns true while any of them is held.
  // The default leaves the buttons as they are, so a test can set them directly.
  std::function<bool(ButtonState&)> pollInput = [](ButtonState& b) { return AnyButtonHeld(b); };
  // The console appended a byte to its serial send queue (the XMODEM transfer takes it).
  std::function<void()> serialSent = [] {};
  // One piece of log text; callers supply their own line ends.
  std::function<void(std::string_view)> log = [](std::string_view) {};
  // The host's local time, read by the cartridge clock; a fixed date by default so tests repeat.
  std::function<LocalTime()> localTime = [] { return LocalTime{}; };
};

}  // namespace tarvo
