#include "shell/window/emulation_loop.h"

#include <utility>

#include "shell/commands/command_table.h"
#include "shell/settings/recent_files.h"
#include "shell/window/commands.h"
#include "shell/window/link_commands.h"
#include "shell/window/main_window.h"
#include "shell/window/translate.h"
#include "video/screenshot.h"

namespace tarvo::shell {

void ShowShot(MainWindow& window, const video::ShotResult& shot) {
  // The emulation goes on either way; a failure is said where the result would have been.
  window.showStatus(1, shot ? TrMessage(QString::fromStdString(video::ScreenshotStatus(shot)))
                            : Tr("Screenshot could not be written: ") +
                                  QString::fromStdString(shot.path) + " (" +
                                  QString::fromStdString(shot.error) + ")");
}

int IdleStep(MainWindow& window) {
  Session& session = window.session();
  const StepResult step = session.step(window.clockNow(), window.settings());
  ShowLinkNews(window);
  if (step.linkWaiting) window.watchLink();
  switch (step.load) {
    case StepResult::Load::kNone: break;
    case StepResult::Load::kFailed:
      window.showPendingErrors();
      // A file that is not there any more leaves the recent list once the user has been told.
      if (step.problem == cart::ImageProblem::kNotFound) {
        DropRecent(window.settings().recentFiles, step.failedPath);
      }
      OnCartridgeLoaded(window, false);
      window.present();
      return 0;
    case StepResult::Load::kLoaded:
      OnCartridgeLoaded(window, true);
      window.setWindowTitle(QString::fromStdString(session.cartridgeTitle()));
      window.present();  // the hint goes at once, before the first frame is due
      window.showPendingErrors();
      break;
  }
  if (!step.frameDrawn) return step.sleepMs;
  // A press of the joystick's fast-forward control, read by the frames' input poll.
  if (std::exchange(window.input().fastForwardPresses, 0) % 2 != 0) {
    RunCommand(window, cmd::kFastForward);
  }
  if (step.presentDue) window.showFrame();
  if (step.rateText) window.showRate(*step.rateText);
  if (step.shot) ShowShot(window, *step.shot);
  window.showPendingErrors();
  return 0;
}

}  // namespace tarvo::shell
