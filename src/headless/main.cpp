// tarvo-headless: runs a cartridge without a window; see --help.
#include <iostream>
#include <string_view>
#include <vector>

#include "headless/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return tarvo::headless::RunCommandLine(args, std::cout, std::cerr);
}
