#pragma once
// Consoles for tests: a small cartridge image built in memory, installed as the cartridge load
// would install it, and reset.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/console.h"

namespace tarvo::test {

struct ImageOptions {
  std::size_t size = 0x10000;    // image length; the last 64 KB are bank 0xFF (segment F000)
  std::uint8_t saveType = 0x00;  // footer byte -5
  std::uint8_t developerId = 0x00;
  std::uint8_t cartId = 0x00;
  std::uint8_t systemFlag = 0x01;  // colour
  std::uint8_t flags = 0x00;
};

// An image whose reset jumps to F000:0000, where `code` is placed (the start of the last 64 KB),
// with the footer written and its checksum correct.
std::vector<std::uint8_t> MakeImage(std::span<const std::uint8_t> code,
                                    const ImageOptions& options = {});
inline std::vector<std::uint8_t> MakeImage(std::initializer_list<std::uint8_t> code,
                                           const ImageOptions& options = {}) {
  return MakeImage(std::span<const std::uint8_t>(code.begin(), code.size()), options);
}

// Installs `image` as the loaded cartridge (memories sized from its footer and zero-filled, tile
// caches, ports, latched sprites) and performs the power-on reset, with no file involved.
void InstallImage(Console& console, std::vector<std::uint8_t> image);

// A fresh console running `code` from F000:0000 after reset.
std::unique_ptr<Console> MakeConsoleWithCode(std::span<const std::uint8_t> code,
                                             const ImageOptions& options = {});
inline std::unique_ptr<Console> MakeConsoleWithCode(std::initializer_list<std::uint8_t> code,
                                                    const ImageOptions& options = {}) {
  return MakeConsoleWithCode(std::span<const std::uint8_t>(code.begin(), code.size()), options);
}

// The texts of the notices the console holds, oldest first, left in place.
std::vector<std::string> NoticeTexts(const Console& console);

}  // namespace tarvo::test
