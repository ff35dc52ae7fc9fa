#pragma once
// The fixed cartridge clock of --clock: a given local time at the reset, advancing one second per
// 12,000 emulated lines, so runs that show the time repeat exactly.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/host_hooks.h"

namespace tarvo::headless {

constexpr std::uint64_t kLinesPerSecond = 12000;

// "YYYY-MM-DDTHH:MM:SS" as seconds counted like UTC seconds since 1970 (the text is a local
// time; only its calendar matters). Nothing for any other form or an impossible date or time.
std::optional<std::int64_t> ParseClockTime(std::string_view text);

// The calendar reading `lines` emulated lines after `base`.
LocalTime ClockReading(std::int64_t base, std::uint64_t lines);

}  // namespace tarvo::headless
