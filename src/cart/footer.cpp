#include "cart/footer.h"

#include <array>

#include "core/console.h"
#include "core/log.h"

namespace tarvo::cart {

namespace {

// Developer codes by developer id; "***" marks ids without a known developer.
constexpr std::array<std::string_view, 56> kDeveloperCodes = {
    "***", "BAN", "TAT", "TMY", "KEX", "DTE", "AAE", "MDE",  // 0x00
    "NHB", "***", "CCJ", "SUM", "SUN", "PAW", "BPR", "***",  // 0x08
    "JLC", "MGA", "KNM", "***", "***", "***", "KBS", "BTM",  // 0x10
    "KGT", "SRV", "CFT", "MGH", "***", "BEC", "NAP", "BVL",  // 0x18
    "ATN", "KDX", "HAL", "YKE", "OMM", "LAY", "KDK", "SHL",  // 0x20
    "SQR", "***", "SCC", "TMC", "***", "NMC", "SES", "HTR",  // 0x28
    "***", "VGD", "MGT", "WIZ", "***", "***", "CPC", "DDJ",  // 0x30
};

// ROM size code to megabits; codes outside 1..9 give 0.
constexpr std::array<int, 10> kRomSizeMbits = {0, 2, 4, 8, 16, 24, 32, 48, 64, 128};

struct SaveSize {
  std::uint32_t bytes;
  std::string_view text;
};

// Save type low nibble: cartridge RAM.
constexpr std::array<SaveSize, 16> kSramSizes = {{
    {0, "None\n"},
    {0x2000, "64 Kbits\n"},
    {0x8000, "256 Kbits\n"},
    {0x20000, "1 Mbits\n"},
    {0x40000, "2 Mbits\n"},  // WonderWitch flash
    {0x80000, "4 Mbits\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
}};

// Save type high nibble (the byte AND 0xF0, shifted down): cartridge EEPROM.
constexpr std::array<SaveSize, 16> kEepromSizes = {{
    {0, "None\n"},
    {128, "1 Kbits\n"},
    {2048, "16 Kbits\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {1024, "8 Kbits\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
    {0, "Unknown\n"},
}};

constexpr int kKeep = -1;

// One known cartridge whose footer is wrong: the keys as read from the image, then the new
// values (kKeep leaves a field alone).
struct Fixup {
  std::uint8_t developerId;
  std::uint8_t cartId;
  std::uint16_t computedChecksum;
  int newDeveloperId;
  int newCartId;
  int newSystemFlag;
  int newRomSizeCode;
  int newSaveType;
  int newChecksum;
  bool onlyWhenOneMegabyte;  // the correction applies only to an image of exactly 0x100000 bytes
};

constexpr std::array<Fixup, 20> kCartridgeFixups = {{
    //  dev  cart  computed  ->  dev    cart   system  romsize save   checksum  1 MB only
    {0x00, 0x17, 0x7C1D, kKeep, kKeep, 0, kKeep, kKeep, kKeep, false},     // 1
    {0x01, 0x2C, 0x28FF, kKeep, kKeep, kKeep, kKeep, 0x02, kKeep, false},  // 2
    {0x17, 0x02, 0x14E2, kKeep, kKeep, kKeep, 3, kKeep, kKeep, true},      // 3
    {0x01, 0x09, 0x50CA, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 4
    {0x01, 0x0E, 0x9238, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 5
    {0x01, 0x10, 0x751F, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 6
    {0x01, 0x14, 0x698F, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 7
    {0x01, 0x16, 0x8EED, kKeep, kKeep, kKeep, kKeep, 0x02, kKeep, false},  // 8
    {0x00, 0x00, 0xB5A8, kKeep, kKeep, kKeep, kKeep, 0x02, kKeep, false},  // 9
    {0x01, 0x1A, 0x04F1, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 10
    {0x01, 0x30, 0x443E, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 11
    {0x18, 0x03, 0xD6EC, kKeep, kKeep, kKeep, kKeep, 0x02, kKeep, false},  // 12
    {0x28, 0x01, 0x26DB, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 13
    {0x28, 0x04, 0xE0AF, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 14
    {0x18, 0x09, 0xB87C, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 15
    {0x0B, 0x07, 0xBFDF, kKeep, kKeep, 1, kKeep, kKeep, kKeep, false},     // 16
    {0x00, 0x80, 0xBEA4, 0x37, 0x01, 1, kKeep, kKeep, 0xBEA4, false},      // 17
    {0x33, 0x01, 0xEE90, kKeep, kKeep, kKeep, kKeep, 0x02, kKeep, false},  // 18
    {0x00, 0x00, 0x8B1C, kKeep, kKeep, 1, 4, kKeep, 0x8B1C, false},        // 19
    {0x00, 0x00, 0x9DEB, kKeep, kKeep, 1, 4, kKeep, 0x9DEB, false},        // 20
}};

void Replace(std::uint8_t& field, int value) {
  if (value != kKeep) field = static_cast<std::uint8_t>(value);
}

}  // namespace

CartridgeFooter DecodeFooter(std::span<const std::uint8_t> image) {
  CartridgeFooter footer;
  if (image.size() < 10) return footer;
  const auto f = image.last(10);
  footer.developerId = f[0];
  footer.systemFlag = f[1];
  footer.cartId = f[2];
  footer.version = f[3];
  footer.romSizeCode = f[4];
  footer.saveType = f[5];
  footer.flags = f[6];
  footer.rtcFlag = f[7];
  footer.checksum = static_cast<std::uint16_t>(f[8] | f[9] << 8);
  return footer;
}

std::uint16_t ComputedChecksum(std::span<const std::uint8_t> image) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 2 < image.size(); ++i) sum += image[i];
  return static_cast<std::uint16_t>(sum);
}

void ApplyCartridgeFixups(CartridgeFooter& footer, std::uint16_t computedChecksum,
                          std::size_t romLength) {
  for (const Fixup& row : kCartridgeFixups) {
    if (row.developerId != footer.developerId || row.cartId != footer.cartId ||
        row.computedChecksum != computedChecksum) {
      continue;
    }
    if (row.onlyWhenOneMegabyte && romLength != 0x100000) return;
    Replace(footer.developerId, row.newDeveloperId);
    Replace(footer.cartId, row.newCartId);
    Replace(footer.systemFlag, row.newSystemFlag);
    Replace(footer.romSizeCode, row.newRomSizeCode);
    Replace(footer.saveType, row.newSaveType);
    if (row.newChecksum != kKeep) footer.checksum = static_cast<std::uint16_t>(row.newChecksum);
    return;
  }
}

std::string_view DeveloperCode(std::uint8_t developerId) {
  return developerId < kDeveloperCodes.size() ? kDeveloperCodes[developerId] : "???";
}

int RomSizeMbits(const CartridgeFooter& footer) {
  return footer.romSizeCode < kRomSizeMbits.size() ? kRomSizeMbits[footer.romSizeCode] : 0;
}

std::uint32_t SramSizeFromFooter(const CartridgeFooter& footer) {
  return kSramSizes[footer.saveType & 0x0F].bytes;
}

std::uint32_t EepromSizeFromFooter(const CartridgeFooter& footer) {
  return kEepromSizes[footer.saveType >> 4].bytes;
}

void LogCartridgeHeader(Console& console, const CartridgeFooter& footer,
                        std::uint16_t computedChecksum) {
  const std::string_view code = DeveloperCode(footer.developerId);
  const std::string_view sram = kSramSizes[footer.saveType & 0x0F].text;
  const std::string_view eeprom = kEepromSizes[footer.saveType >> 4].text;
  LogLine(console, "rom: developper Id  0x%.2x(%.*s)\n", footer.developerId,
          static_cast<int>(code.size()), code.data());
  LogLine(console, "rom: cart Id        0x%.2x\n", footer.cartId);
  LogLine(console, "rom: support system %s\n",
          footer.systemFlag != 0 ? "Wonderswan color" : "Wonderswan mono");
  LogLine(console, "rom: size           %i Mbits\n", RomSizeMbits(footer));
  LogLine(console, "rom: sram           %.*s", static_cast<int>(sram.size()), sram.data());
  LogLine(console, "rom: eeprom         %.*s", static_cast<int>(eeprom.size()), eeprom.data());
  LogLine(console, "rom: rtc            %s\n", footer.rtcFlag != 0 ? "Yes" : "None");
  LogLine(console, "rom: checksum       0x%.4x(0x%.4x)\n\n", footer.checksum, computedChecksum);
}

}  // namespace tarvo::cart
