#include "shell/screenshots.h"

#include "shell/main_window.h"

namespace tarvo::shell {

void TakeScreenshot(MainWindow&) {}

}  // namespace tarvo::shell
