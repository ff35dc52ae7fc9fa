// Failures are recorded where they happen and taken by the host after the call.
#include <gtest/gtest.h>

#include <string>

#include "cart/cartridge.h"
#include "core/console.h"
#include "core/notices.h"

namespace tarvo {
namespace {

using core::NoticeKind;

TEST(Notices, AFailureInsideACallWaitsForTheHost) {
  auto console = MakeConsole();
  EXPECT_FALSE(cart::LoadCartridge(*console, "/nonexistent/folder/game.wsc"));
  // The call has returned; the failure is there to be shown, once.
  const std::vector<core::Notice> notices = core::TakeNotices(*console);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, NoticeKind::kError);
  EXPECT_EQ(notices[0].text, "Rom cannot be loaded");
  EXPECT_TRUE(console->notices.empty());
  EXPECT_TRUE(core::TakeNotices(*console).empty());
}

TEST(Notices, EachKindHasItsTitleAndTheOldestGiveWay) {
  EXPECT_EQ(core::NoticeTitle(NoticeKind::kError), "Error");
  EXPECT_EQ(core::NoticeTitle(NoticeKind::kSound), "WsSound");
  EXPECT_EQ(core::NoticeTitle(NoticeKind::kDisplay), "DDraw error");

  auto console = MakeConsole();
  for (std::size_t n = 0; n < core::kMaxNotices + 3; ++n) {
    core::Notify(*console, NoticeKind::kSound, std::to_string(n));
  }
  const std::vector<core::Notice> notices = core::TakeNotices(*console);
  ASSERT_EQ(notices.size(), core::kMaxNotices);
  EXPECT_EQ(notices.front().text, "3");
  EXPECT_EQ(notices.back().text, std::to_string(core::kMaxNotices + 2));
}

}  // namespace
}  // namespace tarvo
