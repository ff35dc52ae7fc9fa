#include "cart/image_file.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "cart/file_io.h"
#include "cart/footer.h"

namespace tarvo::cart {

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// minizip reads the archive through these, from the descriptor already opened and checked, so
// the file the zip reader sees is the one that was found to be a regular file.
struct ZipStream {
  const RegularFile* file;
  std::uint64_t position = 0;
  bool failed = false;
};

voidpf ZipOpen(voidpf opaque, const void*, int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? nullptr : opaque;
}

uLong ZipRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto& zip = *static_cast<ZipStream*>(stream);
  const std::size_t count =
      zip.file->ReadAt(zip.position, std::span(static_cast<std::uint8_t*>(buffer), size));
  zip.position += count;
  if (count < size && zip.position < zip.file->size()) zip.failed = true;
  return static_cast<uLong>(count);
}

uLong ZipWrite(voidpf, voidpf, const void*, uLong) {
  return 0;
}

ZPOS64_T ZipTell(voidpf, voidpf stream) {
  return static_cast<ZipStream*>(stream)->position;
}

long ZipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& zip = *static_cast<ZipStream*>(stream);
  std::uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = zip.position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = zip.file->size(); break;
    default: return -1;
  }
  zip.position = base + offset;
  return 0;
}

// The descriptor belongs to the caller, who may go on to read the file as a raw image.
int ZipClose(voidpf, voidpf) {
  return 0;
}

int ZipError(voidpf, voidpf stream) {
  return static_cast<ZipStream*>(stream)->failed ? 1 : 0;
}

}  // namespace

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

bool IsCartridgeName(const std::string& name) {
  return EndsWithNoCase(name, ".ws") || EndsWithNoCase(name, ".wsc");
}

std::string WithoutFolder(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

ZipImage ReadImageFromZip(const RegularFile& file) {
  ZipImage result;
  ZipStream stream{&file};
  zlib_filefunc64_def functions{ZipOpen, ZipRead,  ZipWrite, ZipTell,
                                ZipSeek, ZipClose, ZipError, &stream};
  unzFile zip = unzOpen2_64("", &functions);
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
          // Closing the entry after its last byte checks its CRC: a damaged entry is refused.
          const bool whole = count >= 0 && static_cast<std::size_t>(count) == bytes.size();
          if (unzCloseCurrentFile(zip) == UNZ_OK && whole) {
            result.outcome = ZipOutcome::kRead;
            result.bytes = std::move(bytes);
          }
        } else {
          unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        return result;
      }
    }
    if (unzGoToNextFile(zip) != UNZ_OK) break;
  }
  unzClose(zip);
  return result;
}

ZipImage ReadImageFromZip(const std::string& path) {
  const auto file = RegularFile::Open(path);
  return file ? ReadImageFromZip(*file) : ZipImage{};
}

std::optional<std::vector<std::uint8_t>> ReadRawImage(const RegularFile& file) {
  if (file.size() > kMaxImageBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
  // A file cut short after it was opened reads fewer bytes than it had.
  if (file.ReadAt(0, bytes) != bytes.size()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadRawImage(const std::string& path) {
  const auto file = RegularFile::Open(path);
  return file ? ReadRawImage(*file) : std::nullopt;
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
  // block the read). The file is opened once; the zip reader and the raw read both use it.
  if (path.empty() || path.size() > kMaxPathLength) return std::nullopt;
  const auto file = RegularFile::Open(path);
  if (!file) return std::nullopt;
  ZipImage zip = ReadImageFromZip(*file);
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
      auto raw = ReadRawImage(*file);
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
