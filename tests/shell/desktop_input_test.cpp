// The input of the running desktop program: the demo's ship flown from the main window's keys
// and from a controller plugged in while it runs, held horizontally and vertically, and a key
// assigned in the key dialog opened from the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <vector>

#include "shell/commands/command_table.h"
#include "shell/dialogs/key_config_dialog.h"
#include "shell/window/commands.h"
#include "shell/window/input.h"
#include "shell_fixture.h"

namespace tarvo::shell::test {
namespace {

struct Ship {
  int x, y;
};

// X11 key codes of the physical keys.
constexpr std::uint32_t kRight = 114, kUp = 111, kW = 25, kL = 46, kF = 41, kTab = 23;

class DesktopInput : public ProgramTest {
 protected:
  // Starts the program on the demo, turned to be held vertically by its footer when asked.
  void startDemo(bool vertical) {
    std::string cartridge = DemoCartridge();
    if (vertical) {
      std::ifstream in(cartridge, std::ios::binary);
      std::vector<char> image((std::istreambuf_iterator<char>(in)), {});
      ASSERT_GE(image.size(), 10u);
      image[image.size() - 4] |= 1;  // footer flags: held vertically
      cartridge = (folder_.path() / "vertical.wsc").string();
      std::ofstream(cartridge, std::ios::binary).write(image.data(), image.size());
    }
    start({cartridge});
    window().activateWindow();
    QApplication::processEvents();
    runFrames(60);
    ASSERT_EQ(console().machine.orientation & 1, vertical ? 1 : 0);
  }
  Ship ship() {
    const auto& ram = console().memory.internalRam;
    return {ram[0x0E03], ram[0x0E02]};
  }
  // A key as the X11 platform delivers it: its physical key code, the key the layout makes.
  void key(QEvent::Type type, std::uint32_t keycode, int qtKey) {
    QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window();
    QKeyEvent event(type, qtKey, Qt::NoModifier, keycode, 0, 0);
    QApplication::sendEvent(to, &event);
  }
  // Frames with the key held.
  void hold(std::uint32_t keycode, int qtKey, int frames) {
    key(QEvent::KeyPress, keycode, qtKey);
    runFrames(frames);
    key(QEvent::KeyRelease, keycode, qtKey);
    runFrames(1);
  }
};

TEST_F(DesktopInput, TheKeysFlyTheShipHorizontally) {
  startDemo(false);
  ASSERT_TRUE(window().input().inFront);
  const Ship start = ship();
  hold(kRight, Qt::Key_Right, 10);
  EXPECT_EQ(ship().x, start.x + 10);
  hold(kUp, Qt::Key_Up, 5);
  EXPECT_EQ(ship().y, start.y - 5);
  // W's place drives the Y pad held horizontally, whichever letter the layout puts there.
  const Ship before = ship();
  hold(kW, Qt::Key_Z, 5);  // a French layout
  EXPECT_EQ(ship().x, before.x);
  EXPECT_EQ(ship().y, before.y);
}

TEST_F(DesktopInput, TheKeysFlyTheShipVertically) {
  startDemo(true);
  const Ship start = ship();
  hold(kUp, Qt::Key_Up, 5);  // the arrows drive the Y pad: the ship stays
  EXPECT_EQ(ship().x, start.x);
  EXPECT_EQ(ship().y, start.y);
  // W's place (Z on a French layout) drives the X pad's up, the turned pad's right.
  hold(kW, Qt::Key_Z, 6);
  EXPECT_EQ(ship().x, start.x + 6);
  EXPECT_EQ(ship().y, start.y);
}

TEST_F(DesktopInput, AControllerPluggedInFliesTheShipInBothOrientations) {
  for (const bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    startDemo(vertical);
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr);
    // The program takes it up on its event loop, within kPlugCheckMs.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window().input().joystick.handle != nullptr; }));

    // Horizontally the stick is the X pad; vertically buttons 4, 2, 1, 3 are X up, right,
    // down, left, which the turned console reports a quarter round.
    const Ship start = ship();
    if (vertical) {
      SDL_JoystickSetVirtualButton(pad, 3, 1);
    } else {
      SDL_JoystickSetVirtualAxis(pad, 0, 32767);
    }
    SDL_Delay(2);
    runFrames(8);
    SDL_JoystickSetVirtualButton(pad, 3, 0);
    SDL_JoystickSetVirtualAxis(pad, 0, 0);
    SDL_Delay(2);
    runFrames(1);
    EXPECT_GE(ship().x, start.x + 7);
    EXPECT_LE(ship().x, start.x + 9);
    EXPECT_EQ(ship().y, start.y);

    // Button 8 is NO WAIT.
    SDL_JoystickSetVirtualButton(pad, 7, 1);
    SDL_Delay(2);
    runFrames(1);
    EXPECT_TRUE(session().noWait());
    SDL_JoystickSetVirtualButton(pad, 7, 0);

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_Delay(2);
    runFrames(1);
    EXPECT_FALSE(session().noWait());
    EXPECT_TRUE(QTest::qWaitFor([this] { return window().input().joystick.handle == nullptr; }));

    program_->shutDown();
    const std::string log = ReadText(folder_.path() / "Tarvo.log");
    EXPECT_NE(log.find("joystick: "), std::string::npos) << log;
    EXPECT_NE(log.find(" removed\n"), std::string::npos) << log;
    program_.reset();
  }
}

TEST_F(DesktopInput, AKeyAssignedInTheDialogFliesTheShip) {
  startDemo(false);
  bool seen = false;
  // The dialog is modal: work it from inside its own loop.
  std::function<void()> work = [&] {
    auto* dialog = dynamic_cast<KeyConfigDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(5, work);
      return;
    }
    seen = true;
    dialog->activateWindow();
    dialog->box(1003)->setFocus();  // X right
    QApplication::processEvents();
    key(QEvent::KeyPress, kL, Qt::Key_L);
    key(QEvent::KeyRelease, kL, Qt::Key_L);
    EXPECT_EQ(dialog->box(1003)->text(), "L");
    dialog->accept();
  };
  QTimer::singleShot(0, work);
  RunCommand(window(), cmd::kKeyboard);
  ASSERT_TRUE(seen);
  EXPECT_EQ(settings().keyMap[kHXRight], 0x26);

  window().activateWindow();
  QApplication::processEvents();
  const Ship start = ship();
  hold(kRight, Qt::Key_Right, 4);  // no longer X right
  EXPECT_EQ(ship().x, start.x);
  hold(kL, Qt::Key_L, 4);
  EXPECT_EQ(ship().x, start.x + 4);
}

// The fast-forward toggle is a key of the key map: assigned in the dialog, named in the menu,
// and a controller's button turns it on and off as well.
TEST_F(DesktopInput, TheFastForwardToggleIsAssignedLikeTheConsolesKeys) {
  startDemo(false);
  InstallMenus(window(), Language::English);
  RefreshMenus(window());
  EXPECT_EQ(CommandAction(window(), cmd::kFastForward)->text(), "Fast &Forward\tTab");
  std::function<void()> work = [&] {
    auto* dialog = dynamic_cast<KeyConfigDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(5, work);
      return;
    }
    dialog->activateWindow();
    dialog->box(1047)->setFocus();
    QApplication::processEvents();
    key(QEvent::KeyPress, kF, Qt::Key_F);
    key(QEvent::KeyRelease, kF, Qt::Key_F);
    dialog->accept();
  };
  QTimer::singleShot(0, work);
  RunCommand(window(), cmd::kKeyboard);
  EXPECT_EQ(settings().keyMap[kKeyboardHalf + kFastForwardToggle], 0x21);
  EXPECT_EQ(CommandAction(window(), cmd::kFastForward)->text(), "Fast &Forward\tF");

  window().activateWindow();
  QApplication::processEvents();
  hold(kTab, Qt::Key_Tab, 1);  // no longer the toggle
  EXPECT_FALSE(session().fastForwardOn());
  hold(kF, Qt::Key_F, 1);
  EXPECT_TRUE(session().fastForwardOn());
  EXPECT_TRUE(CommandAction(window(), cmd::kFastForward)->isChecked());
  hold(kF, Qt::Key_F, 1);
  EXPECT_FALSE(session().fastForwardOn());

  // Button 10 is the controller's toggle: each press, not each frame held, turns it over.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window().input().joystick.handle != nullptr; }));
  for (const bool on : {true, false}) {
    SDL_JoystickSetVirtualButton(pad, 9, 1);
    SDL_Delay(2);
    runFrames(3);
    SDL_JoystickSetVirtualButton(pad, 9, 0);
    SDL_Delay(2);
    runFrames(1);
    EXPECT_EQ(session().fastForwardOn(), on);
    EXPECT_EQ(CommandAction(window(), cmd::kFastForward)->isChecked(), on);
  }
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

}  // namespace
}  // namespace tarvo::shell::test
