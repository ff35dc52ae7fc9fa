#pragma once
// The keyboard by physical key: the window system's key codes turned into the program's scan
// codes (the PC keyboard's set-1 codes, extended keys with bit 7 set), and the scan codes' names.
#include <cstdint>
#include <string_view>

namespace tarvo::shell {

// The scan code of an X11 key code (the Linux input code plus 8, which names the key's place on
// the keyboard whatever the layout); 0 for a key the program does not know.
std::uint8_t ScanCodeFromX11Keycode(std::uint32_t keycode);

inline constexpr std::string_view kUnnamedKey = "???";
// The name shown for a scan code; kUnnamedKey for a code without one.
std::string_view KeyName(std::int32_t code);

}  // namespace tarvo::shell
