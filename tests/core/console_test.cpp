#include <gtest/gtest.h>

#include "support/test_console.h"

namespace tarvo {
namespace {

TEST(Console, TestImageHasResetJumpAndValidChecksum) {
  auto image = test::MakeImage({0x90, 0x90});
  ASSERT_EQ(image.size(), 0x10000u);
  EXPECT_EQ(image[0], 0x90);
  EXPECT_EQ(image[0xFFF0], 0xEA);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i + 2 < image.size(); ++i)
    sum = static_cast<std::uint16_t>(sum + image[i]);
  EXPECT_EQ(image[0xFFFE] | (image[0xFFFF] << 8), sum);
}

}  // namespace
}  // namespace tarvo
