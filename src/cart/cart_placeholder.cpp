// Placeholder until the cartridge loader lands.
#include "cart/cartridge.h"
#include "core/console.h"

namespace tarvo::cart {

bool LoadCartridge(Console&, const std::string&) { return false; }
void UnloadCartridge(Console&) {}

}  // namespace tarvo::cart
