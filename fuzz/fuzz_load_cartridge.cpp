// Arbitrary cartridge files: raw images, images inside zip archives, and damaged archives.
// A load must succeed or fail cleanly, allocate no more than the cartridge limits, and leave a
// machine that resets and runs.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cart/cartridge.h"
#include "core/console.h"
#include "core/machine.h"

namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
}

constexpr const char* kEntryNames[] = {"a.ws",    "B.WSC",     "readme.txt", "dir/c.wsc",
                                       "../d.ws", "e.wsc.bak", "ws",         ".wsc"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::vector<std::uint8_t> body(data + 1, data + size);
  // The bytes as the end of an image of one or sixteen banks, so footers are reached.
  std::vector<std::uint8_t> image((mode & 0x10) != 0 ? 0x100000 : 0x10000, 0x90);
  const std::size_t tail = std::min(body.size(), image.size());
  std::copy_n(body.end() - static_cast<long>(tail), tail, image.end() - static_cast<long>(tail));

  const std::string path =
      "/tmp/tarvo_fuzz_cart_" + std::to_string(::getpid()) + ((mode & 3) >= 2 ? ".zip" : ".wsc");
  std::remove(path.c_str());
  switch (mode & 3) {
    case 0: WriteFile(path, body); break;   // the bytes as they are (archives included)
    case 1: WriteFile(path, image); break;  // a raw image ending in the bytes
    default: {                              // one or two entries of a real archive
      zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
      if (zip == nullptr) return 0;
      const int entries = (mode & 3) == 3 ? 2 : 1;
      for (int e = 0; e < entries; ++e) {
        const char* name = kEntryNames[((mode >> 5) + e * 3) & 7];
        const auto& bytes = e == 0 && (mode & 0x08) != 0 ? body : image;
        zipOpenNewFileInZip(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr,
                            (mode & 0x04) != 0 ? 0 : Z_DEFLATED, 1);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
      }
      zipClose(zip, nullptr);
      break;
    }
  }
  auto console = tarvo::MakeConsole();
  if (tarvo::cart::LoadCartridge(*console, path)) {
    tarvo::core::MachineReset(*console);
    for (int line = 0; line < 4; ++line) tarvo::core::ScanlineStep(*console, true);
    tarvo::cart::UnloadCartridge(*console);
  }
  std::remove(path.c_str());
  return 0;
}
