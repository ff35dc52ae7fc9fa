#include "cart/image_file.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "cart/footer.h"

namespace tarvo::cart {

namespace {

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool IsCartridgeName(const std::string& name) {
  return EndsWithNoCase(name, ".ws") || EndsWithNoCase(name, ".wsc");
}

std::string WithoutFolder(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

ZipImage ReadImageFromZip(const std::string& path) {
  ZipImage result;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) return result;
  result.outcome = ZipOutcome::kNoEntry;
  if (unzGoToFirstFile(zip) != UNZ_OK) {
    unzClose(zip);
    return result;
  }
  for (;;) {
    unz_file_info info{};
    std::array<char, 256> name{};
    if (unzGetCurrentFileInfo(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) ==
        UNZ_OK) {
      // A name that fills the buffer is not terminated; take what the buffer holds.
      const std::string entry(name.data(), std::min<std::size_t>(info.size_filename, name.size()));
      if (IsCartridgeName(entry) && unzOpenCurrentFile(zip) == UNZ_OK) {
        result.entryName = entry;
        result.outcome = ZipOutcome::kRefused;
        if (info.uncompressed_size <= kMaxImageBytes) {
          std::vector<std::uint8_t> bytes(info.uncompressed_size);
          const int count =
              unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
          if (count >= 0 && static_cast<std::size_t>(count) == bytes.size()) {
            result.outcome = ZipOutcome::kRead;
            result.bytes = std::move(bytes);
          }
        }
        unzCloseCurrentFile(zip);
        unzClose(zip);
        return result;
      }
    }
    if (unzGoToNextFile(zip) != UNZ_OK) break;
  }
  unzClose(zip);
  return result;
}

std::optional<std::vector<std::uint8_t>> ReadRawImage(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  struct stat info {};
  std::optional<std::vector<std::uint8_t>> result;
  if (::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<std::size_t>(info.st_size) <= kMaxImageBytes) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    // A file cut short after it was opened reads fewer bytes than it had.
    if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) result = std::move(bytes);
  }
  std::fclose(file);
  return result;
}

std::optional<CartridgeImage> DecodeCartridgeImage(Console& console,
                                                   std::vector<std::uint8_t> bytes) {
  if (bytes.size() < kMinImageBytes || bytes.size() > kMaxImageBytes) return std::nullopt;
  CartridgeImage image;
  image.bytes = std::move(bytes);
  image.footer = DecodeFooter(image.bytes);
  const std::uint16_t computed = ComputedChecksum(image.bytes);
  ApplyCartridgeFixups(image.footer, computed, image.bytes.size());
  LogCartridgeHeader(console, image.footer, computed);
  return image;
}

std::optional<CartridgeImage> ReadCartridgeImage(Console& console, const std::string& path) {
  // Only regular files: a folder, a device or a pipe is never a cartridge (and a pipe would
  // block the read).
  if (path.empty() || path.size() > kMaxPathLength || !IsRegularFile(path)) return std::nullopt;
  ZipImage zip = ReadImageFromZip(path);
  std::string entry;
  std::vector<std::uint8_t> bytes;
  switch (zip.outcome) {
    case ZipOutcome::kRead:
      bytes = std::move(zip.bytes);
      entry = WithoutFolder(zip.entryName);
      break;
    case ZipOutcome::kRefused: return std::nullopt;
    case ZipOutcome::kNotArchive:
    case ZipOutcome::kNoEntry: {
      auto raw = ReadRawImage(path);
      if (!raw) return std::nullopt;
      bytes = std::move(*raw);
      break;
    }
  }
  auto image = DecodeCartridgeImage(console, std::move(bytes));
  if (image) image->zipEntry = std::move(entry);
  return image;
}

}  // namespace tarvo::cart
