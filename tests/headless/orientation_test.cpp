// Screenshots follow the orientation rule applied after every frame: port 0x15 when the program
// names a direction there, else the cartridge footer's vertical flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless/headless_support.h"
#include "support/test_console.h"

namespace tarvo::headless::test {
namespace {

namespace fs = std::filesystem;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

struct Case {
  const char* name;
  std::uint8_t footerFlags;        // bit 0: held vertically
  std::vector<std::uint8_t> code;  // runs from F000:0000
  std::uint32_t width, height;     // of the screenshot
};

TEST(HeadlessOrientation, ScreenshotsAreTakenUpright) {
  const std::vector<std::uint8_t> spin = {0xFA, 0xEB, 0xFE};  // CLI; JMP $
  // CLI; MOV AL,n; OUT 0x15,AL; JMP $
  auto setPort15 = [](std::uint8_t value) {
    return std::vector<std::uint8_t>{0xFA, 0xB0, value, 0xE6, 0x15, 0xEB, 0xFE};
  };
  const std::vector<Case> cases = {
      {"horizontal footer", 0x00, spin, 224, 144},
      {"vertical footer", 0x01, spin, 144, 224},
      {"vertical footer, port 0x15 says horizontal", 0x01, setPort15(0x04), 224, 144},
      {"horizontal footer, port 0x15 says vertical", 0x00, setPort15(0x02), 144, 224},
  };
  const fs::path folder = FreshFolder();
  for (const Case& c : cases) {
    tarvo::test::ImageOptions options;
    options.flags = c.footerFlags;
    const fs::path game = folder / "game.wsc";
    WriteBytes(game, tarvo::test::MakeImage(c.code, options));
    const fs::path png = folder / "shot.png";
    const fs::path bmp = folder / "shot.bmp";
    ASSERT_EQ(RunRunner({"--frames", "3", "--screenshot", png.string(), game.string()}).status, 0);
    ASSERT_EQ(RunRunner({"--frames", "3", "--screenshot", bmp.string(), game.string()}).status, 0);

    const std::vector<std::uint8_t> pngBytes = ReadBytes(png);
    ASSERT_GE(pngBytes.size(), 24u) << c.name;
    EXPECT_EQ(std::string(pngBytes.begin() + 1, pngBytes.begin() + 4), "PNG") << c.name;
    EXPECT_EQ(std::string(pngBytes.begin() + 12, pngBytes.begin() + 16), "IHDR") << c.name;
    EXPECT_EQ(Be32(pngBytes, 16), c.width) << c.name;
    EXPECT_EQ(Be32(pngBytes, 20), c.height) << c.name;

    const std::vector<std::uint8_t> bmpBytes = ReadBytes(bmp);
    ASSERT_EQ(bmpBytes.size(), 64566u) << c.name;
    EXPECT_EQ(bmpBytes[0], 'B');
    EXPECT_EQ(bmpBytes[1], 'M');
    EXPECT_EQ(Le32(bmpBytes, 18), c.width) << c.name;
    EXPECT_EQ(Le32(bmpBytes, 22), c.height) << c.name;
  }
}

}  // namespace
}  // namespace tarvo::headless::test
