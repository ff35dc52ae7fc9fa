// The demo cartridge driven as a user would: the ship under the X pad, the tune in the WAV, the
// boot counter kept by the battery files, save states, the mono model, the fixed clock. The
// facts checked (addresses, distances, the first note) are the ones demo/README.md documents.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "headless/headless_support.h"
#include "zip.h"

namespace tarvo::headless::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kShipY = 0x0E02;  // sprite 0's Y byte; its X byte follows
constexpr int kStartX = 40;
constexpr int kStartY = 80;

// Lines emulated by `frames` frames after the reset: the first frame runs lines 0-144, every
// later one 159 lines (145-158, then 0-144).
constexpr std::uint64_t LinesOf(std::uint64_t frames) {
  return 145 + (frames - 1) * 159;
}

class HeadlessDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(DemoPath())) << DemoPath() << " is not built";
    folder_ = FreshFolder();
  }
  // Runs the demo; the cartridge goes last.
  RunOutput Demo(std::vector<std::string> args) {
    args.push_back(DemoPath().string());
    return RunRunner(args);
  }
  fs::path folder_;
};

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST_F(HeadlessDemo, ShipMovesOnePixelPerFrameUnderTheXPad) {
  struct Case {
    const char* press;  // "" for none
    int frames;
    int x, y;
  };
  const std::vector<Case> cases = {
      {"", 200, kStartX, kStartY},
      {"100-149:XRIGHT", 200, kStartX + 50, kStartY},
      {"100-129:XLEFT", 200, kStartX - 30, kStartY},
      {"100-119:XDOWN", 200, kStartX, kStartY + 20},
      {"100-109:XUP", 200, kStartX, kStartY - 10},
      {"100-124:XRIGHT,XDOWN", 200, kStartX + 25, kStartY + 25},
      {"100-199:XLEFT", 250, 0, kStartY},               // 100 steps left stop at X 0
      {"50-299:XRIGHT,XUP", 350, 208, 0},               // 250 steps stop at X 208, Y 0
      {"100-109:XRIGHT,XLEFT", 200, kStartX, kStartY},  // opposite directions cancel
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--frames", std::to_string(c.frames), "--dump-ram", "E02:2"};
    if (*c.press) args.insert(args.end(), {"--press", c.press});
    const RunOutput run = Demo(args);
    ASSERT_EQ(run.status, 0) << c.press << ": " << run.err;
    const std::vector<std::uint8_t> bytes = DumpBytes(run.out);
    ASSERT_EQ(bytes.size(), 2u) << run.out;
    EXPECT_EQ(bytes[1], c.x) << c.press;
    EXPECT_EQ(bytes[0], c.y) << c.press;
  }
}

TEST_F(HeadlessDemo, RepeatedPressSpansAddUpLikeOneLongPress) {
  const RunOutput split = Demo({"--frames", "200", "--dump-ram", "E02:2", "--press",
                                "100-109:XRIGHT", "--press", "120-139:XRIGHT"});
  ASSERT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(DumpBytes(split.out), (std::vector<std::uint8_t>{kStartY, kStartX + 30}));
}

struct Wav {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t dataBytes = 0;
  std::vector<std::int16_t> left;
};

Wav ReadWav(const fs::path& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  Wav wav;
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt " ||
      std::string(b.begin() + 36, b.begin() + 40) != "data" || Le32(b, 4) != b.size() - 8) {
    return wav;
  }
  wav.channels = Le16(b, 22);
  wav.rate = Le32(b, 24);
  wav.bits = Le16(b, 34);
  wav.dataBytes = Le32(b, 40);
  for (std::size_t at = 44; at + 4 <= b.size(); at += 4) {
    wav.left.push_back(static_cast<std::int16_t>(Le16(b, at)));
  }
  return wav;
}

// The frequency of the strongest component between `low` and `high` Hz, to a quarter Hz:
// the peak of the Hann-windowed spectrum of `samples`.
double StrongestFrequency(const std::vector<std::int16_t>& samples, double rate, double low,
                          double high) {
  const std::size_t n = samples.size();
  double mean = 0;
  for (const auto s : samples) mean += s;
  mean /= static_cast<double>(n);
  std::vector<double> windowed(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(n - 1));
    windowed[i] = (samples[i] - mean) * hann;
  }
  double best = 0, bestPower = -1;
  for (double f = low; f <= high; f += 0.25) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * f / rate);
    std::complex<double> phase = 1, sum = 0;
    for (const double x : windowed) {
      sum += x * phase;
      phase *= step;
    }
    if (std::norm(sum) > bestPower) {
      bestPower = std::norm(sum);
      best = f;
    }
  }
  return best;
}

TEST_F(HeadlessDemo, TuneIsRecordedAndItsFirstNoteIsE5) {
  // The first note, frequency register 1902 on channel 1, sounds from the start of frame 61
  // for one row of 9 frames. A wave channel steps through its 32 samples at
  // 3,072,000 / (2048 - 1902) = 21,041 samples a second, i.e. 657.53 Hz (E5; the neighbouring
  // semitones D#5 and F5 lie near 622 and 698 Hz). The generator restarts a channel's sample
  // counter whenever the wave index lands on 0, so the period is a whole number of output
  // samples: at 48,000 Hz 32 x 146 / 64 = 73 samples exactly (657.53 Hz); at 24,000 Hz 36.5
  // samples, rounded up to 37 (648.65 Hz); at 12,000 Hz index 0 is first met again after 37
  // samples, two periods (648.65 Hz).
  struct Case {
    int rate;
    double pitch;
  };
  const std::vector<Case> cases = {
      {48000, 48000.0 / 73}, {24000, 24000.0 / 37}, {12000, 2 * 12000.0 / 37}};
  constexpr int kFirstNoteFrame = 61;
  constexpr int kFrames = 80;
  for (const auto [rate, pitch] : cases) {
    const fs::path wavPath = folder_ / ("tune" + std::to_string(rate) + ".wav");
    const RunOutput run = Demo({"--frames", std::to_string(kFrames), "--rate", std::to_string(rate),
                                "--wav", wavPath.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Wav wav = ReadWav(wavPath);
    EXPECT_EQ(wav.rate, static_cast<std::uint32_t>(rate));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    // The whole run: 1, 2 or 4 stereo samples per line.
    const std::uint64_t perLine = static_cast<std::uint64_t>(rate) / 12000;
    ASSERT_EQ(wav.left.size(), LinesOf(kFrames) * perLine) << rate;
    EXPECT_EQ(wav.dataBytes, wav.left.size() * 4);

    int loudest = 0;
    for (const auto s : wav.left) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000) << "the tune is silent at " << rate << " Hz";

    // Six frames of the note, from the start of its second frame.
    const std::size_t start = LinesOf(kFirstNoteFrame) * perLine;
    const std::vector<std::int16_t> note(wav.left.begin() + start,
                                         wav.left.begin() + start + 6 * 159 * perLine);
    EXPECT_NEAR(StrongestFrequency(note, rate, 400, 1500), pitch, 2.0) << rate;
  }
}

TEST_F(HeadlessDemo, FirstNoteIsSwitchedOnChannel1AfterFrame60) {
  auto ports = [&](const std::string& frames) {
    const RunOutput run = Demo({"--frames", frames, "--dump-ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    return DumpBytes(run.out);
  };
  const std::vector<std::uint8_t> before = ports("60");
  ASSERT_EQ(before.size(), 256u);
  EXPECT_EQ(before[0x90] & 1, 0) << "channel 1 sounds before the tune starts";
  const std::vector<std::uint8_t> after = ports("61");
  ASSERT_EQ(after.size(), 256u);
  EXPECT_EQ(after[0x90] & 1, 1);
  EXPECT_EQ(after[0x80] | after[0x81] << 8, 1902);  // E5
  EXPECT_EQ(after[0x88], 0xCC);                     // volume 12 on both sides
}

TEST_F(HeadlessDemo, BootCounterGrowsFromRunToRunWithTheBatteryFolder) {
  const fs::path saves = folder_ / "saves";
  fs::create_directories(saves);
  const std::vector<std::string> args = {"--frames",     "20",         "--battery-dir",
                                         saves.string(), "--dump-ram", "100:2"};
  for (std::uint8_t boot = 1; boot <= 3; ++boot) {
    const RunOutput run = Demo(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(DumpBytes(run.out), (std::vector<std::uint8_t>{boot, 0})) << run.out;
    // 8 KB of cartridge RAM: the count, then its one's complement.
    const std::vector<std::uint8_t> sav = ReadBytes(saves / "tarvo-demo.sav");
    ASSERT_EQ(sav.size(), 0x2000u);
    EXPECT_EQ(Le16(sav, 0), boot);
    EXPECT_EQ(Le16(sav, 2), static_cast<std::uint16_t>(~boot));
    EXPECT_EQ(ReadBytes(saves / "Tarvo.eep").size(), 128u);
  }
  // Without the folder nothing is read or written: every such run is a first boot.
  const RunOutput bare = Demo({"--frames", "20", "--dump-ram", "100:2"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(DumpBytes(bare.out), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(Le16(ReadBytes(saves / "tarvo-demo.sav"), 0), 3);
  EXPECT_FALSE(fs::exists(folder_ / "tarvo-demo.sav"));
}

TEST_F(HeadlessDemo, StateSavedMidRunContinuesAsTheStraightRun) {
  // Same means: after 302 frames saved and 100 more from the loaded state, the final frame,
  // the whole internal RAM and the CPU registers equal those after 402 frames run straight,
  // with the same buttons on the same frames. The clock of the second half is set 4 s later:
  // 302 frames are 48,004 lines, 4 s and 4 lines, and the demo's clock reads every 16 frames
  // do not fall into those 4 lines, so both runs read the same times. The ports are not
  // compared: the timers' counters and the noise shift register are kept outside the state
  // file and go on from the reset in the second process.
  const fs::path state = folder_ / "mid.state";
  const std::string ram = "0:10000";
  const RunOutput first = Demo({"--clock", "2026-12-22T01:02:03", "--frames", "302", "--press",
                                "250-302:XRIGHT,YUP,A", "--save-state", state.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  const RunOutput second =
      Demo({"--clock", "2026-12-22T01:02:07", "--frames", "100", "--press", "1-50:XRIGHT,YUP,A",
            "--load-state", state.string(), "--hash", "--dump-ram", ram, "--regs"});
  ASSERT_EQ(second.status, 0) << second.err;
  const RunOutput straight = Demo({"--clock", "2026-12-22T01:02:03", "--frames", "402", "--press",
                                   "250-352:XRIGHT,YUP,A", "--hash", "--dump-ram", ram, "--regs"});
  ASSERT_EQ(straight.status, 0) << straight.err;

  const std::size_t secondHash = second.out.find('\n');
  const std::size_t straightHash = straight.out.find('\n');
  ASSERT_EQ(second.out.rfind("frame-hash 100 ", 0), 0u);
  ASSERT_EQ(straight.out.rfind("frame-hash 402 ", 0), 0u);
  EXPECT_EQ(second.out.substr(15, secondHash - 15), straight.out.substr(15, straightHash - 15));
  EXPECT_TRUE(second.out.substr(secondHash) == straight.out.substr(straightHash))
      << "RAM or registers differ";
  // The ship moved 103 pixels right in both (the Y pad drives the starfield, not the ship).
  const std::vector<std::uint8_t> bytes = DumpBytes(second.out);
  ASSERT_EQ(bytes.size(), 0x10000u);
  EXPECT_EQ(bytes[kShipY + 1], kStartX + 103);
  EXPECT_EQ(bytes[kShipY], kStartY);
}

// A 16-bit BMP's pixels as (red, green, blue) 5-bit fields.
std::vector<std::tuple<int, int, int>> BmpPixels(const fs::path& path) {
  const std::vector<std::uint8_t> b = ReadBytes(path);
  std::vector<std::tuple<int, int, int>> pixels;
  if (b.size() != 64566) return pixels;
  for (std::size_t at = 54; at + 2 <= b.size(); at += 2) {
    const std::uint16_t p = Le16(b, at);
    pixels.emplace_back(p >> 10 & 31, p >> 5 & 31, p & 31);
  }
  return pixels;
}

TEST_F(HeadlessDemo, MonoModelShowsTheSchemesLevelsOnly) {
  // 4-bit levels sit in the top four bits of each 5-bit field.
  using Rgb = std::tuple<int, int, int>;
  // Amber (red, green, blue) for levels 0 to 15.
  const int amber[16][3] = {{15, 10, 1}, {14, 9, 1}, {13, 9, 1}, {12, 8, 1}, {11, 7, 1}, {10, 7, 1},
                            {9, 6, 0},   {8, 5, 0},  {7, 4, 0},  {6, 4, 0},  {5, 3, 0},  {4, 2, 0},
                            {3, 2, 0},   {2, 1, 0},  {1, 0, 0},  {0, 0, 0}};
  std::set<Rgb> amberSet, greySet;
  for (int level = 0; level < 16; ++level) {
    amberSet.insert({amber[level][0] * 2, amber[level][1] * 2, amber[level][2] * 2});
    greySet.insert({level * 2, level * 2, level * 2});
  }
  auto shot = [&](const std::vector<std::string>& model, const std::string& name) {
    const fs::path path = folder_ / name;
    std::vector<std::string> args = {"--frames", "200", "--screenshot", path.string()};
    args.insert(args.end(), model.begin(), model.end());
    EXPECT_EQ(Demo(args).status, 0);
    const auto pixels = BmpPixels(path);
    EXPECT_EQ(pixels.size(), 224u * 144u);
    return std::set<Rgb>(pixels.begin(), pixels.end());
  };
  auto within = [](const std::set<Rgb>& colours, const std::set<Rgb>& allowed) {
    for (const Rgb& c : colours) {
      if (!allowed.count(c)) return false;
    }
    return true;
  };

  const std::set<Rgb> mono = shot({"--model", "mono"}, "mono.bmp");
  EXPECT_TRUE(within(mono, greySet));
  EXPECT_GE(mono.size(), 4u);  // a picture, not a blank screen

  const std::set<Rgb> amberShot = shot({"--model", "mono", "--scheme", "amber"}, "amber.bmp");
  EXPECT_TRUE(within(amberShot, amberSet));
  EXPECT_EQ(amberShot.size(), mono.size());

  // The colour model shows colours outside the grey levels.
  const std::set<Rgb> colour = shot({}, "colour.bmp");
  EXPECT_FALSE(within(colour, greySet));
}

TEST_F(HeadlessDemo, FixedClockMakesTheShownTimeRepeatable) {
  // The status panel shows the clock's time, so the picture depends on it.
  auto hash = [&](const std::string& clock) {
    const RunOutput run = Demo({"--frames", "120", "--hash", "--clock", clock});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::string first = hash("2026-12-31T23:59:58");
  EXPECT_EQ(first.rfind("frame-hash 120 ", 0), 0u);
  EXPECT_EQ(hash("2026-12-31T23:59:58"), first);
  EXPECT_NE(hash("2026-12-31T23:58:58"), first);
}

TEST_F(HeadlessDemo, ZippedDemoRunsLikeTheRawImage) {
  // An archive holding a text file first, then the cartridge.
  const fs::path archive = folder_ / "demo.zip";
  const std::vector<std::uint8_t> image = ReadBytes(DemoPath());
  zipFile zip = zipOpen(archive.string().c_str(), 0);
  ASSERT_NE(zip, nullptr);
  const std::string readme = "not a cartridge";
  ASSERT_EQ(zipOpenNewFileInZip(zip, "readme.txt", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  zipWriteInFileInZip(zip, readme.data(), static_cast<unsigned>(readme.size()));
  zipCloseFileInZip(zip);
  ASSERT_EQ(zipOpenNewFileInZip(zip, "games/tarvo-demo.wsc", nullptr, nullptr, 0, nullptr, 0,
                                nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
            ZIP_OK);
  zipWriteInFileInZip(zip, image.data(), static_cast<unsigned>(image.size()));
  zipCloseFileInZip(zip);
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

  const std::vector<std::string> args = {"--frames", "120", "--clock", "2026-12-22T01:02:03",
                                         "--hash"};
  const RunOutput raw = Demo(args);
  std::vector<std::string> zipped = args;
  zipped.push_back(archive.string());
  const RunOutput fromZip = RunRunner(zipped);
  ASSERT_EQ(raw.status, 0) << raw.err;
  ASSERT_EQ(fromZip.status, 0) << fromZip.err;
  EXPECT_EQ(fromZip.out, raw.out);
}

}  // namespace
}  // namespace tarvo::headless::test
