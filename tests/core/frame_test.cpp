// The frame a host runs and the orientation rule it applies afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "core/frame.h"
#include "core/machine.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

TEST(Frame, RunsToTheLineAfterTheVblankStarts) {
  auto console = test::MakeConsoleWithCode({0xEB, 0xFE});  // JMP $
  core::RunFrame(*console, false);
  EXPECT_EQ(console->machine.lineCounter, 145);
  core::RunFrame(*console, true);
  EXPECT_EQ(console->machine.lineCounter, 145);
  // A frame begun elsewhere is finished at the next vertical blank.
  while (console->machine.lineCounter != 150) core::ScanlineStep(*console, false);
  core::RunFrame(*console, false);
  EXPECT_EQ(console->machine.lineCounter, 145);
}

TEST(Frame, OrientationFollowsPort15ElseTheFooter) {
  // CLI; MOV AL,n; OUT 0x15,AL; JMP $
  auto setPort15 = [](std::uint8_t value) {
    return std::vector<std::uint8_t>{0xFA, 0xB0, value, 0xE6, 0x15, 0xEB, 0xFE};
  };
  struct Case {
    const char* name;
    std::uint8_t footerFlags;
    std::uint8_t port15;
    std::uint8_t orientation;
  };
  const Case cases[] = {
      {"horizontal footer, port unset", 0x00, 0x00, 0},
      {"vertical footer, port unset", 0x01, 0x00, 1},
      {"vertical footer, port says horizontal", 0x01, 0x04, 0},
      {"horizontal footer, port says vertical", 0x00, 0x02, 1},
      {"vertical footer, other port bits only", 0x01, 0x31, 1},
  };
  for (const Case& c : cases) {
    test::ImageOptions options;
    options.flags = c.footerFlags;
    auto console = test::MakeConsoleWithCode(setPort15(c.port15), options);
    core::RunFrame(*console, false);
    ASSERT_EQ(console->ports[0x15], c.port15) << c.name;
    core::UpdateOrientation(*console);
    EXPECT_EQ(console->machine.orientation, c.orientation) << c.name;
  }
}

TEST(Frame, TheVerticalFlagComesFromTheDecodedFooter) {
  auto console = test::MakeConsoleWithCode({0xEB, 0xFE});
  // A corrected footer counts, not the image byte it was decoded from.
  console->cart.footer.flags = 0x01;
  core::RunFrame(*console, false);
  core::UpdateOrientation(*console);
  EXPECT_EQ(console->machine.orientation, 1);
  // The rule only ever adds the vertical bit; turning back is the host's business.
  console->machine.orientation = 2;
  core::UpdateOrientation(*console);
  EXPECT_EQ(console->machine.orientation, 3);
}

}  // namespace
}  // namespace tarvo
