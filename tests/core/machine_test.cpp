#include <gtest/gtest.h>

#include "core/io_ports.h"
#include "core/machine.h"
#include "core/memory.h"
#include "sound/output.h"
#include "support/test_console.h"

namespace tarvo {
namespace {

using core::PortWrite;
using core::ScanlineStep;

// JMP $: the CPU spins in place and touches nothing.
std::unique_ptr<Console> IdleConsole() {
  // The displacement 0xFE is -2, counted from the end of the two-byte instruction, so the jump
  // lands on itself.
  return test::MakeConsoleWithCode({0xEB, 0xFE});
}

// Steps until the step that emulates `line` is next.
void StepTo(Console& console, int line) {
  while (console.machine.lineCounter != line) ScanlineStep(console, false);
}

TEST(Scheduler, LineCounterWrapsAndVblankEndsTheFrame) {
  auto console = IdleConsole();
  EXPECT_EQ(console->machine.lineCounter, 0);
  EXPECT_EQ(console->ports[0x02], 0x9D);  // the default, until the first step has run
  int frames = 0;
  for (int step = 0; step < 3 * 159; ++step) {
    const int line = console->machine.lineCounter;
    const bool ended = ScanlineStep(*console, false);
    EXPECT_EQ(ended, line == 144) << "line " << line;
    frames += ended;
    EXPECT_EQ(console->machine.lineCounter, (line + 1) % 159);
    EXPECT_EQ(console->ports[0x02], (line + 1) % 159);
  }
  EXPECT_EQ(frames, 3);
}

TEST(Scheduler, LineAndFrameTicksCountAndWrap) {
  auto console = IdleConsole();
  for (int p = 0xA8; p <= 0xAD; ++p) EXPECT_EQ(console->ports[p], 0) << std::hex << p;
  for (int i = 0; i < 159; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xA8], 159);
  EXPECT_EQ(console->ports[0xA9], 0);
  EXPECT_EQ(console->ports[0xAA], 1);
  // All ones in both counters makes the next tick carry through every byte: 0xA8-0xA9 hold a
  // 16-bit line count and 0xAA-0xAD a 32-bit frame count, low byte first.
  for (int p : {0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}) PortWrite(*console, p, 0xFF);
  StepTo(*console, 144);
  EXPECT_EQ(console->ports[0xA8], 0x8F);  // 0xFFFF + 144 lines, wrapped through 0
  EXPECT_EQ(console->ports[0xA9], 0x00);
  ScanlineStep(*console, false);
  for (int p = 0xAA; p <= 0xAD; ++p) EXPECT_EQ(console->ports[p], 0) << std::hex << p;
  ScanlineStep(*console, false);
  core::MachineReset(*console);
  for (int p = 0xA8; p <= 0xAD; ++p) EXPECT_EQ(console->ports[p], 0) << std::hex << p;
}

TEST(Scheduler, VblankBitOnlyWhenEnabled) {
  auto console = IdleConsole();
  StepTo(*console, 144);
  ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6] & 0x40, 0);
  PortWrite(*console, 0xB2, 0x40);
  StepTo(*console, 144);
  ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6], 0x40);
  ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6], 0x40);  // nothing here clears a status bit
}

TEST(Scheduler, LineCompareSetsItsBitOnTheComparedLine) {
  struct Case {
    std::uint8_t compare;
    int firstStep;  // index of the first step that sets the bit, -1 for never
  };
  // The first step after reset compares the default 0x9D of port 0x02 (its line is 0).
  const Case cases[] = {{0, 0 + 159}, {5, 5}, {158, 158}, {0x9D, 0}, {159, -1}, {0xFF, -1}};
  for (const Case& c : cases) {
    auto console = IdleConsole();
    PortWrite(*console, 0xB2, 0x10);
    PortWrite(*console, 0x03, c.compare);
    int first = -1;
    // Two frames are needed because compare value 0 first matches at step 159. Values of 159 and
    // above match no line, so their loop runs to the end and leaves -1.
    for (int step = 0; step < 2 * 159 && first < 0; ++step) {
      ScanlineStep(*console, false);
      if (console->ports[0xB6] & 0x10) first = step;
    }
    EXPECT_EQ(first, c.firstStep) << "compare " << int{c.compare};
  }
}

TEST(Scheduler, LineCompareZeroFiresOnLineZeroFromTheSecondFrame) {
  auto console = IdleConsole();
  PortWrite(*console, 0xB2, 0x10);
  PortWrite(*console, 0x03, 0);
  // These steps compare against 0x9D and then 1 to 158, so the value 0 has not come up yet.
  for (int i = 0; i < 159; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6], 0);
  ScanlineStep(*console, false);  // line 0, port 0x02 = 0
  EXPECT_EQ(console->ports[0xB6], 0x10);
}

TEST(Scheduler, HblankTimerWithAutoReloadSignalsEveryNLines) {
  auto console = IdleConsole();
  PortWrite(*console, 0xB2, 0x80);
  PortWrite(*console, 0xA4, 3);
  PortWrite(*console, 0xA5, 0);
  // Bit 0 runs the timer and bit 1 reloads it on reaching 0.
  PortWrite(*console, 0xA2, 0x03);
  std::vector<int> signalled;
  for (int step = 0; step < 12; ++step) {
    ScanlineStep(*console, false);
    if (console->ports[0xB6] & 0x80) signalled.push_back(step);
    // Acknowledging after each step makes a set bit mean a new signal; otherwise every step after
    // the first signal would be listed.
    PortWrite(*console, 0xB6, 0xFF);
  }
  // Counter 3 -> 2 -> 1: the third step sees 1 and signals, then counts to 0 and reloads.
  EXPECT_EQ(signalled, (std::vector<int>{2, 5, 8, 11}));
  EXPECT_EQ(console->ports[0xA4], 3);  // the reload ports show the running counter
}

TEST(Scheduler, HblankTimerOneShotStopsAtZero) {
  auto console = IdleConsole();
  PortWrite(*console, 0xB2, 0x80);
  PortWrite(*console, 0xA4, 2);
  PortWrite(*console, 0xA2, 0x01);
  int signals = 0;
  // The count goes 2, 1, 0: the second step sees 1 and signals, and a counter resting at 0 signals
  // no more.
  for (int step = 0; step < 10; ++step) {
    ScanlineStep(*console, false);
    signals += (console->ports[0xB6] & 0x80) != 0;
    PortWrite(*console, 0xB6, 0xFF);
  }
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(console->machine.hblankTimer.counter, 0);
  EXPECT_EQ(console->ports[0xA4], 0);
}

TEST(Scheduler, StoppedHblankTimerAtOneSignalsEveryLine) {
  auto console = IdleConsole();
  PortWrite(*console, 0xB2, 0x80);
  PortWrite(*console, 0xA4, 1);  // timer stopped (port 0xA2 = 0x0C): counter := 1
  // The signal depends on the counter being 1, not on the timer running. A stopped timer never
  // counts down, so the condition holds again on each line.
  for (int step = 0; step < 5; ++step) {
    ScanlineStep(*console, false);
    EXPECT_EQ(console->ports[0xB6], 0x80);
    PortWrite(*console, 0xB6, 0x80);
  }
  EXPECT_EQ(console->machine.hblankTimer.counter, 1);
}

TEST(Scheduler, VblankTimerSignalsEveryNFrames) {
  auto console = IdleConsole();
  PortWrite(*console, 0xB2, 0x20);
  PortWrite(*console, 0xA6, 2);
  PortWrite(*console, 0xA7, 0);
  // Bits 2 and 3 run and reload the VBlank timer, as bits 0 and 1 do for the HBlank timer. With a
  // reload of 2, frame 0 counts 2 to 1 and frame 1 signals and reloads.
  PortWrite(*console, 0xA2, 0x0C);
  std::vector<int> signalledFrames;
  for (int frame = 0; frame < 6; ++frame) {
    for (int i = 0; i < 159; ++i) {
      const int line = console->machine.lineCounter;
      ScanlineStep(*console, false);
      if (console->ports[0xB6] & 0x20) {
        EXPECT_EQ(line, 144);
        signalledFrames.push_back(frame);
      }
      PortWrite(*console, 0xB6, 0xFF);
    }
  }
  EXPECT_EQ(signalledFrames, (std::vector<int>{1, 3, 5}));
}

TEST(Scheduler, HeldButtonRaisesKeypadOnEveryLine) {
  auto console = IdleConsole();
  bool held = false;
  int polls = 0;
  // The hook's return value is what raises the keypad bit. Both locals are captured by reference,
  // so changing held below takes effect at the next poll.
  console->hooks.pollInput = [&](ButtonState& buttons) {
    ++polls;
    buttons.a = held ? 1 : 0;
    return held;
  };
  PortWrite(*console, 0xB2, 0x02);
  ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6], 0);
  held = true;
  for (int i = 0; i < 3; ++i) {
    ScanlineStep(*console, false);
    EXPECT_EQ(console->ports[0xB6], 0x02);
    PortWrite(*console, 0xB6, 0x02);
  }
  // One poll per line: one step released and three held.
  EXPECT_EQ(polls, 4);
  PortWrite(*console, 0xB2, 0x00);
  ScanlineStep(*console, false);
  EXPECT_EQ(console->ports[0xB6], 0);
}

TEST(Scheduler, SpritesAreLatchedAtLine140AndCappedAt128) {
  auto console = IdleConsole();
  // Table base 0x3F x 512 = 0x7E00, first entry 0xFF x 4: the largest source, 0x81FC-0x83FB.
  for (std::uint32_t i = 0; i < 0x200; ++i) {
    core::MemoryWrite(*console, 0x81FC + i, static_cast<std::uint8_t>(i + 1));
  }
  PortWrite(*console, 0x04, 0xFF);  // bits 6-7 ignored
  PortWrite(*console, 0x05, 0xFF);
  // More than the 128 entries the latch can hold; at 4 bytes each those fill exactly the 512 bytes
  // written above.
  PortWrite(*console, 0x06, 200);
  StepTo(*console, 140);
  EXPECT_EQ(console->machine.latchedSprites.count, 0);
  ScanlineStep(*console, false);
  // A reference, so the later checks see the live latch and not a copy from this frame.
  const auto& latched = console->machine.latchedSprites;
  EXPECT_EQ(latched.count, 128);
  EXPECT_EQ(latched.entries[0], 0x01);
  EXPECT_EQ(latched.entries[511], 0x00);  // (511 + 1) & 0xFF
  EXPECT_EQ(latched.entries[510], 0xFF);
  // Only at line 140: a later change waits for the next frame.
  PortWrite(*console, 0x06, 2);
  StepTo(*console, 140);
  EXPECT_EQ(latched.count, 128);
  ScanlineStep(*console, false);
  EXPECT_EQ(latched.count, 2);
}

TEST(Scheduler, LatchReadsTheSelectedTable) {
  auto console = IdleConsole();
  // Table 2 starts at 2 x 512 = 0x0400 and entry 3 lies 12 bytes in; the two writes mark the first
  // and last byte of that entry.
  core::MemoryWrite(*console, 0x0400 + 3 * 4, 0xAB);
  core::MemoryWrite(*console, 0x0400 + 4 * 4 - 1, 0xCD);
  PortWrite(*console, 0x04, 0x02);
  PortWrite(*console, 0x05, 3);
  PortWrite(*console, 0x06, 1);
  core::LatchSprites(*console);
  EXPECT_EQ(console->machine.latchedSprites.count, 1);
  EXPECT_EQ(console->machine.latchedSprites.entries[0], 0xAB);
  EXPECT_EQ(console->machine.latchedSprites.entries[3], 0xCD);
}

TEST(Scheduler, DrawFlagRendersOnlyVisibleLines) {
  auto console = IdleConsole();
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  console->video.frame.fill(kUntouched);
  for (int i = 0; i < 159; ++i) ScanlineStep(*console, false);
  EXPECT_EQ(console->video.frame.front(), kUntouched);
  EXPECT_EQ(console->video.frame.back(), kUntouched);
  for (int i = 0; i < 159; ++i) ScanlineStep(*console, true);
  // First, middle and last visible row, each checked at columns 0 and 223. Lines from 144 on have
  // no row in the picture.
  for (int row : {0, 77, 143}) {
    EXPECT_NE(console->video.frame[row * video::kScreenWidth], kUntouched) << row;
    EXPECT_NE(console->video.frame[row * video::kScreenWidth + 223], kUntouched) << row;
  }
}

TEST(Scheduler, SoundSamplesPerLineFollowTheOutputRate) {
  struct Case {
    int asked;
    int rate;
    int samplesPerLine;
  };
  // 36000 Hz is taken as 24000: the slices cannot space 36000 samples a second evenly.
  const Case cases[] = {{12000, 12000, 1}, {24000, 24000, 2}, {36000, 24000, 2}, {48000, 48000, 4}};
  for (const Case& c : cases) {
    auto console = IdleConsole();
    sound::SetSampleRate(*console, c.asked);
    ASSERT_EQ(console->output.sampleRate, c.rate);
    sound::OpenOutput(*console);
    // Only the difference is checked, so the position that opening the output leaves does not
    // matter.
    const int before = console->output.fillPos;
    for (int i = 0; i < 10; ++i) ScanlineStep(*console, false);
    // The position advances by 2 for each sample: at 48000 Hz, 10 lines x 4 samples x 2 = 80.
    EXPECT_EQ(console->output.fillPos - before, 10 * c.samplesPerLine * 2) << c.rate;
    sound::CloseOutput(*console);
  }
}

TEST(Reset, ClearsRamAndRestoresDefaultsButKeepsCartridgeMemories) {
  auto console = test::MakeConsoleWithCode({0xEB, 0xFE}, {.saveType = 0x11});
  core::MemoryWrite(*console, 0x1234, 0x56);
  // Bank 1 is the cartridge RAM window, so this lands at offset 0x10 of cartSram and must outlive
  // the reset, unlike the internal RAM byte above.
  core::MemoryWrite(*console, 0x10010, 0x78);
  console->memory.internalEeprom[5] = 0x9A;
  PortWrite(*console, 0x03, 0x20);
  PortWrite(*console, 0xB2, 0xFF);
  console->machine.orientation = 1;
  for (int i = 0; i < 10; ++i) ScanlineStep(*console, false);
  // Set after the steps, which change the budget themselves, so that the value seen after the
  // reset can only be this one.
  console->machine.sliceBudget = -7;
  core::MachineReset(*console);
  EXPECT_EQ(console->memory.internalRam[0x1234], 0);
  EXPECT_EQ(console->memory.cartSram[0x10], 0x78);
  EXPECT_EQ(console->memory.internalEeprom[5], 0x9A);
  EXPECT_EQ(console->machine.lineCounter, 0);
  EXPECT_EQ(console->ports[0x02], 0x9D);
  EXPECT_EQ(console->ports[0x03], 0xBB);
  EXPECT_EQ(console->ports[0xB2], 0);
  EXPECT_EQ(console->ports[0xB6], 0);
  EXPECT_EQ(console->machine.sliceBudget, -7);  // carried across resets
  EXPECT_EQ(console->machine.orientation, 1);   // only the cartridge load resets it
}

}  // namespace
}  // namespace tarvo
