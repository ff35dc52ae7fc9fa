#include <gtest/gtest.h>

#include <vector>

#include "sound/noise.h"

namespace tarvo::sound {
namespace {

TEST(NoiseTables, FirstTableStartsFromRegisterThree) {
  const NoiseTable& table = NoiseTables().tables[0];
  std::vector<int> start(table.begin(), table.begin() + 18);
  std::vector<int> expected(18, 0);
  expected[0] = 15;
  expected[15] = 15;
  EXPECT_EQ(start, expected);
}

TEST(NoiseTables, CounterTableContinuesTheSameRun) {
  const auto& counter = NoiseTables().counter;
  EXPECT_EQ(counter[0], 0x4001);
  EXPECT_EQ(counter[1], 0x6000);
  EXPECT_EQ(counter[2], 0x3000);
  EXPECT_EQ(counter[3], 0x1800);
}

TEST(NoiseTables, EveryEntryIsFifteenOrZeroAndBuiltOnce) {
  const NoiseData& data = NoiseTables();
  EXPECT_EQ(&data, &NoiseTables());
  for (const NoiseTable& table : data.tables) {
    int ones = 0;
    for (std::uint8_t entry : table) {
      ASSERT_TRUE(entry == 0 || entry == 15);
      ones += entry == 15;
    }
    // A maximal or near-maximal register sequence is about half ones.
    EXPECT_GT(ones, 20000);
    EXPECT_LT(ones, 45000);
  }
}

TEST(NoiseStep, WidthChangesKeepTheLowBitsAndWideWidthsRestart) {
  NoiseGenerator generator;
  // Width 2 from register 3: taps 0x3, parity 0, top bit clear, shift: 1.
  EXPECT_EQ(NoiseStep(generator, 2), 1u);
  // Register 1, parity 1: 0b101 >> 1 = 2.
  EXPECT_EQ(NoiseStep(generator, 2), 2u);
  // Width 5: register 2 kept; taps 0x5 give parity 0: 1.
  EXPECT_EQ(NoiseStep(generator, 5), 1u);
  // Width 16 restarts at the first row with register 3 and yields 0.
  EXPECT_EQ(NoiseStep(generator, 16), 0u);
  EXPECT_EQ(NoiseStep(generator, 2), 1u);
  // Width 0 has no row: width 15.
  EXPECT_EQ(NoiseStep(generator, 0), 0x4000u);  // register 1, parity 1: 0x8001 >> 1
  // Narrowing to a width whose mask clears the register reloads it with all ones: 0x4000 AND 3
  // is 0, so width 2 starts from 3 again.
  EXPECT_EQ(NoiseStep(generator, 2), 1u);
}

}  // namespace
}  // namespace tarvo::sound
