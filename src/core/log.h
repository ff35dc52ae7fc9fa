#pragma once
#include <cstdarg>

namespace tarvo {
struct Console;

// printf-style text into the host's log; callers supply their own line ends.
void LogLine(Console& console, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tarvo
