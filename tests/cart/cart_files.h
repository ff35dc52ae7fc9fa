#pragma once
// Real files for the cartridge tests: a fresh folder per test, raw images and zip archives.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace tarvo::test {

// The ten footer bytes of an image, in file order.
struct Footer {
  std::uint8_t developerId = 0x00;
  std::uint8_t systemFlag = 0x00;
  std::uint8_t cartId = 0x00;
  std::uint8_t version = 0x00;
  std::uint8_t romSizeCode = 0x00;
  std::uint8_t saveType = 0x00;
  std::uint8_t flags = 0x00;
  std::uint8_t rtcFlag = 0x00;
  std::uint16_t checksum = 0x0000;
};

// `size` bytes of zeroes ending in `footer`, with `fill` bytes of 0x01 at the start so that
// images of the same footer can differ.
std::vector<std::uint8_t> FooterImage(std::size_t size, const Footer& footer, std::size_t fill = 0);
// Raises the first bytes of `image` until the sum of all its bytes but the last two is `sum`.
void SetByteSum(std::vector<std::uint8_t>& image, std::uint16_t sum);

struct ZipEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);
// A zip archive written with minizip, entries deflated in the given order.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

}  // namespace tarvo::test
