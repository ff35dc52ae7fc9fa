// Writes a cartridge image's footer checksum: the 16-bit sum of every byte but the last two,
// stored little-endian in those two bytes. Used by the build for the assembled cartridges.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarvo-fix-checksum INPUT OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), {});
  if (!in || image.size() < 65536) {
    std::fprintf(stderr, "tarvo-fix-checksum: %s is not a cartridge image of 64 KB or more\n",
                 argv[1]);
    return 1;
  }
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i + 2 < image.size(); ++i)
    sum = static_cast<std::uint16_t>(sum + image[i]);
  image[image.size() - 2] = static_cast<unsigned char>(sum & 0xFF);
  image[image.size() - 1] = static_cast<unsigned char>(sum >> 8);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return out.good() ? 0 : 1;
}
