// Placeholder until the interpreter lands: consumes its budget and does nothing else.
#include "core/console.h"
#include "cpu/cpu.h"

namespace tarvo::cpu {

void ResetCpu(Console&) {}
std::int32_t RunCpu(Console&, std::int32_t budget) { return budget < 0 ? 0 : budget + 1; }
void CpuInterrupt(Console&, std::uint32_t) {}
std::uint32_t GetCpuRegister(const Console&, int) { return 0; }
void SetCpuRegister(Console&, int, std::uint32_t) {}

}  // namespace tarvo::cpu
