#pragma once
// The ten-byte cartridge footer: decoding, the known-bad-footer corrections and the log summary.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cart/cartridge_state.h"

namespace tarvo {
struct Console;
}

namespace tarvo::cart {

// The footer record from the image's last ten bytes; all zero for an image shorter than that.
CartridgeFooter DecodeFooter(std::span<const std::uint8_t> image);
// The sum modulo 65,536 of every byte of the image except the last two.
std::uint16_t ComputedChecksum(std::span<const std::uint8_t> image);
// Applies the first matching row of the correction table, keyed on the footer as read.
void ApplyCartridgeFixups(CartridgeFooter& footer, std::uint16_t computedChecksum,
                          std::size_t romLength);

std::string_view DeveloperCode(std::uint8_t developerId);  // "???" for ids of 56 and above
int RomSizeMbits(const CartridgeFooter& footer);
std::uint32_t SramSizeFromFooter(const CartridgeFooter& footer);
std::uint32_t EepromSizeFromFooter(const CartridgeFooter& footer);

// The "rom:" lines of the header summary.
void LogCartridgeHeader(Console& console, const CartridgeFooter& footer,
                        std::uint16_t computedChecksum);

}  // namespace tarvo::cart
