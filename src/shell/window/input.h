#pragma once
// The window's side of the input: key events into the keyboard table, the joystick plug timer.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "shell/input/input_state.h"

class QKeyEvent;
class QTimer;
class QWidget;

namespace tarvo::shell {

class MainWindow;

// The scan code of a key event: the physical key the window system reports (X11 and Wayland
// key codes), or, where the platform gives none, the key's usual place on a US keyboard.
std::uint8_t ScanCodeOf(const QKeyEvent& event);

// Whether a key pressed with Ctrl or Alt held runs one of the program's commands (an accelerator
// or a menu's Alt+letter): such a key is the program's, not the console's.
bool FiresProgramShortcut(const QKeyEvent& event);

// Keeps a key-down table by physical key from the key presses that reach one window (and the
// widgets inside it) and the key releases anywhere in the program. Auto-repeats change nothing;
// the table is cleared whenever the window loses the focus, as keys are read only while it is in
// front.
class KeyboardTracker : public QObject {
 public:
  // `inFront` follows whether the window has the focus; `changed` is set at every change.
  KeyboardTracker(QWidget& target, KeyboardTable& table, bool& inFront, bool& changed);
  ~KeyboardTracker() override;

  void clear();
  // Called for a key pressed in the window, `fresh` on the press's first event; true makes the
  // key the program's, kept from the window's widgets.
  std::function<bool(std::uint8_t scan, bool fresh)> onPress;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged();

  QPointer<QWidget> target_;
  KeyboardTable& table_;
  bool& inFront_;
  bool& changed_;
  QMetaObject::Connection focusConnection_;
};

// Start-up: opens the devices, follows the window's key and focus events, installs the poll.
void InstallInput(MainWindow& window);
// Shut-down: releases the devices.
void ShutdownInput(MainWindow& window);

}  // namespace tarvo::shell
