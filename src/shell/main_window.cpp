#include "shell/main_window.h"

#include <QStatusBar>

namespace tarvo::shell {

MainWindow::MainWindow(ShellState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
  setWindowTitle("Tarvo");
  statusBar();
}

MainWindow::~MainWindow() = default;

void MainWindow::showStatus(int hold, const QString& text) {
  statusBar()->showMessage(text.left(127));
  state_.statusHold = hold;
}

void MainWindow::requestLoad(const std::string& path) {
  state_.cartridgePath = path;
  state_.pendingLoad = true;
}

void MainWindow::resizeToContent() {}

void MainWindow::setFullScreen(bool on) {
  state_.fullScreen = on;
}

void MainWindow::showPendingErrors() {}

}  // namespace tarvo::shell
