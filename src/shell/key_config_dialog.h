#pragma once
// The key configuration dialog, for the keyboard or the joystick half of the key map.
namespace tarvo::shell {

class MainWindow;

// Modal; OK stores the boxes into the key map, Cancel keeps it.
void RunKeyConfigDialog(MainWindow& window, bool joystick);

}  // namespace tarvo::shell
