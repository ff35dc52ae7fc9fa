#pragma once
// The menu bar, the accelerators and the one dispatch from command number to effect.
namespace tarvo::shell {

class MainWindow;

// Start-up: builds the menu bar and the accelerators from the command table.
void InstallMenus(MainWindow& window);
// Start-up: sets the check marks from the settings and builds the recent-files menu.
void SetMenuMarks(MainWindow& window);
// Runs one command, as its menu item or accelerator does.
void RunCommand(MainWindow& window, int command);
// After the idle step's cartridge load: the menu states for a load that succeeded or failed
// (on success also the recent-files list and the save-slot texts).
void OnCartridgeLoaded(MainWindow& window, bool loaded);

}  // namespace tarvo::shell
