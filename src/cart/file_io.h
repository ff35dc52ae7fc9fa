#pragma once
// Whole-file reads and writes for the cartridge's save files.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarvo::cart {

// Reads at most destination.size() bytes from the start of the file; returns how many were read
// (0 when the file does not open).
std::size_t ReadFilePrefix(const std::string& path, std::span<std::uint8_t> destination);

// Writes `bytes` to `path` + ".tmp", flushes it to disk and renames it over `path`. On any
// failure the temporary file is removed, `path` is left as it was, and the result is false.
bool WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace tarvo::cart
