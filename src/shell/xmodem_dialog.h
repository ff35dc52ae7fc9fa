#pragma once
// The modeless XMODEM dialog for WonderWitch file transfer.
namespace tarvo::shell {

class MainWindow;

// Opens the dialog, or brings it to the front when it is open.
void OpenXmodemDialog(MainWindow& window);

}  // namespace tarvo::shell
