#pragma once
// The main window: the display, the status bar and the menu bar around the shell's state.
#include <QMainWindow>
#include <QString>
#include <string>

#include "shell/shell_state.h"

namespace tarvo::shell {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(ShellState& state, QWidget* parent = nullptr);
  ~MainWindow() override;

  ShellState& state() { return state_; }
  Console& console() { return *state_.console; }

  // ShowStatus: sets the status bar's text and protects it from the next `hold` rate updates.
  void showStatus(int hold, const QString& text);
  // Makes `path` the cartridge the next idle step loads (open dialog, recent list, dropped file).
  void requestLoad(const std::string& path);
  // ResizeWindow: the client size for the video size, filter, strip and orientation.
  void resizeToContent();
  // Enters or leaves full-screen mode.
  void setFullScreen(bool on);
  // Shows, in message boxes, the failures the console recorded during the call that returned.
  void showPendingErrors();

 private:
  ShellState& state_;
};

}  // namespace tarvo::shell
