#include "shell/screenshots.h"

#include <QDir>

#include "shell/main_window.h"
#include "shell/state_slots.h"
#include "video/screenshot.h"

namespace tarvo::shell {

void TakeScreenshot(MainWindow& window) {
  ShellState& state = window.state();
  if (state.cartridgePath.empty()) return;
  const std::string& folder = state.settings.shotDir;
  if (!folder.empty()) QDir().mkpath(QString::fromStdString(folder));
  const bool png = state.settings.pngScreenshots;
  video::ShotCounter counter{state.shotCounter};
  const std::string path = video::NextShotPath(folder, CartridgeStem(state.cartridgePath),
                                               png ? ".png" : ".bmp", counter);
  state.shotCounter = counter.next;
  Console& console = window.console();
  const bool vertical = (console.machine.orientation & 1) != 0;
  const bool written = png ? video::WritePng(path, console.video.frame, vertical)
                           : video::WriteBmp(path, console.video.frame, vertical);
  // The emulation goes on either way; a failure is said where the result would have been.
  if (written) {
    window.showStatus(1, QString::fromStdString(video::ScreenshotStatus(counter)));
  } else {
    window.showStatus(1, "Screenshot could not be written: " + QString::fromStdString(path));
  }
}

}  // namespace tarvo::shell
