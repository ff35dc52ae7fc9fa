#include "shell/input.h"

#include "shell/main_window.h"

namespace tarvo::shell {

void InstallInput(MainWindow&) {}
void ShutdownInput(MainWindow&) {}

}  // namespace tarvo::shell
