#include "shell/commands.h"

#include "shell/main_window.h"

namespace tarvo::shell {

void InstallMenus(MainWindow&) {}
void SetMenuMarks(MainWindow&) {}
void RunCommand(MainWindow&, int) {}
void OnCartridgeLoaded(MainWindow&, bool) {}

}  // namespace tarvo::shell
