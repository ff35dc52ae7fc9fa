// Save states: the file's layout byte for byte, the checksum refusal, truncated and damaged
// files, and writing over an existing file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cart/cart_files.h"
#include "cart/cartridge.h"
#include "cart/save_state.h"
#include "cart/state_records.h"
#include "core/console.h"
#include "support/file_size_limit.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// A state without cartridge memories takes 67304 bytes, so a cap of 22000 falls inside the
// internal RAM block, which spans offsets 74 to 65609.
constexpr rlim_t kStateBytesCut = 22000;

// LoadState matches a file against the checksum given here, so two consoles built with the same
// pair accept each other's states. The save type decides which cartridge memories exist and so
// where the later blocks start. EXPECT_TRUE is used because gtest's ASSERT macros need a function
// returning void.
std::unique_ptr<Console> CartridgeConsole(std::uint8_t saveType, std::uint16_t checksum) {
  auto console = MakeConsole();
  EXPECT_TRUE(cart::LoadCartridgeFromBytes(
      *console, test::FooterImage(0x10000, {.saveType = saveType, .checksum = checksum}, 7)));
  return console;
}

// Distinct in-range values in every saved record.
void FillMachine(Console& c) {
  // The three memory patterns use different odd factors and offsets, so their first bytes are 1, 2
  // and 3 and a block written in another's place shows up.
  for (std::size_t i = 0; i < c.memory.internalRam.size(); ++i) {
    c.memory.internalRam[i] = static_cast<std::uint8_t>(i * 3 + 1);
  }
  for (std::size_t i = 0; i < c.memory.cartSram.size(); ++i) {
    c.memory.cartSram[i] = static_cast<std::uint8_t>(i * 5 + 2);
  }
  for (std::size_t i = 0; i < c.memory.cartEeprom.size(); ++i) {
    c.memory.cartEeprom[i] = static_cast<std::uint8_t>(i * 11 + 3);
  }
  for (int i = 0; i < 256; ++i) c.ports[i] = static_cast<std::uint8_t>(255 - i);
  for (int i = 0; i < 8; ++i) c.video.shadeTable[i] = static_cast<std::uint8_t>(15 - i);
  for (int p = 0; p < 16; ++p) {
    for (int e = 0; e < 4; ++e) c.video.monoPalette[p][e] = static_cast<std::uint8_t>((p + e) & 7);
  }
  // Entry 255 is 0x00102030 + 0xFF = 0x0010212F; the carry into the second byte makes a wrong byte
  // order visible.
  for (int i = 0; i < 256; ++i)
    c.video.colorPalette[i] = 0x00102030u + static_cast<std::uint32_t>(i);
  c.video.renderMode = 6;
  c.machine.lineCounter = 150;
  auto& s = c.sound;
  s.sweepOn = 1;
  s.waveBase = 0x3FC0;
  s.sweepTime = 8192;
  // A negative amount checks that the sign survives the trip through four bytes.
  s.sweepAmount = -3;
  s.sweepFrequency = 0x7FF;
  s.sweepCounter = 100;
  s.noiseTapMode = 5;
  for (int i = 0; i < 6; ++i) {
    // On and active take bit 0 and bit 1 of the index, so the two arrays differ: source 5 (binary
    // 101) is on but not active.
    s.sourceOn[i] = i & 1;
    s.sourceActive[i] = (i >> 1) & 1;
    s.volumeLeft[i] = i + 9;
    s.volumeRight[i] = 15 - i;
    s.frequency[i] = 0x700 + i;
  }
  for (int ch = 0; ch < 4; ++ch) {
    for (int i = 0; i < 32; ++i)
      s.waveSamples[ch][i] = static_cast<std::uint8_t>((ch * 32 + i) & 15);
  }
}

// Reads width bytes, lowest first: 2F 21 10 00 gives 0x0010212F. Each byte is widened to 32 bits
// before the shift, so a high bit in the fourth byte cannot overflow a signed int. The caller must
// keep at + width within f.
std::uint32_t Le(const std::vector<std::uint8_t>& f, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= std::uint32_t{f[at + i]} << (8 * i);
  return value;
}

TEST(SaveState, FileWithoutCartridgeMemoriesIsLaidOutBlockByBlock) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x00, 0xBEEF);
  FillMachine(*c);
  std::string log;
  c->hooks.log = [&](std::string_view text) { log += text; };
  const std::string path = folder / "Game.001";
  ASSERT_TRUE(cart::SaveState(*c, path));
  EXPECT_EQ(log, "saving " + path + "\n");
  const auto f = test::ReadFile(path);
  // Asserted before the fixed offsets below are used, since a shorter file would put them past the
  // end of the vector.
  ASSERT_EQ(f.size(), 67304u);
  EXPECT_EQ(f[0], 0xEF);
  EXPECT_EQ(f[1], 0xBE);
  // RAM starts after the two checksum bytes and 18 CPU values of four bytes: 2 + 72 = 74.
  EXPECT_TRUE(
      std::equal(c->memory.internalRam.begin(), c->memory.internalRam.end(), f.begin() + 74));
  EXPECT_EQ(f[65610], 255);  // port 0x00
  EXPECT_EQ(f[65610 + 255], 0);
  EXPECT_EQ(f[65866], 15);  // ShadeTable[0]
  EXPECT_EQ(f[65873], 8);
  EXPECT_EQ(Le(f, 65874 + 2 * (15 * 4 + 3), 2), 2u);  // MonoPalette[15][3] = 18 & 7
  EXPECT_EQ(Le(f, 66002 + 4 * 255, 4), 0x0010212Fu);
  EXPECT_EQ(f[67026], 6);    // RenderMode
  EXPECT_EQ(f[67027], 150);  // LineCounter
  // The sound block is seven 4-byte values (28 bytes), five arrays of six 4-byte values (up to
  // 148), then 128 one-byte wave samples: 276 bytes, ending at 67304.
  const std::size_t sound = 67028;
  EXPECT_EQ(Le(f, sound + 0, 4), 1u);
  EXPECT_EQ(Le(f, sound + 4, 4), 0x3FC0u);
  EXPECT_EQ(Le(f, sound + 12, 4), 0xFFFFFFFDu);   // sweepAmount -3
  EXPECT_EQ(Le(f, sound + 24, 4), 5u);            // noiseTapMode
  EXPECT_EQ(Le(f, sound + 28 + 4 * 5, 4), 1u);    // sourceOn[5]
  EXPECT_EQ(Le(f, sound + 52 + 4 * 5, 4), 0u);    // sourceActive[5]
  EXPECT_EQ(Le(f, sound + 76, 4), 9u);            // volumeLeft[0]
  EXPECT_EQ(Le(f, sound + 100 + 4 * 5, 4), 10u);  // volumeRight[5]
  EXPECT_EQ(Le(f, sound + 124 + 4 * 5, 4), 0x705u);
  EXPECT_EQ(f[sound + 148], 0);   // wave channel 0 sample 0
  EXPECT_EQ(f[sound + 275], 15);  // wave channel 3 sample 31

  auto d = CartridgeConsole(0x00, 0xBEEF);
  log.clear();
  d->hooks.log = [&](std::string_view text) { log += text; };
  ASSERT_TRUE(cart::LoadState(*d, path));
  EXPECT_EQ(log, "loading " + path + "\n");
  test::ExpectSameRecords(*c, *d);
}

// The 32768 bytes of cartridge RAM push back everything from the ports on, while the EEPROM sits
// after the line byte and so moves only the sound block, by another 2048.
TEST(SaveState, CartridgeRamFollowsInternalRamAndEepromFollowsTheLineByte) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x22, 0x1234);  // 32 KB RAM, 2 KB EEPROM
  FillMachine(*c);
  const std::string path = folder / "Game.002";
  ASSERT_TRUE(cart::SaveState(*c, path));
  const auto f = test::ReadFile(path);
  ASSERT_EQ(f.size(), 67304u + 32768u + 2048u);
  EXPECT_TRUE(std::equal(c->memory.cartSram.begin(), c->memory.cartSram.end(), f.begin() + 65610));
  EXPECT_EQ(f[65610 + 32768], 255);  // port 0x00
  EXPECT_EQ(f[67027 + 32768], 150);  // LineCounter
  EXPECT_TRUE(std::equal(c->memory.cartEeprom.begin(), c->memory.cartEeprom.end(),
                         f.begin() + 67028 + 32768));
  EXPECT_EQ(Le(f, 67028 + 32768 + 2048 + 4, 4), 0x3FC0u);  // the sound block's waveBase

  auto d = CartridgeConsole(0x22, 0x1234);
  ASSERT_TRUE(cart::LoadState(*d, path));
  test::ExpectSameRecords(*c, *d);
}

TEST(SaveState, StateOfAnotherCartridgeIsRefused) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x01, 0x1111);
  FillMachine(*c);
  ASSERT_TRUE(cart::SaveState(*c, folder / "a.001"));
  auto d = CartridgeConsole(0x01, 0x2222);
  // Snapshot of d before the refused loads. The CPU is not copied, yet ExpectSameRecords compares
  // its registers too, so the check also relies on d's registers equalling those of a newly built
  // Console.
  const auto before = std::make_unique<Console>();
  before->memory = d->memory;
  before->ports = d->ports;
  before->video = d->video;
  before->sound = d->sound;
  before->machine = d->machine;
  EXPECT_FALSE(cart::LoadState(*d, folder / "a.001"));
  test::ExpectSameRecords(*before, *d);
  EXPECT_FALSE(cart::LoadState(*d, folder / "missing.001"));
  // One byte is too short for the checksum. It equals the low byte of 0x2222, so a match on half
  // the checksum must not count.
  test::WriteFile(folder / "one.001", {0x22});
  EXPECT_FALSE(cart::LoadState(*d, folder / "one.001"));
  test::ExpectSameRecords(*before, *d);
}

// Only the first 67304 bytes are replaced; the old 0xAB bytes behind them stay, and the load must
// ignore them.
TEST(SaveState, SavingOverALongerFileKeepsItsTailAndLoadsBack) {
  test::TempFolder folder;
  const std::string path = folder / "Game.003";
  test::WriteFile(path, std::vector<std::uint8_t>(200000, 0xAB));
  auto c = CartridgeConsole(0x00, 0x4321);
  FillMachine(*c);
  ASSERT_TRUE(cart::SaveState(*c, path));
  const auto f = test::ReadFile(path);
  ASSERT_EQ(f.size(), 200000u);
  EXPECT_EQ(f[0], 0x21);
  EXPECT_EQ(f[67303], 15);  // the last wave sample
  EXPECT_TRUE(std::all_of(f.begin() + 67304, f.end(), [](std::uint8_t b) { return b == 0xAB; }));
  auto d = CartridgeConsole(0x00, 0x4321);
  ASSERT_TRUE(cart::LoadState(*d, path));
  test::ExpectSameRecords(*c, *d);
}

// Covers a missing parent folder, a path that is itself a directory, and a device that opens but
// fails each write for lack of space.
TEST(SaveState, FilesThatCannotBeWrittenReportFailure) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x00, 0x4321);
  EXPECT_FALSE(cart::SaveState(*c, folder / "no/such/folder.001"));
  EXPECT_FALSE(cart::SaveState(*c, folder.path().string()));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(cart::SaveState(*c, "/dev/full"));
  }
}

TEST(SaveState, ASaveCutOffMidwayLeavesTheOldStateWhole) {
  test::TempFolder folder;
  const std::string path = folder / "Game.001";
  auto c = CartridgeConsole(0x00, 0x4321);
  FillMachine(*c);
  ASSERT_TRUE(cart::SaveState(*c, path));
  const auto old = test::ReadFile(path);
  // Makes the new state differ from the old one; with equal contents a half-finished overwrite
  // would go unnoticed.
  c->memory.internalRam.fill(0x5A);
  {
    // The disk fills up a third of the way into the new state.
    const test::FileSizeLimit limit(kStateBytesCut);
    EXPECT_FALSE(cart::SaveState(*c, path));
  }
  EXPECT_EQ(test::ReadFile(path), old);
  // The single entry is Game.001 itself, so the failed save may leave no partial file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SaveState, PipesAndDevicesAreRefusedWithoutWaiting) {
  test::TempFolder folder;
  const std::string pipe = folder / "Game.002";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto c = CartridgeConsole(0x00, 0x4321);
  ::alarm(20);  // a blocking open of a FIFO no one writes to would never return
  EXPECT_FALSE(cart::LoadState(*c, pipe));
  // /dev/zero never reaches an end of file, so reading it until the end would not finish.
  EXPECT_FALSE(cart::LoadState(*c, "/dev/zero"));
  EXPECT_FALSE(cart::SaveState(*c, pipe));
  ::alarm(0);
  // A refused save must not put a regular file in the pipe's place.
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A short file is still a successful load: blocks are restored as far as the bytes reach, and the
// rest of the machine keeps its values.
TEST(SaveState, TruncatedFileRestoresWhatItHolds) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x00, 0x5555);
  FillMachine(*c);
  const std::string path = folder / "cut.001";
  ASSERT_TRUE(cart::SaveState(*c, path));
  auto f = test::ReadFile(path);
  f.resize(74 + 0x8000);  // the first half of internal RAM
  test::WriteFile(path, f);
  auto d = CartridgeConsole(0x00, 0x5555);
  // A known fill makes the bytes that the load leaves alone recognizable in the upper half.
  d->memory.internalRam.fill(0x99);
  const auto ports = d->ports;
  ASSERT_TRUE(cart::LoadState(*d, path));
  EXPECT_TRUE(std::equal(d->memory.internalRam.begin(), d->memory.internalRam.begin() + 0x8000,
                         c->memory.internalRam.begin()));
  EXPECT_TRUE(std::all_of(d->memory.internalRam.begin() + 0x8000, d->memory.internalRam.end(),
                          [](std::uint8_t b) { return b == 0x99; }));
  EXPECT_EQ(d->ports, ports);
}

TEST(SaveState, DamagedValuesAreBroughtIntoTheRegistersRanges) {
  test::TempFolder folder;
  auto c = CartridgeConsole(0x00, 0x7777);
  // Every byte is 0xFF except the checksum, which must match or the load would be refused before
  // any value is restored.
  std::vector<std::uint8_t> f(67304, 0xFF);
  f[0] = 0x77;
  f[1] = 0x77;
  test::WriteFile(folder / "bad.001", f);
  ASSERT_TRUE(cart::LoadState(*c, folder / "bad.001"));
  const auto& v = c->video;
  EXPECT_EQ(v.renderMode, 7);
  // The byte 255 is held at the limit, not wrapped: 255 modulo 159 would give 96.
  EXPECT_EQ(c->machine.lineCounter, 158);
  for (auto level : v.shadeTable) EXPECT_EQ(level, 15);
  for (const auto& palette : v.monoPalette) {
    for (auto entry : palette) EXPECT_EQ(entry, 7);
  }
  const auto& s = c->sound;
  EXPECT_EQ(s.sweepOn, 1);
  // Of the all-ones value only bits 6 to 13 remain, so the base stays a multiple of 64.
  EXPECT_EQ(s.waveBase, 0x3FC0);
  EXPECT_EQ(s.noiseTapMode, 7);
  EXPECT_EQ(s.sweepFrequency, 0x7FF);
  // All ones is -1 as a signed value and is kept.
  EXPECT_EQ(s.sweepAmount, -1);
  // Only the range is checked here; its top, 256 * 32 = 8192, is the value FillMachine uses.
  EXPECT_GE(s.sweepTime, 0);
  EXPECT_LE(s.sweepTime, 256 * 32);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.sourceOn[i], 1);
    EXPECT_EQ(s.sourceActive[i], 1);
    EXPECT_EQ(s.volumeLeft[i], 15);
    EXPECT_EQ(s.volumeRight[i], 15);
    EXPECT_EQ(s.frequency[i], 0x7FF);
  }
  for (const auto& channel : s.waveSamples) {
    for (auto sample : channel) EXPECT_EQ(sample, 15);
  }
  // A state Tarvo writes holds in-range values only: saving it again gives those values.
  ASSERT_TRUE(cart::SaveState(*c, folder / "good.001"));
  auto d = CartridgeConsole(0x00, 0x7777);
  ASSERT_TRUE(cart::LoadState(*d, folder / "good.001"));
  test::ExpectSameRecords(*c, *d);
}

}  // namespace
}  // namespace tarvo
