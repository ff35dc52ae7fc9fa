#include "shell/input/key_table.h"

#include <array>
#include <utility>

namespace tarvo::shell {
namespace {

// Linux input code -> scan code. The codes 1..83 are the same on both sides (the base PC keys);
// the rest are the extended keys and the Japanese keys.
constexpr std::pair<std::uint16_t, std::uint8_t> kLinuxToScan[] = {
    {86, 0x56},   // the key between left Shift and Z on ISO keyboards (<> on a German one)
    {87, 0x57},   // F11
    {88, 0x58},   // F12
    {89, 0x73},   // Japanese Ro
    {92, 0x79},   // Henkan
    {93, 0x70},   // Katakana/Hiragana
    {94, 0x7B},   // Muhenkan
    {96, 0x9C},   // keypad Enter
    {97, 0x9D},   // right Ctrl
    {98, 0xB5},   // keypad /
    {99, 0xB7},   // SysRq / Print
    {100, 0xB8},  // right Alt (AltGr)
    {102, 0xC7},  // Home
    {103, 0xC8},  // Up
    {104, 0xC9},  // Page Up
    {105, 0xCB},  // Left
    {106, 0xCD},  // Right
    {107, 0xCF},  // End
    {108, 0xD0},  // Down
    {109, 0xD1},  // Page Down
    {110, 0xD2},  // Insert
    {111, 0xD3},  // Delete
    {113, 0xA0},  // Mute
    {114, 0xAE},  // Volume down
    {115, 0xB0},  // Volume up
    {116, 0xDE},  // Power
    {117, 0x8D},  // keypad =
    {119, 0xC5},  // Pause
    {121, 0xB3},  // keypad ,
    {124, 0x7D},  // Yen
    {125, 0xDB},  // left Windows
    {126, 0xDC},  // right Windows
    {127, 0xDD},  // Menu (applications)
    {128, 0xE8},  // browser Stop
    {140, 0xA1},  // Calculator
    {142, 0xDF},  // Sleep
    {143, 0xE3},  // Wake
    {155, 0xEC},  // Mail
    {156, 0xE6},  // browser Favourites
    {157, 0xEB},  // My Computer
    {158, 0xEA},  // browser Back
    {159, 0xE9},  // browser Forward
    {163, 0x99},  // next track
    {164, 0xA2},  // play/pause
    {165, 0x90},  // previous track
    {166, 0xA4},  // media stop
    {172, 0xB2},  // browser Home
    {173, 0xE7},  // browser Refresh
    {183, 0x64},  // F13
    {184, 0x65},  // F14
    {185, 0x66},  // F15
    {217, 0xE5},  // browser Search
    {226, 0xED},  // media select
};

constexpr int kX11Offset = 8;  // X11 key codes are the Linux input codes plus 8

constexpr std::array<std::uint8_t, 256> MakeX11Table() {
  std::array<std::uint8_t, 256> table{};
  for (int input = 1; input <= 0x53; ++input) {
    table[input + kX11Offset] = static_cast<std::uint8_t>(input);
  }
  for (const auto& [input, scan] : kLinuxToScan) {
    if (input + kX11Offset < 256) table[input + kX11Offset] = scan;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kX11ToScan = MakeX11Table();

// Scan code -> name, after a Japanese keyboard's labels.
constexpr std::pair<std::uint8_t, std::string_view> kNamedKeys[] = {
    {0x01, "[ESC]"},
    {0x02, "1"},
    {0x03, "2"},
    {0x04, "3"},
    {0x05, "4"},
    {0x06, "5"},
    {0x07, "6"},
    {0x08, "7"},
    {0x09, "8"},
    {0x0A, "9"},
    {0x0B, "0"},
    {0x0C, "-"},
    {0x0D, "^"},
    {0x0E, "[BS]"},
    {0x0F, "[TAB]"},
    {0x10, "Q"},
    {0x11, "W"},
    {0x12, "E"},
    {0x13, "R"},
    {0x14, "T"},
    {0x15, "Y"},
    {0x16, "U"},
    {0x17, "I"},
    {0x18, "O"},
    {0x19, "P"},
    {0x1A, "["},
    {0x1B, "]"},
    {0x1C, "[ENTER]"},
    {0x1D, "[LCTRL]"},
    {0x1E, "A"},
    {0x1F, "S"},
    {0x20, "D"},
    {0x21, "F"},
    {0x22, "G"},
    {0x23, "H"},
    {0x24, "J"},
    {0x25, "K"},
    {0x26, "L"},
    {0x27, ";"},
    {0x28, ":"},
    {0x29, "]"},
    {0x2A, "[LSHIFT]"},
    {0x2B, "\\"},
    {0x2C, "Z"},
    {0x2D, "X"},
    {0x2E, "C"},
    {0x2F, "V"},
    {0x30, "B"},
    {0x31, "N"},
    {0x32, "M"},
    {0x33, ","},
    {0x34, "."},
    {0x35, "/"},
    {0x36, "[RSHIFT]"},
    {0x37, "[*]"},
    {0x38, "[LALT]"},
    {0x39, "[SPACE]"},
    {0x3A, "[CAPS]"},
    {0x3B, "[F1]"},
    {0x3C, "[F2]"},
    {0x3D, "[F3]"},
    {0x3E, "[F4]"},
    {0x3F, "[F5]"},
    {0x40, "[F6]"},
    {0x41, "[F7]"},
    {0x42, "[F8]"},
    {0x43, "[F9]"},
    {0x44, "[F10]"},
    {0x45, "[NUMLOCK]"},
    {0x46, "[SCRLLK]"},
    {0x47, "[7]"},
    {0x48, "[8]"},
    {0x49, "[9]"},
    {0x4A, "[-]"},
    {0x4B, "[4]"},
    {0x4C, "[5]"},
    {0x4D, "[6]"},
    {0x4E, "[+]"},
    {0x4F, "[1]"},
    {0x50, "[2]"},
    {0x51, "[3]"},
    {0x52, "[0]"},
    {0x53, "[.]"},
    {0x57, "[F11]"},
    {0x58, "[F12]"},
    {0x64, "[F13]"},
    {0x65, "[F14]"},
    {0x66, "[F15]"},
    {0x70, "[KANA]"},
    {0x79, "[HENKAN]"},
    {0x7B, "[MUHENKAN]"},
    {0x7D, "\\"},
    {0x8D, "[=]"},
    {0x90, "^"},
    {0x91, "@"},
    {0x92, ":"},
    {0x93, "[UNDERLINE]"},
    {0x94, "[KANJI]"},
    {0x95, "[STOP]"},
    {0x96, "[AX]"},
    {0x97, "[UNLABELED]"},
    {0x99, "[JIKOUHO]"},
    {0x9C, "[enter]"},
    {0x9D, "[RCTRL]"},
    {0xA0, "[MUTE]"},
    {0xA1, "[CALCULATOR]"},
    {0xA2, "[PLAYPAUSE]"},
    {0xA4, "[MEDIASTOP]"},
    {0xAE, "[VOLUME-]"},
    {0xB0, "[VOLUME+]"},
    {0xB2, "[WEBHOME]"},
    {0xB3, "[,]"},
    {0xB5, "[/]"},
    {0xB7, "[SYSRQ]"},
    {0xB8, "[RALT]"},
    {0xC5, "[PAUSE]"},
    {0xC7, "[HOME]"},
    {0xC8, "[UP]"},
    {0xC9, "[PgUP]"},
    {0xCB, "[LEFT]"},
    {0xCD, "[RIGHT]"},
    {0xCF, "[END]"},
    {0xD0, "[DOWN]"},
    {0xD1, "[PgDn]"},
    {0xD2, "[INSERT]"},
    {0xD3, "[DELETE]"},
    {0xDB, "[LWIN]"},
    {0xDC, "[RWIN]"},
    {0xDD, "[APPS]"},
    {0xDE, "[POWER]"},
    {0xDF, "[SLEEP]"},
    {0xE3, "[WAKE]"},
    {0xE5, "[WEBSEARCH]"},
    {0xE6, "[WEBFAVORITES]"},
    {0xE7, "[WEBREFRESH]"},
    {0xE8, "[WEBSTOP]"},
    {0xE9, "[WEBFORWARD]"},
    {0xEA, "[WEBBACK]"},
    {0xEB, "[MYCOMPUTER]"},
    {0xEC, "[MAIL]"},
    {0xED, "[MEDIASELECT]"},
};

constexpr int kNamedCodes = 0xEE;  // names exist for 0x00..0xED

constexpr std::array<std::string_view, kNamedCodes> MakeKeyNames() {
  std::array<std::string_view, kNamedCodes> names{};
  for (auto& name : names) name = kUnnamedKey;
  for (const auto& [code, name] : kNamedKeys) names[code] = name;
  return names;
}

constexpr std::array<std::string_view, kNamedCodes> kKeyNames = MakeKeyNames();

}  // namespace

std::uint8_t ScanCodeFromX11Keycode(std::uint32_t keycode) {
  return keycode < kX11ToScan.size() ? kX11ToScan[keycode] : 0;
}

std::string_view KeyName(std::int32_t code) {
  return code >= 0 && code < kNamedCodes ? kKeyNames[code] : kUnnamedKey;
}

}  // namespace tarvo::shell
