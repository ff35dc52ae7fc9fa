#include "headless/clock.h"

#include <ctime>

namespace tarvo::headless {

namespace {

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> ParseClockTime(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  const std::time_t seconds = timegm(&parts);
  // timegm normalises out-of-range fields (February 30 becomes March 2); such a text is refused.
  std::tm check{};
  if (gmtime_r(&seconds, &check) == nullptr || check.tm_year != year - 1900 ||
      check.tm_mon != month - 1 || check.tm_mday != day || check.tm_hour != hour ||
      check.tm_min != minute || check.tm_sec != second) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(seconds);
}

LocalTime ClockReading(std::int64_t base, std::uint64_t lines) {
  const std::time_t seconds =
      static_cast<std::time_t>(base + static_cast<std::int64_t>(lines / kLinesPerSecond));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return LocalTimeOf(parts);
}

}  // namespace tarvo::headless
