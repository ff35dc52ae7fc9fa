// The desktop program's entry point.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/program_icon.h"

namespace {

// Without a display Qt cannot make a window and would abort; say so instead.
bool DisplayAvailable() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "tarvo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    return EXIT_FAILURE;
  }
  QApplication app(argc, argv);
  QApplication::setWindowIcon(tarvo::shell::ProgramIcon());
  // The desktop entry's name, so a window manager puts the window under the program's icon.
  QGuiApplication::setDesktopFileName("tarvo");
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);

  tarvo::shell::Program program;
  program.start(arguments, {},
                [](tarvo::shell::MainWindow& window) { tarvo::shell::CloseOnQuitSignals(window); });
  const int status = tarvo::shell::QuitSignalled() ? 0 : app.exec();
  program.shutDown();
  return status;
}
