// Arbitrary bytes as a save-state file for a loaded cartridge, then a few lines of emulation:
// a damaged state must neither crash the machine nor reach outside a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cart/cartridge.h"
#include "cart/save_state.h"
#include "core/console.h"
#include "core/machine.h"

namespace {

// Cartridge RAM and EEPROM combinations, chosen by the first byte.
constexpr std::uint8_t kSaveTypes[] = {0x00, 0x01, 0x02, 0x10, 0x20, 0x50, 0x22, 0x04, 0x15};
constexpr std::uint16_t kChecksum = 0xA55A;

std::vector<std::uint8_t> Image(std::uint8_t saveType) {
  std::vector<std::uint8_t> image(0x10000, 0x90);  // NOPs
  const std::size_t end = image.size();
  image[end - 16] = 0xEA;  // JMP FAR F000:0000
  image[end - 15] = 0x00;
  image[end - 14] = 0x00;
  image[end - 13] = 0x00;
  image[end - 12] = 0xF0;
  image[end - 9] = 0x01;
  image[end - 5] = saveType;
  image[end - 2] = kChecksum & 0xFF;
  image[end - 1] = kChecksum >> 8;
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  auto console = tarvo::MakeConsole();
  if (!tarvo::cart::LoadCartridgeFromBytes(
          *console, Image(kSaveTypes[(mode & 0x7F) % std::size(kSaveTypes)]))) {
    return 0;
  }
  tarvo::core::MachineReset(*console);

  std::vector<std::uint8_t> file;
  if ((mode & 0x80) == 0) {  // mostly a state of this cartridge, so the blocks are read
    file.push_back(kChecksum & 0xFF);
    file.push_back(kChecksum >> 8);
  }
  file.insert(file.end(), data + 1, data + size);
  const std::string path = "/tmp/tarvo_fuzz_state_" + std::to_string(::getpid()) + ".sta";
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  if (tarvo::cart::LoadState(*console, path)) {
    for (int line = 0; line < 160; ++line) tarvo::core::ScanlineStep(*console, true);
    tarvo::cart::SaveState(*console, path);
  }
  std::remove(path.c_str());
  return 0;
}
