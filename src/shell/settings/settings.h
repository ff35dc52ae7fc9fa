#pragma once
// Tarvo.ini in the program folder: read once at start-up, written once at exit.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine_kind.h"
#include "shell/input/key_map.h"

namespace tarvo {
struct Console;
}

namespace tarvo::shell {

// The window rectangle as WIN_RECT stores it: left, top, right, bottom.
struct WindowRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Everything Tarvo.ini keeps apart from the sound settings (those live in the console's output
// record), and the folder it lives in. KeyMap (input/key_map.h): 24 keyboard scan codes, then 24
// joystick control codes, in the settings file's order (XUP, XDOWN, XRIGHT, XLEFT, YUP, YDOWN,
// YRIGHT, YLEFT, START, A, B horizontal, the same vertical, then VSYNC and SSHOT).
struct Settings;
// The machine the settings choose: the kind, and the chip of the model (mono or colour).
core::MachineSetup MachineSetupOf(const Settings& settings);

struct Settings {
  std::string programFolder;  // settings, log and Tarvo.eep live here; not stored
  std::string romDir, sramDir, saveDir, shotDir, waveDir;  // the five data folders
  std::string openDir;   // DIRECTORIES LAST_OPEN_DIR: where File > Open was last used; empty: none
  int videoFilter = 0;   // VIDEO_FILTER 0..7, in the order of commands 40101..40108
  int colourScheme = 0;  // VIDEO_COLOUR_SCHEME 0 default, 1 amber, 2 green
  int videoSystem = 1;   // VIDEO_SYSTEM 0 mono, 1 colour
  int machine = 0;       // MACHINE 0 classic, 1 hardware: taken at the next reset or load
  int videoSize = 2;     // VIDEO_SIZE 1..4
  bool lcdSegment = false;                 // VIDEO_LCD_DEGMENT: the LCD segment strip is shown
  KeyMap keyMap = DefaultKeyMap();         // KEYBOARD and JOYSTICK sections
  std::array<std::string, 5> recentFiles;  // RECENT0..RECENT4, newest first
  bool pngScreenshots = true;              // CONFIG PNG_SS
  bool topMost = false;                    // CONFIG TOP_MOST
  bool autoPause = true;                   // CONFIG AUTO_PAUSE
  int fastForwardLimit = 3;                // CONFIG FF_LIMIT 0..3: 2x, 4x, 8x, unlimited
  WindowRect windowRect;                   // WINDOW WIN_RECT, as last closed in normal state
  bool windowRectLoaded = false;           // WIN_RECT was read and accepted at start-up
};

// The most text kept from the file; over-long lines are skipped, not kept. The program's own
// keys come first when it writes the file, and other keys are dropped as far as needed to fit.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;
// The most bytes read in search of that text, so that no file holds up the start for long.
constexpr std::size_t kMaxSettingsScan = 64 << 20;

std::string SettingsPath(const Settings& settings);

// LoadSettings from the file's text: every value in its accepted range is taken, anything else
// keeps the value already in `settings`; an empty folder gets its default under the program
// folder. The sound values go through the output's setters on `console`. Creates no folder.
void ApplySettingsText(Settings& settings, Console& console, std::string_view text);
// The five data folders, created when missing (one that cannot be made is left alone).
void CreateDataFolders(const Settings& settings);
// LoadSettings: reads Tarvo.ini (a missing or unreadable file is not an error), then creates
// the data folders.
void LoadSettings(Settings& settings, Console& console);

// Tarvo.ini's text as LoadSettings reads it: at most kMaxSettingsBytes of the file's lines, over-
// long ones skipped; empty when it is missing or not a regular file.
std::string ReadSettingsText(const std::string& path);

// Every key with its value in use, first, then the keys of other programs or later versions
// from `previous` (the file as it was) as far as they fit in kMaxSettingsBytes. A value that
// could not be read back as it is (a path with a line end) is stored empty and its key added to
// `refused`.
std::string SettingsText(const Settings& settings, const Console& console,
                         std::string_view previous, std::vector<std::string>* refused = nullptr);

// What saving the settings came to: the file's write, and the keys whose values were refused.
struct SettingsSaved {
  std::string path;
  std::string error;  // empty when the file was written
  std::vector<std::string> refused;
  bool ok() const { return error.empty() && refused.empty(); }
  explicit operator bool() const { return ok(); }
};
// SaveSettings: the whole file replaced at once.
SettingsSaved SaveSettings(const Settings& settings, const Console& console);
// The failure in words for a box and the log: "Cannot write PATH (why)", and the keys not kept.
std::string SettingsSavedText(const SettingsSaved& saved);

}  // namespace tarvo::shell
