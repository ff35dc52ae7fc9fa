#include "cart/battery.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cart/cartridge.h"
#include "cart/file_io.h"
#include "core/console.h"
#include "core/notices.h"

namespace tarvo::cart {

namespace {

std::string InternalEepromPath(const std::string& programFolder) {
  return programFolder + "/Tarvo.eep";
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

bool Report(Console& console, const std::string& path) {
  core::Notify(console, core::NoticeKind::kError, "Cannot write " + path);
  return false;
}

}  // namespace

std::string SavFileName(const std::string& sramDir, const std::string& cartridgePath) {
  return sramDir + CartridgeStemOf(cartridgePath) + ".sav";
}

std::string WriteBackPath(const CartridgeState& cart, const std::string& cartridgePath) {
  if (cart.zipEntry.empty()) return cartridgePath;
  const std::size_t slash = cartridgePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : cartridgePath.substr(0, slash);
  return folder + "/" + cart.zipEntry;
}

void LoadBatteryFiles(Console& console, const std::string& cartridgePath) {
  auto& memory = console.memory;
  const BatteryFolders& folders = console.cart.folders;
  std::fill(memory.cartSram.begin(), memory.cartSram.end(), 0);
  std::fill(memory.cartEeprom.begin(), memory.cartEeprom.end(), 0);
  memory.internalEeprom.assign(core::kInternalEepromSize, 0);
  if (!folders.sramDir.empty()) {
    const std::string sav = SavFileName(folders.sramDir, cartridgePath);
    if (!memory.cartSram.empty()) {
      ReadFilePrefix(sav, memory.cartSram);
    } else if (!memory.cartEeprom.empty()) {
      ReadFilePrefix(sav, memory.cartEeprom);
    }
  }
  if (!folders.programFolder.empty()) {
    ReadFilePrefix(InternalEepromPath(folders.programFolder), memory.internalEeprom);
  }
}

bool SaveBatteryFiles(Console& console, const std::string& cartridgePath) {
  const auto& memory = console.memory;
  const CartridgeState& cart = console.cart;
  bool ok = true;
  if (!cart.folders.sramDir.empty()) {
    const std::string sav = SavFileName(cart.folders.sramDir, cartridgePath);
    if (!memory.cartSram.empty()) {
      if (!WriteFileAtomically(sav, memory.cartSram)) ok = Report(console, sav);
    } else if (!memory.cartEeprom.empty()) {
      if (!WriteFileAtomically(sav, memory.cartEeprom)) ok = Report(console, sav);
    }
  }
  if (!cart.folders.programFolder.empty() &&
      memory.internalEeprom.size() == core::kInternalEepromSize) {
    const std::string eep = InternalEepromPath(cart.folders.programFolder);
    if (!WriteFileAtomically(eep, memory.internalEeprom)) ok = Report(console, eep);
  }
  if (!cart.folders.sramDir.empty() && memory.cartSram.size() == core::kWonderWitchSramSize &&
      !memory.romImage.empty()) {
    const std::string image = WriteBackPath(cart, cartridgePath);
    // The raw image never replaces the archive it came from.
    if (!cart.zipEntry.empty() && SameFile(image, cartridgePath)) {
      ok = Report(console, image);
    } else if (!WriteFileAtomically(image, memory.romImage)) {
      ok = Report(console, image);
    }
  }
  return ok;
}

}  // namespace tarvo::cart
