#pragma once
#include <cstdint>

namespace tarvo::cpu {

// The V30MZ registers and lazily evaluated flags.
struct CpuState {};

}  // namespace tarvo::cpu
