#pragma once
// The V30MZ interpreter.
#include <cstdint>

namespace tarvo {
struct Console;
}

namespace tarvo::cpu {

void ResetCpu(Console& console);
// Executes instructions while the remaining budget is 0 or more; returns the cycles executed.
std::int32_t RunCpu(Console& console, std::int32_t budget);
// Offers a maskable interrupt through the 4-byte vector at `vectorAddress`; ignored while IF is 0.
void CpuInterrupt(Console& console, std::uint32_t vectorAddress);
// Enters interrupt `vector` (0-255) whatever IF holds: INT, INT3, INTO, BOUND, divide error.
void SoftwareInterrupt(Console& console, std::uint8_t vector);
// Register index order: 1 IP, 2 AX, 3 CX, 4 DX, 5 BX, 6 SP, 7 BP, 8 SI, 9 DI, 10 flag word,
// 11 ES, 12 CS, 13 SS, 14 DS, 15-18 reserved.
std::uint32_t GetCpuRegister(const Console& console, int index);
void SetCpuRegister(Console& console, int index, std::uint32_t value);

// The flag word assembled from the lazy values (bits 1, 3, 5 and 12-15 read 0), and its store.
std::uint16_t FlagWord(const Console& console);
void StoreFlagWord(Console& console, std::uint16_t word);
// PUSHF and POPF: 2 and 3 cycles.
void PushFlags(Console& console);
void PopFlags(Console& console);

}  // namespace tarvo::cpu
