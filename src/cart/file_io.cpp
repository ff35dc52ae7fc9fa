#include "cart/file_io.h"

#include <unistd.h>

#include <cstdio>

namespace tarvo::cart {

std::size_t ReadFilePrefix(const std::string& path, std::span<std::uint8_t> destination) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const std::size_t count = std::fread(destination.data(), 1, destination.size(), file);
  std::fclose(file);
  return count;
}

bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace tarvo::cart
