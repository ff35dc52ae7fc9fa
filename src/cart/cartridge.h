#pragma once
// Loading a cartridge image (raw or from a zip), its footer, and unloading.
#include <string>

namespace tarvo {
struct Console;
}

namespace tarvo::cart {

bool LoadCartridge(Console& console, const std::string& path);
void UnloadCartridge(Console& console);

}  // namespace tarvo::cart
