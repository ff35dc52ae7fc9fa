#include "core/log.h"

#include <cstdio>

#include "core/console.h"

namespace tarvo {

void LogLine(Console& console, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return;
  std::size_t size = static_cast<std::size_t>(length) < sizeof text
                         ? static_cast<std::size_t>(length)
                         : sizeof text - 1;
  console.hooks.log(std::string_view(text, size));
}

}  // namespace tarvo
