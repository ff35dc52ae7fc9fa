// Golden results: every observable output of fixed runs (each frame's picture, internal RAM, the
// ports, the registers, cartridge RAM, the WAV bytes and the save-state bytes) for the demo, the
// CPU workload and two stress cartridges built here, on both models and at every output rate.
// The values were recorded from the emulator as it stood before its hot paths were reworked for
// speed; any change of them is a change of behaviour. After a deliberate change of behaviour,
// run with TARVO_GOLDEN_PRINT=1 to print the new table.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/cartridge.h"
#include "cart/save_state.h"
#include "core/console.h"
#include "core/machine.h"
#include "headless/headless_support.h"
#include "headless/report.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/wav.h"
#include "support/test_console.h"
#include "video/palette.h"

namespace tarvo::headless::test {
namespace {

namespace fs = std::filesystem;

// A stress program: a xorshift generator whose values fill internal RAM word by word (tiles,
// maps, sprites, palettes, wave tables), read and write a byte in the bank the value's top nibble
// names, and now and then go to a port drawn from the table at the end (display, palettes,
// sound, sound DMA, general DMA, the bank ports 0xC1-0xC3; never port 0xC0, which would move
// the program itself). Interrupts stay disabled after the reset and no stack is used.
std::vector<std::uint8_t> StressCode(std::uint16_t seed, std::uint8_t rate) {
  std::vector<std::uint8_t> code = {
      0x31, 0xC0,                    // 00 xor ax, ax
      0x8E, 0xD8,                    // 02 mov ds, ax
      0x89, 0xC7,                    // 04 mov di, ax
      0xBB, 0x00, 0x00,              // 06 mov bx, seed
      0x89, 0xD8,                    // 09 main: mov ax, bx
      0xC1, 0xE0, 0x07,              // 0B shl ax, 7
      0x31, 0xC3,                    // 0E xor bx, ax
      0x89, 0xD8,                    // 10 mov ax, bx
      0xC1, 0xE8, 0x09,              // 12 shr ax, 9
      0x31, 0xC3,                    // 15 xor bx, ax
      0x89, 0xD8,                    // 17 mov ax, bx
      0xC1, 0xE0, 0x08,              // 19 shl ax, 8
      0x31, 0xC3,                    // 1C xor bx, ax
      0x89, 0x1D,                    // 1E mov [di], bx
      0x83, 0xC7, 0x02,              // 20 add di, 2
      0x89, 0xD8,                    // 23 mov ax, bx
      0x25, 0x00, 0xF0,              // 25 and ax, 0xF000
      0x8E, 0xC0,                    // 28 mov es, ax
      0x26, 0x8A, 0x07,              // 2A mov al, [es:bx]
      0x26, 0x88, 0x05,              // 2D mov [es:di], al
      0xF6, 0xC3, 0x00,              // 30 test bl, rate
      0x75, 0xD4,                    // 33 jnz main
      0x30, 0xF8,                    // 35 xor al, bh
      0x89, 0xDE,                    // 37 mov si, bx
      0xC1, 0xEE, 0x09,              // 39 shr si, 9
      0x2E, 0x8A, 0x94, 0x46, 0x00,  // 3C mov dl, [cs:si + ports]
      0x30, 0xF6,                    // 41 xor dh, dh
      0xEE,                          // 43 out dx, al
      0xEB, 0xC3,                    // 44 jmp main
  };                                 // 46 ports
  code[0x07] = static_cast<std::uint8_t>(seed);
  code[0x08] = static_cast<std::uint8_t>(seed >> 8);
  code[0x32] = rate;
  const std::uint8_t ports[128] = {
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
      0x0F, 0x10, 0x11, 0x12, 0x13, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
      0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34,
      0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x60, 0x60, 0x60, 0x00,
      0x00, 0x07, 0x07, 0x05, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A,
      0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x90, 0x91, 0x4A, 0x4B, 0x4C, 0x4E, 0x4F, 0x52,
      0x52, 0x90, 0x8E, 0x8F, 0x88, 0x8B, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
      0xC1, 0xC2, 0xC3, 0xC1, 0xC2, 0xC3, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
      0x18, 0x19, 0x1A, 0x1B, 0x60, 0x07, 0x05, 0x06,
  };
  code.insert(code.end(), std::begin(ports), std::end(ports));
  return code;
}

// A stress cartridge image: the program in the last bank, every other byte of the image a
// pattern, so that the ROM windows read something other than zeros.
std::vector<std::uint8_t> StressImage(std::uint16_t seed, std::uint8_t rate,
                                      const tarvo::test::ImageOptions& options) {
  std::vector<std::uint8_t> image = tarvo::test::MakeImage(StressCode(seed, rate), options);
  for (std::size_t i = 0; i + 0x10000 < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 9));
  return image;
}

enum class Cart { kDemo, kWorkload, kStressA, kStressB };

struct Case {
  const char* name;
  Cart cart;
  int frames;
};

// The demo is driven by the X pad and buttons during its run; the others need no input.
ButtonState ButtonsAt(Cart cart, int frame) {
  ButtonState b;
  if (cart != Cart::kDemo) return b;
  b.xRight = frame >= 20 && frame < 60;
  b.xDown = frame >= 50 && frame < 90;
  b.a = frame >= 40 && frame < 45;
  b.b = frame >= 70 && frame < 72;
  b.start = frame >= 100 && frame < 103;
  b.xLeft = frame >= 110 && frame < 150;
  return b;
}

std::vector<std::uint8_t> ImageOf(Cart cart) {
  switch (cart) {
    case Cart::kDemo: return ReadBytes(DemoPath());
    case Cart::kWorkload: return ReadBytes(WorkloadPath());
    case Cart::kStressA: return StressImage(0xACE1, 0x0F, {.size = 0x30000, .saveType = 0x02});
    case Cart::kStressB: return StressImage(0x1234, 0x7F, {.size = 0x100000, .saveType = 0x04});
  }
  return {};
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

// One run as tarvo-headless makes it, except that every fifth frame is emulated without drawing,
// as the desktop program skips frames; the result is one line of hashes.
std::string RunCase(const Case& c, bool colour, int rate, const fs::path& folder) {
  const std::unique_ptr<Console> owner = MakeConsole();
  Console& console = *owner;
  int frame = 0;
  console.hooks.pollInput = [&](ButtonState& buttons) {
    buttons = ButtonsAt(c.cart, frame);
    return AnyButtonHeld(buttons);
  };
  sound::SoundInit(console);
  sound::SetSampleRate(console, rate);
  if (!cart::LoadCartridgeFromBytes(console, ImageOf(c.cart))) return "cannot load";
  core::MachineReset(console);
  video::SetMachineModel(console, colour);
  video::SetColourScheme(console, 1);
  const fs::path wav = folder / "run.wav";
  const fs::path state = folder / "run.sta";
  if (sound::StartRecordingTo(console, wav).status != sound::RecordStart::kStarted)
    return "cannot record";

  std::uint64_t frames = kFnvOffset;
  for (frame = 1; frame <= c.frames; ++frame) {
    const bool draw = frame % 5 != 0;
    sound::StartPlayback(console);
    while (!core::ScanlineStep(console, draw)) {
    }
    if (draw) frames = FnvStep(frames, FrameHash(console.video.frame));
  }
  sound::StopRecording(console);
  if (!cart::SaveState(console, state.string())) return "cannot save";

  std::string line = "frames " + Hex(frames);
  line += " ram " + Hex(Fnv1a64(console.memory.internalRam));
  line += " ports " + Hex(Fnv1a64(console.ports));
  line += " sram " + Hex(Fnv1a64(console.memory.cartSram));
  line += " wav " + Hex(Fnv1a64(ReadBytes(wav)));
  line += " state " + Hex(Fnv1a64(ReadBytes(state)));
  line += " " + RegsLine(console);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

struct Golden {
  const char* key;
  const char* line;
};

// Recorded with TARVO_GOLDEN_PRINT=1.
constexpr Golden kGolden[] = {
    {"demo colour 12000",
     "frames 1B3EB6915562C6E5 ram 8FE11494D4FF3167 ports 6A378AF8DDF559F6 sram F529908E24519F53 "
     "wav A9E75A828E3469D8 state 808CD911370ADBA8 AX=0111 BX=0099 CX=0002 DX=8E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"demo colour 24000",
     "frames 1B3EB6915562C6E5 ram 8FE11494D4FF3167 ports 6A378AF8DDF559F6 sram F529908E24519F53 "
     "wav 7C9CDCEDDE26CF3C state 808CD911370ADBA8 AX=0111 BX=0099 CX=0002 DX=8E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"demo colour 48000",
     "frames 1B3EB6915562C6E5 ram 8FE11494D4FF3167 ports 6A378AF8DDF559F6 sram F529908E24519F53 "
     "wav D319F21A421C37CA state 808CD911370ADBA8 AX=0111 BX=0099 CX=0002 DX=8E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"demo mono 12000",
     "frames B80D66CD1AD5FB45 ram B1371C8465854F89 ports 41E5367C0C6F3AE6 sram F529908E24519F53 "
     "wav A9E75A828E3469D8 state 454F5F4A5729CF68 AX=0111 BX=002E CX=0002 DX=4E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"demo mono 24000",
     "frames B80D66CD1AD5FB45 ram B1371C8465854F89 ports 41E5367C0C6F3AE6 sram F529908E24519F53 "
     "wav 7C9CDCEDDE26CF3C state 454F5F4A5729CF68 AX=0111 BX=002E CX=0002 DX=4E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"demo mono 48000",
     "frames B80D66CD1AD5FB45 ram B1371C8465854F89 ports 41E5367C0C6F3AE6 sram F529908E24519F53 "
     "wav D319F21A421C37CA state 454F5F4A5729CF68 AX=0111 BX=002E CX=0002 DX=4E06 SP=0DE4 BP=0B1D "
     "SI=000A DI=0E54 CS=F000 DS=0000 ES=0000 SS=0000 IP=0B0D FLAGS=0004"},
    {"workload colour 12000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav A43D04133937ABD0 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"workload colour 24000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav 002DED463D7FD5D0 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"workload colour 48000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav 51FD7D4778C111B2 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"workload mono 12000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav A43D04133937ABD0 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"workload mono 24000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav 002DED463D7FD5D0 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"workload mono 48000",
     "frames 73A1082606DF0285 ram EBD2D5A7BE95FD6A ports 5E4AF4F349EAFB10 sram CBF29CE484222325 "
     "wav 51FD7D4778C111B2 state C9AA9BCD264C323A AX=06F1 BX=00F9 CX=0018 DX=B442 SP=2000 BP=01EF "
     "SI=0450 DI=0550 CS=F000 DS=0000 ES=0000 SS=0000 IP=00F7 FLAGS=0004"},
    {"stress-a colour 12000",
     "frames ED6772FFC1EB40C5 ram A8018D6AABEBED43 ports A441CE14FA47D180 sram C34387CD8441EB5B "
     "wav CC6D027BCF139D9C state 8EDA120ADEBC69B4 AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-a colour 24000",
     "frames ED6772FFC1EB40C5 ram A8018D6AABEBED43 ports B51719DCD78CD573 sram C34387CD8441EB5B "
     "wav 96AA4B4DD224F6E5 state F2596387EB058303 AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-a colour 48000",
     "frames ED6772FFC1EB40C5 ram A8018D6AABEBED43 ports 503157B3F92DAD36 sram C34387CD8441EB5B "
     "wav 805876EAA05EEC1C state D4F1BFB8A1A06AE6 AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-a mono 12000",
     "frames 31F46E207EE28235 ram A8018D6AABEBED43 ports A441CE14FA47D180 sram C34387CD8441EB5B "
     "wav CC6D027BCF139D9C state 396C79B29620EA47 AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-a mono 24000",
     "frames 31F46E207EE28235 ram A8018D6AABEBED43 ports B51719DCD78CD573 sram C34387CD8441EB5B "
     "wav 96AA4B4DD224F6E5 state 9F39BF91C78C3000 AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-a mono 48000",
     "frames 31F46E207EE28235 ram A8018D6AABEBED43 ports 503157B3F92DAD36 sram C34387CD8441EB5B "
     "wav 805876EAA05EEC1C state 571788389D9557FD AX=9A00 BX=0D9A CX=0000 DX=0086 SP=2000 BP=0000 "
     "SI=0046 DI=231A CS=F000 DS=0000 ES=C000 SS=0000 IP=001C FLAGS=0095"},
    {"stress-b colour 12000",
     "frames A115EAEC994299D5 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav 54046574A31C92B1 state 4BBB3F260DDDE039 AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
    {"stress-b colour 24000",
     "frames A115EAEC994299D5 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav CF4959393B9774B7 state 4BBB3F260DDDE039 AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
    {"stress-b colour 48000",
     "frames A115EAEC994299D5 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav EE4402399FB4ED74 state 4BBB3F260DDDE039 AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
    {"stress-b mono 12000",
     "frames 4E093E4A8A777065 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav 54046574A31C92B1 state EFC39823DDAAB26F AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
    {"stress-b mono 24000",
     "frames 4E093E4A8A777065 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav CF4959393B9774B7 state EFC39823DDAAB26F AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
    {"stress-b mono 48000",
     "frames 4E093E4A8A777065 ram D615FCE71E2634C4 ports 06EBD323F9D8A276 sram 9C735BED0A722325 "
     "wav EE4402399FB4ED74 state EFC39823DDAAB26F AX=2A00 BX=3D2A CX=0000 DX=004A SP=2000 BP=0000 "
     "SI=0054 DI=42E6 CS=F000 DS=0000 ES=A000 SS=0000 IP=001C FLAGS=0015"},
};

TEST(Golden, EveryOutputMatchesTheRecordedRuns) {
  ASSERT_TRUE(fs::exists(DemoPath())) << DemoPath() << " is not built";
  ASSERT_TRUE(fs::exists(WorkloadPath())) << WorkloadPath() << " is not built";
  const fs::path folder = FreshFolder();
  const Case cases[] = {
      {"demo", Cart::kDemo, 160},
      {"workload", Cart::kWorkload, 40},
      {"stress-a", Cart::kStressA, 100},
      {"stress-b", Cart::kStressB, 100},
  };
  const bool print = std::getenv("TARVO_GOLDEN_PRINT") != nullptr;
  for (const Case& c : cases) {
    for (const bool colour : {true, false}) {
      for (const int rate : {12000, 24000, 48000}) {
        const std::string key =
            std::string(c.name) + (colour ? " colour " : " mono ") + std::to_string(rate);
        const std::string line = RunCase(c, colour, rate, folder);
        if (print) {
          std::printf("    {\"%s\",\n     \"%s\"},\n", key.c_str(), line.c_str());
          continue;
        }
        const Golden* golden = nullptr;
        for (const Golden& g : kGolden) {
          if (key == g.key) golden = &g;
        }
        ASSERT_NE(golden, nullptr) << "no golden line for " << key;
        EXPECT_EQ(line, golden->line) << key;
      }
    }
  }
}

}  // namespace
}  // namespace tarvo::headless::test
