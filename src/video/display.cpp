#include "video/display.h"

#include "core/console.h"

namespace tarvo::video {

std::uint8_t CartridgeVertical(const Console& console) {
  return console.cart.footer.flags & 1;
}

}  // namespace tarvo::video
