// The printed forms and the fixed clock, against values worked out by hand.
#include "headless/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/clock.h"

namespace tarvo::headless {
namespace {

TEST(HeadlessReport, FnvMatchesTheReferenceVectors) {
  const std::string empty;
  const std::string a = "a";
  const std::string foobar = "foobar";
  auto bytes = [](const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  EXPECT_EQ(Fnv1a64(bytes(empty)), 0xCBF29CE484222325ull);
  EXPECT_EQ(Fnv1a64(bytes(a)), 0xAF63DC4C8601EC8Cull);
  EXPECT_EQ(Fnv1a64(bytes(foobar)), 0x85944171F73967E8ull);
}

TEST(HeadlessReport, FrameHashTakesEachPixelLowByteFirst) {
  video::FrameBuffer frame{};
  frame[0] = 0x11223344;
  frame[frame.size() - 1] = 0x00F0F0F0;
  std::vector<std::uint8_t> bytes(frame.size() * 4, 0);
  bytes[0] = 0x44;
  bytes[1] = 0x33;
  bytes[2] = 0x22;
  bytes[3] = 0x11;
  bytes[bytes.size() - 4] = 0xF0;
  bytes[bytes.size() - 3] = 0xF0;
  bytes[bytes.size() - 2] = 0xF0;
  EXPECT_EQ(FrameHash(frame), Fnv1a64(bytes));
  EXPECT_EQ(HashLine(600, 0x0123456789ABCDEFull), "frame-hash 600 0123456789ABCDEF\n");
}

TEST(HeadlessReport, DumpLinesSixteenBytesALine) {
  std::vector<std::uint8_t> bytes(18);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  EXPECT_EQ(DumpLines(bytes, 0x1FF0),
            "1FF0: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n"
            "2000: 00 01\n");
  EXPECT_EQ(DumpLines(std::span(bytes).first(1), 0xFFFF), "FFFF: F0\n");
}

TEST(HeadlessReport, BenchLine) {
  // 755 frames in 10 s: 75.5 fps; real time is 12000 / 159 = 75.47 fps, so 1.0 x.
  EXPECT_EQ(BenchLine(755, 10.0), "bench: 755 frames in 10.000 s = 75.5 fps = 1.0 x real time\n");
  // 4528 fps is 60.0 x real time (4528 * 159 / 12000 = 59.996).
  EXPECT_EQ(BenchLine(4528, 1.0),
            "bench: 4528 frames in 1.000 s = 4528.0 fps = 60.0 x real time\n");
}

TEST(HeadlessClock, AdvancesOneSecondPer12000LinesAcrossTheYear) {
  const auto base = ParseClockTime("2026-12-31T23:59:59");
  ASSERT_TRUE(base.has_value());
  const LocalTime start = ClockReading(*base, 11999);
  EXPECT_EQ(start.year, 2026);
  EXPECT_EQ(start.month, 12);
  EXPECT_EQ(start.day, 31);
  EXPECT_EQ(start.weekday, 4);  // 2026-01-01 is a Thursday; 364 days later is one too
  EXPECT_EQ(start.hour, 23);
  EXPECT_EQ(start.minute, 59);
  EXPECT_EQ(start.second, 59);
  const LocalTime next = ClockReading(*base, 12000);
  EXPECT_EQ(next.year, 2027);
  EXPECT_EQ(next.month, 1);
  EXPECT_EQ(next.day, 1);
  EXPECT_EQ(next.weekday, 5);
  EXPECT_EQ(next.hour, 0);
  EXPECT_EQ(next.minute, 0);
  EXPECT_EQ(next.second, 0);
}

TEST(HeadlessClock, KnowsTheLeapDay) {
  const auto base = ParseClockTime("2028-02-28T23:59:30");
  ASSERT_TRUE(base.has_value());
  // 30 seconds later: 2028-02-29, a Tuesday (2028-01-01 is a Saturday, 59 days earlier).
  const LocalTime leap = ClockReading(*base, 30 * 12000);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.weekday, 2);
  EXPECT_EQ(leap.hour, 0);
  EXPECT_EQ(leap.second, 0);
  // One day on: March 1.
  const LocalTime march = ClockReading(*base, (30 + 86400) * std::uint64_t{12000});
  EXPECT_EQ(march.month, 3);
  EXPECT_EQ(march.day, 1);
  EXPECT_EQ(march.weekday, 3);
}

}  // namespace
}  // namespace tarvo::headless
