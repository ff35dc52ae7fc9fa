#pragma once
// The key configuration dialog, for the keyboard or the joystick half of the key map.
#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>

#include "shell/input/control_codes.h"
#include "shell/input/key_map.h"

class QLabel;
class QLineEdit;

namespace tarvo::shell {

class MainWindow;
struct InputState;

// "Configure Controls": 24 boxes, one per entry but the screenshot's. Click into a box and press
// a key (the lowest scan code held is taken) or move a joystick control; the box shows its name.
// OK stores the boxes into the map's half of the device, Cancel and Escape keep the map, Defaults
// fills the boxes with the half's defaults. The joystick half says when no controller is there.
class KeyConfigDialog : public QDialog {
 public:
  // `input` gives the joystick (may be null: then no control is ever captured).
  KeyConfigDialog(QWidget* parent, KeyMap& map, InputState* input, bool joystick);
  ~KeyConfigDialog() override;

  // The box with a control identifier of the template (1000 ... 1045, 1047); null for another.
  QLineEdit* box(int id) const;
  // The working copy of the device's 25 entries, in key-map order.
  const std::array<std::int32_t, kEntriesPerDevice>& entries() const { return working_; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int entryOf(QObject* box) const;
  void keyboardKey(QLineEdit& box, int entry, const QKeyEvent& key);
  void joystickKey(QLineEdit& box, int entry, const QKeyEvent& key);
  void captureTick();
  void showCode(QLineEdit& box, std::int32_t code);
  void restoreDefaults();
  bool controllerConnected() const;

  KeyMap& map_;
  InputState* input_;
  bool joystick_;
  std::array<std::int32_t, kEntriesPerDevice> working_{};
  std::array<QLineEdit*, kEntriesPerDevice> boxes_{};  // by entry; the screenshot's is null
  KeyboardTable keys_{};  // the dialog's own keyboard, bound to the dialog window
  bool keysInFront_ = false;
  bool keysChanged_ = false;
  QTimer captureTimer_;
  QLabel* noController_ = nullptr;
};

// Modal; OK stores the boxes into the key map, Cancel keeps it.
void RunKeyConfigDialog(MainWindow& window, bool joystick);

}  // namespace tarvo::shell
