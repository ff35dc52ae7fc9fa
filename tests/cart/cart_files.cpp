#include "cart/cart_files.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <iterator>

namespace tarvo::test {

std::vector<std::uint8_t> FooterImage(std::size_t size, const Footer& footer, std::size_t fill) {
  std::vector<std::uint8_t> image(size, 0);
  for (std::size_t i = 0; i < fill && i + 10 < size; ++i) image[i] = 0x01;
  const std::size_t end = size - 10;
  image[end + 0] = footer.developerId;
  image[end + 1] = footer.systemFlag;
  image[end + 2] = footer.cartId;
  image[end + 3] = footer.version;
  image[end + 4] = footer.romSizeCode;
  image[end + 5] = footer.saveType;
  image[end + 6] = footer.flags;
  image[end + 7] = footer.rtcFlag;
  image[end + 8] = static_cast<std::uint8_t>(footer.checksum & 0xFF);
  image[end + 9] = static_cast<std::uint8_t>(footer.checksum >> 8);
  return image;
}

void SetByteSum(std::vector<std::uint8_t>& image, std::uint16_t sum) {
  std::uint32_t current = 0;
  for (std::size_t i = 0; i + 2 < image.size(); ++i) current += image[i];
  std::uint32_t missing = (sum - current) & 0xFFFF;
  for (std::size_t i = 0; missing != 0; ++i) {
    const std::uint32_t room = 0xFFu - image[i];
    const std::uint32_t add = missing < room ? missing : room;
    image[i] = static_cast<std::uint8_t>(image[i] + add);
    missing -= add;
  }
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr) << path;
  for (const ZipEntry& entry : entries) {
    ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    ASSERT_EQ(
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())),
        ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace tarvo::test
