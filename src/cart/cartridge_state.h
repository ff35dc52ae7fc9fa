#pragma once
#include <cstdint>
#include <string>

namespace tarvo::cart {

// The decoded last ten bytes of the image, after the per-cartridge corrections.
struct CartridgeFooter {
  std::uint8_t developerId = 0;
  std::uint8_t systemFlag = 0;  // 0 mono, non-zero colour
  std::uint8_t cartId = 0;
  std::uint8_t version = 0;
  std::uint8_t romSizeCode = 0;
  std::uint8_t saveType = 0;  // low nibble RAM size code, high nibble EEPROM size code
  std::uint8_t flags = 0;     // bit 0: the cartridge is held vertically
  std::uint8_t rtcFlag = 0;
  std::uint16_t checksum = 0;  // stored checksum
};

// Where the battery-backed files live. An empty folder means its files are neither read nor
// written: `sramDir` holds the cartridges' .sav files (and enables the WonderWitch write-back),
// `programFolder` holds Tarvo.eep. Both are given without a trailing separator.
struct BatteryFolders {
  std::string sramDir;        // SRAM_DIR
  std::string programFolder;  // ProgramFolder
};

struct CartridgeState {
  CartridgeFooter footer;
  std::string path;  // CartridgePath; empty when the load failed or after Stop
  std::string stem;  // CartridgeStem: file name without extension, with the leading separator
  std::string
      zipEntry;  // file name (no folder part) of the zip entry loaded; empty for a raw image
  BatteryFolders folders;  // set by the host before the load
};

}  // namespace tarvo::cart
