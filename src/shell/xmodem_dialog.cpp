#include "shell/xmodem_dialog.h"

#include "shell/main_window.h"

namespace tarvo::shell {

void OpenXmodemDialog(MainWindow&) {}

}  // namespace tarvo::shell
