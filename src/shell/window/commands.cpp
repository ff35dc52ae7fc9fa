#include "shell/window/commands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "cart/image_file.h"
#include "shell/commands/command_table.h"
#include "shell/commands/menu_state.h"
#include "shell/session/state_slots.h"
#include "shell/settings/command_line.h"
#include "shell/settings/recent_files.h"
#include "shell/window/link_commands.h"
#include "shell/window/main_window.h"
#include "shell/window/translate.h"

namespace tarvo::shell {

namespace {

// The File > Recent popup: the menu that shows the first recent entry.
QMenu* RecentMenu(MainWindow& window) {
  QAction* first = CommandAction(window, cmd::kRecent1);
  if (first == nullptr) return nullptr;
  for (QObject* holder : first->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
  }
  return nullptr;
}

// The stop itself, for a running game or, when another is opened, a paused one.
void StopGame(MainWindow& window) {
  window.clearSurfaces();
  window.session().stop();
  window.showPendingErrors();
  window.resizeToContent();
  window.setWindowTitle("Tarvo");
  window.showStatus(0, Tr("Stop"));
  RefreshMenus(window);
}

}  // namespace

QAction* CommandAction(MainWindow& window, int command) {
  const auto& actions = window.commands().actions;
  const auto found = actions.find(command);
  return found == actions.end() ? nullptr : found->second;
}

void SetFileChooser(MainWindow& window, FileChooser chooser) {
  window.commands().chooseFile = std::move(chooser);
}

void SetFolderBrowser(MainWindow& window, FolderBrowser browser) {
  window.commands().browseFolder = std::move(browser);
}

void InstallMenus(MainWindow& window) {
  InstallMenus(window, SystemLanguage());
}

void InstallMenus(MainWindow& window, Language language) {
  CommandSet& commands = window.commands();
  for (const auto& [command, action] : commands.actions) delete action;
  for (QActionGroup* group : window.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) {
    delete group;
  }
  window.menuBar()->clear();
  window.secondMenuRow().clear();
  commands.actions = BuildMenuBar(*window.menuBar(), window, language);
  window.fitMenuBar();
  for (const auto& [command, action] : commands.actions) {
    QObject::connect(action, &QAction::triggered, &window,
                     [&window, action, id = command](bool checked) {
                       // The command sets the mark itself; a click must not have toggled it
                       // already.
                       if (action->isCheckable()) action->setChecked(!checked);
                       RunCommand(window, id);
                     });
  }
  // A file may come or go while the program runs: the list is checked as it opens.
  if (QMenu* recent = RecentMenu(window)) {
    QObject::connect(recent, &QMenu::aboutToShow, &window, [&window] { RefreshMenus(window); });
  }
  InstallWindowEvents(window);
}

void SetMenuMarks(MainWindow& window) {
  if (window.settings().topMost) window.setTopMost(true);
  RefreshMenus(window);
}

void RefreshMenus(MainWindow& window) {
  const MenuState state =
      ComputeMenuState(GatherMenuFacts(window.session(), window.settings(), window.fullScreen()));
  for (const auto& [command, shown] : state.commands) {
    QAction* action = CommandAction(window, command);
    if (action == nullptr) continue;
    action->setEnabled(shown.enabled);
    if (action->isCheckable()) action->setChecked(shown.checked);
    action->setVisible(shown.visible);
    if (shown.keyText) {
      const QString key = QString::fromStdString(*shown.keyText);
      action->setText(action->text().section('\t', 0, 0) + (key.isEmpty() ? "" : "\t" + key));
    }
    if (!shown.text) continue;
    const bool slot =
        GroupOf(cmd::kLoadSlot1).contains(command) || GroupOf(cmd::kSaveSlot1).contains(command);
    action->setText(slot ? TrSlotText(*shown.text) : QString::fromStdString(*shown.text));
  }
  if (QMenu* menu = RecentMenu(window)) menu->menuAction()->setEnabled(state.recentMenuEnabled);
  // Every change of state passes here: one that makes a frame due ends the loop's wait.
  window.wakeLoop();
}

std::string CurrentStem(MainWindow& window) {
  return CartridgeStem(window.session().cartridgePath());
}

std::string CurrentSlotPath(MainWindow& window, int slot) {
  return SlotPath(window.settings().saveDir, CurrentStem(window), slot);
}

void TogglePause(MainWindow& window) {
  Session& session = window.session();
  if (session.pause()) {
    window.showStatus(0, Tr("Pause"));
  } else {
    session.resume();
  }
  RefreshMenus(window);
}

void StopEmulation(MainWindow& window) {
  if (!window.session().running()) return;  // a paused game is not stopped
  StopGame(window);
}

void OpenCartridge(MainWindow& window, const std::string& requested) {
  if (requested.empty()) return;
  // Absolute when taken: the recent list, the battery file and the slots name it from anywhere.
  const std::string path = AbsolutePath(requested);
  if (path.size() > kMaxPathLength) {  // refused whole rather than cut; the game goes on
    const std::string_view why = cart::ImageProblemText(cart::ImageProblem::kPathTooLong);
    window.showMessage(
        "Error", "Rom cannot be loaded",
        NoticeDetail(QString::fromStdString(path),
                     QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size()))));
    return;
  }
  // A game in memory stays unless the new file reads as a cartridge: one that cannot be loaded
  // leaves the old game running (or paused) as it was.
  if (window.session().cartridgeLoaded()) {
    cart::ImageProblem why = cart::ImageProblem::kNone;
    if (!window.session().canLoad(path, why)) {
      const std::string_view reason = cart::ImageProblemText(why);
      window.showMessage(
          "Error", "Rom cannot be loaded",
          NoticeDetail(QString::fromStdString(path),
                       QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()))));
      // A file that is not there any more leaves the recent list once the user has been told.
      if (why == cart::ImageProblem::kNotFound) DropRecent(window.settings().recentFiles, path);
      RefreshMenus(window);
      return;
    }
    // A paused game goes as a running one does: its battery files written, its picture, title
    // and marks cleared.
    StopGame(window);
  }
  window.session().open(path);
  RefreshMenus(window);
}

void OnCartridgeLoaded(MainWindow& window, bool loaded) {
  if (loaded) {
    PushRecent(window.settings().recentFiles, window.session().cartridgePath());
    RemoveStaleSlotTemporaries(window.settings().saveDir,
                               CartridgeStem(window.session().cartridgePath()));
  }
  RefreshMenus(window);
}

}  // namespace tarvo::shell
