#include "shell/settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "cart/file_io.h"
#include "shell/settings/command_line.h"
#include "shell/settings/ini_file.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "video/filters.h"

namespace tarvo::shell {

namespace {

// A folder setting: its key and its default's name under the program folder.
struct Folder {
  const char* key;
  const char* name;
  std::string Settings::*member;
};
constexpr std::array<Folder, 5> kFolders{{
    {"ROM_DIR", "rom", &Settings::romDir},
    {"SRAM_DIR", "sram", &Settings::sramDir},
    {"SAVE_DIR", "save", &Settings::saveDir},
    {"SHOT_DIR", "screenshot", &Settings::shotDir},
    {"WAVE_DIR", "wav", &Settings::waveDir},
}};

constexpr std::array<int, 6> kBufferLengths{10, 20, 40, 80, 160, 320};

std::optional<std::string> GetText(const IniFile& file, std::string_view section,
                                   std::string_view key) {
  std::optional<std::string> value = file.get(section, key);
  // Longer texts cannot be a path the program keeps; they count as absent.
  if (value && value->size() > kMaxPathLength) return std::nullopt;
  return value;
}

// The key's value when it lies in [low, high].
std::optional<int> InRange(const IniFile& file, std::string_view section, std::string_view key,
                           int low, int high) {
  const std::optional<std::int32_t> value = file.getInt(section, key);
  if (value && *value >= low && *value <= high) return *value;
  return std::nullopt;
}

void GetRanged(const IniFile& file, std::string_view section, std::string_view key, int low,
               int high, int& target) {
  if (const std::optional<int> value = InRange(file, section, key, low, high)) target = *value;
}

void GetFlag(const IniFile& file, std::string_view key, bool& target) {
  if (const std::optional<std::int32_t> value = file.getInt("CONFIG", key)) target = *value != 0;
}

std::array<std::uint8_t, 16> RectBytes(const WindowRect& rect) {
  std::array<std::uint8_t, 16> bytes{};
  const std::array<std::int32_t, 4> values{rect.left, rect.top, rect.right, rect.bottom};
  for (int i = 0; i < 4; ++i) {
    const auto value = static_cast<std::uint32_t>(values[i]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return bytes;
}

WindowRect RectFromBytes(const std::array<std::uint8_t, 16>& bytes) {
  std::array<std::int32_t, 4> values{};
  for (int i = 0; i < 4; ++i) {
    std::uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
    values[i] = static_cast<std::int32_t>(value);
  }
  return {values[0], values[1], values[2], values[3]};
}

// The section of key-map entry `i`: the keyboard's half, then the joystick's.
const char* KeySection(int i) {
  return i < kJoystickHalf ? "KEYBOARD" : "JOYSTICK";
}

}  // namespace

std::string SettingsPath(const Settings& settings) {
  return settings.programFolder + "/Tarvo.ini";
}

void ApplySettingsText(Settings& settings, Console& console, std::string_view text) {
  const IniFile file = IniFile::Parse(text);

  for (const Folder& folder : kFolders) {
    std::string& value = settings.*folder.member;
    if (std::optional<std::string> read = GetText(file, "DIRECTORIES", folder.key)) value = *read;
    if (value.empty()) value = settings.programFolder + "/" + folder.name;
  }
  if (std::optional<std::string> read = GetText(file, "DIRECTORIES", "LAST_OPEN_DIR")) {
    settings.openDir = *read;
  }

  GetRanged(file, "VIDEO", "VIDEO_FILTER", 0, video::kFilterCount - 1, settings.videoFilter);
  GetRanged(file, "VIDEO", "VIDEO_COLOUR_SCHEME", 0, 2, settings.colourScheme);
  GetRanged(file, "VIDEO", "VIDEO_SYSTEM", 0, 1, settings.videoSystem);
  GetRanged(file, "CONFIG", "MACHINE", 0, 1, settings.machine);
  GetRanged(file, "CONFIG", "FF_LIMIT", 0, 3, settings.fastForwardLimit);
  GetRanged(file, "VIDEO", "VIDEO_SIZE", 1, 4, settings.videoSize);
  int strip = settings.lcdSegment ? 1 : 0;
  GetRanged(file, "VIDEO", "VIDEO_LCD_DEGMENT", 0, 1, strip);
  settings.lcdSegment = strip != 0;

  // The sound values are stored through the output's setters, in this order.
  if (const auto device = InRange(file, "SOUND", "SOUND_DEVICE", 0, 1)) {
    sound::SetOutputDevice(console, *device);
  }
  if (const auto volume = InRange(file, "SOUND", "SOUND_MAIN_VOLUME", 0, 15)) {
    sound::SetMainVolume(console, *volume);
  }
  if (const auto rate = file.getInt("SOUND", "SOUND_BPS")) sound::SetSampleRate(console, *rate);
  if (const auto ms = file.getInt("SOUND", "SOUND_BUFFER_SIZE")) {
    if (std::find(kBufferLengths.begin(), kBufferLengths.end(), *ms) != kBufferLengths.end()) {
      sound::SetBufferMs(console, *ms);
    }
  }

  for (int i = 0; i < kKeyMapSize; ++i) {
    if (auto code = file.getInt(KeySection(i), kKeyMapNames[i])) {
      settings.keyMap[i] = *code;
    }
  }

  for (int i = 0; i < 5; ++i) {
    const std::string key = "RECENT" + std::to_string(i);
    if (std::optional<std::string> read = GetText(file, "RECENT", key)) {
      settings.recentFiles[i] = *read;
    }
  }

  GetFlag(file, "PNG_SS", settings.pngScreenshots);
  GetFlag(file, "TOP_MOST", settings.topMost);
  GetFlag(file, "AUTO_PAUSE", settings.autoPause);

  std::array<std::uint8_t, 16> rect{};
  const std::optional<std::string> rectText = file.get("WINDOW", "WIN_RECT");
  settings.windowRectLoaded = rectText && DecodeStruct(*rectText, rect);
  if (settings.windowRectLoaded) settings.windowRect = RectFromBytes(rect);
}

core::MachineSetup MachineSetupOf(const Settings& settings) {
  return {settings.machine == 1 ? core::MachineKind::kHardware : core::MachineKind::kClassic,
          settings.videoSystem == 0 ? core::Chip::kMono : core::Chip::kColor};
}

void CreateDataFolders(const Settings& settings) {
  for (const Folder& folder : kFolders) {
    std::error_code error;
    std::filesystem::create_directories(settings.*folder.member, error);
  }
}

std::string ReadSettingsText(const std::string& path) {
  // A FIFO or a device there must not hang the start.
  const std::optional<cart::RegularFile> file = cart::RegularFile::Open(path);
  if (!file) return {};
  std::string text;
  std::string line;
  bool skipping = false;  // inside a line longer than IniFile::kMaxLineBytes
  std::vector<std::uint8_t> chunk(64 * 1024);
  std::uint64_t offset = 0;
  const auto take = [&](std::string_view part, bool ends) {
    if (!skipping) line.append(part);
    if (line.size() > IniFile::kMaxLineBytes) {
      skipping = true;
      line.clear();
    }
    if (!ends) return;
    if (!skipping) text.append(line).push_back('\n');
    line.clear();
    skipping = false;
  };
  while (text.size() < kMaxSettingsBytes && offset < kMaxSettingsScan) {
    const std::size_t got = file->ReadAt(offset, chunk);
    if (got == 0) break;
    offset += got;
    std::string_view rest(reinterpret_cast<const char*>(chunk.data()), got);
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      take(rest.substr(0, end), true);
      rest.remove_prefix(end + 1);
    }
    take(rest, false);
  }
  if (!skipping && offset < kMaxSettingsScan) text.append(line);
  // Only whole lines within the limit count.
  if (text.size() > kMaxSettingsBytes) {
    const std::size_t end = text.rfind('\n', kMaxSettingsBytes - 1);
    text.resize(end == std::string::npos ? 0 : end + 1);
  }
  return text;
}

void LoadSettings(Settings& settings, Console& console) {
  cart::RemoveStaleTemporaries(SettingsPath(settings));
  ApplySettingsText(settings, console, ReadSettingsText(SettingsPath(settings)));
  CreateDataFolders(settings);
}

std::string SettingsText(const Settings& settings, const Console& console,
                         std::string_view previous, std::vector<std::string>* refused) {
  // The program's own keys first, so they always fit and are always read back.
  IniFile file;
  const auto put = [&](std::string_view section, std::string_view key, const std::string& value) {
    if (value.size() <= kMaxPathLength && file.set(section, key, value)) return;
    file.set(section, key, "");
    if (refused) refused->emplace_back(key);
  };

  for (const Folder& folder : kFolders) put("DIRECTORIES", folder.key, settings.*folder.member);
  put("DIRECTORIES", "LAST_OPEN_DIR", settings.openDir);

  file.setInt("VIDEO", "VIDEO_FILTER", settings.videoFilter);
  file.setInt("VIDEO", "VIDEO_COLOUR_SCHEME", settings.colourScheme);
  file.setInt("VIDEO", "VIDEO_SYSTEM", settings.videoSystem);
  file.setInt("VIDEO", "VIDEO_SIZE", settings.videoSize);
  file.setInt("VIDEO", "VIDEO_LCD_DEGMENT", settings.lcdSegment ? 1 : 0);

  file.setInt("SOUND", "SOUND_DEVICE", sound::OutputDevice(console));
  file.setInt("SOUND", "SOUND_MAIN_VOLUME", sound::MainVolume(console));
  file.setInt("SOUND", "SOUND_BPS", sound::SampleRate(console));
  file.setInt("SOUND", "SOUND_BUFFER_SIZE", sound::BufferMs(console));

  for (int i = 0; i < kKeyMapSize; ++i) {
    file.setInt(KeySection(i), kKeyMapNames[i], settings.keyMap[i]);
  }

  for (int i = 0; i < 5; ++i) put("RECENT", "RECENT" + std::to_string(i), settings.recentFiles[i]);

  file.setInt("CONFIG", "PNG_SS", settings.pngScreenshots ? 1 : 0);
  file.setInt("CONFIG", "TOP_MOST", settings.topMost ? 1 : 0);
  file.setInt("CONFIG", "AUTO_PAUSE", settings.autoPause ? 1 : 0);
  file.setInt("CONFIG", "MACHINE", settings.machine);
  file.setInt("CONFIG", "FF_LIMIT", settings.fastForwardLimit);

  file.set("WINDOW", "WIN_RECT", EncodeStruct(RectBytes(settings.windowRect)));

  // Then the keys of other programs and later versions, as far as they fit in what is read.
  IniFile::Parse(previous).forEach(
      [&file](std::string_view section, std::string_view key, std::string_view value) {
        if (file.get(section, key)) return;  // ours, or a repeat no reader ever sees
        if (file.textSize() + file.addedSize(section, key, value) > kMaxSettingsBytes) return;
        file.set(section, key, value);
      });
  return file.text();
}

SettingsSaved SaveSettings(const Settings& settings, const Console& console) {
  SettingsSaved saved;
  saved.path = SettingsPath(settings);
  const std::string text =
      SettingsText(settings, console, ReadSettingsText(saved.path), &saved.refused);
  saved.error = cart::WriteFileAtomically(saved.path, std::string_view(text)).error;
  return saved;
}

std::string SettingsSavedText(const SettingsSaved& saved) {
  std::string text;
  if (!saved.error.empty()) text = "Cannot write " + saved.path + " (" + saved.error + ")";
  for (const std::string& key : saved.refused) {
    if (!text.empty()) text += '\n';
    text += "Not kept in " + saved.path + ": " + key +
            " (a line end, a blank at either end, or more than " + std::to_string(kMaxPathLength) +
            " characters)";
  }
  return text;
}

}  // namespace tarvo::shell
