#pragma once
// tarvo-headless: one cartridge run from reset to the last frame, with scripted input, and the
// files and lines asked for at the end.
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "core/host_hooks.h"
#include "headless/options.h"

namespace tarvo {
struct Console;
}

namespace tarvo::headless {

enum ExitStatus : int {
  kExitOk = 0,
  kExitUsage = 2,
  kExitCartridge = 3,
  kExitState = 4,
  kExitOutput = 5,
};

// The buttons the --press spans hold during `frame` (counted from 1).
ButtonState ButtonsFor(std::span<const PressSpan> presses, std::uint64_t frame);

// Loads, resets, runs and reports as `options` say. Lines of results go to `out`, complaints to
// `err`. Returns the exit status.
int Run(const Options& options, std::ostream& out, std::ostream& err);

// The whole program: parses `args` (the words after the program name) and runs. A usage error
// puts the complaint and the usage text on `err` and returns kExitUsage; --help puts the usage
// text on `out`.
int RunCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace tarvo::headless
