#pragma once
// Keyboard and joystick: the console's input poll and the window's key events.
namespace tarvo::shell {

class MainWindow;

// Start-up: opens the devices, follows the window's key and focus events, installs the poll.
void InstallInput(MainWindow& window);
// Shut-down: releases the devices.
void ShutdownInput(MainWindow& window);

}  // namespace tarvo::shell
