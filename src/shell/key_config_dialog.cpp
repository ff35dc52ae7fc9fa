#include "shell/key_config_dialog.h"

#include "shell/main_window.h"

namespace tarvo::shell {

void RunKeyConfigDialog(MainWindow&, bool) {}

}  // namespace tarvo::shell
