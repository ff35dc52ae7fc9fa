// The key configuration dialog with synthesised key events (as the X11 platform delivers them)
// and SDL's virtual joystick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/dialogs/key_config_dialog.h"
#include "shell/input/key_map.h"
#include "shell/window/input.h"

namespace tarvo::shell {
namespace {

// X11 key codes of a US keyboard.
constexpr std::uint32_t kShiftL = 50, kA = 38, kReturn = 36, kEscape = 9, kTab = 23, kDelete = 119,
                        kUp = 111;

// Delivers the event synchronously to whichever widget has the focus now, so focus changes made by
// a press are already in force when the next call looks. The native scan code carries the X11 key
// code. The assertion returns from this helper only, not from the calling test.
void Key(QEvent::Type type, std::uint32_t keycode, int key, Qt::KeyboardModifiers modifiers = {},
         const QString& text = {}) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QKeyEvent event(type, key, modifiers, keycode, 0, 0, text);
  QApplication::sendEvent(focus, &event);
}
void Press(std::uint32_t keycode, int key, Qt::KeyboardModifiers modifiers = {},
           const QString& text = {}) {
  Key(QEvent::KeyPress, keycode, key, modifiers, text);
}
// The release goes to the widget focused by then, which is often the box after the one that took
// the press.
void Release(std::uint32_t keycode, int key, Qt::KeyboardModifiers modifiers = {}) {
  Key(QEvent::KeyRelease, keycode, key, modifiers);
}

// Shows the dialog without exec(), so the test keeps control and can read result() later.
// Activation and the pumped events give a box the focus, without which Key() has no target.
void Open(KeyConfigDialog& dialog) {
  dialog.show();
  dialog.activateWindow();
  QApplication::processEvents();
}

QPushButton* Button(KeyConfigDialog& dialog, QDialogButtonBox::StandardButton which) {
  auto* box = dialog.findChild<QDialogButtonBox*>();
  return box != nullptr ? box->button(which) : nullptr;
}

TEST(KeyConfigDialog, TheTemplatesBoxesAndLabels) {
  KeyMap map = DefaultKeyMap();
  KeyConfigDialog dialog(nullptr, map, nullptr, false);
  Open(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Configure Controls");
  EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 24);
  // The ids are not contiguous, and one key may serve several entries: W stands in 1009 and 1022,
  // [UP] in 1000 and 1031.
  const std::pair<int, const char*> boxes[] = {
      {1000, "[UP]"},    {1003, "[RIGHT]"}, {1005, "[DOWN]"},  {1007, "[LEFT]"},
      {1009, "W"},       {1011, "D"},       {1013, "S"},       {1015, "A"},
      {1017, "[ENTER]"}, {1019, "C"},       {1021, "X"},       {1022, "W"},
      {1031, "[UP]"},    {1043, "X"},       {1045, "[SPACE]"}, {1047, "[TAB]"},
  };
  for (const auto& [id, text] : boxes) {
    ASSERT_NE(dialog.box(id), nullptr) << id;
    EXPECT_EQ(dialog.box(id)->text(), text) << id;
    // Masked, so vertical alignment flags do not matter to the comparison.
    EXPECT_EQ(dialog.box(id)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter) << id;
  }
  EXPECT_EQ(dialog.box(1001), nullptr);
  EXPECT_EQ(dialog.box(1074), nullptr);  // the screenshot entry has no box
  const std::pair<int, const char*> labels[] = {
      {1001, "X\u2191"}, {1002, "X\u2192"}, {1004, "X\u2193"},
      {1006, "X\u2190"}, {1016, "START"},   {1024, "X\u2192"},
      {1042, "B"},       {1046, "NO WAIT"}, {1048, "Fast Forward"},
  };
  for (const auto& [id, text] : labels) {
    auto* label = dialog.findChild<QLabel*>(QString("label%1").arg(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->text(), QString::fromUtf8(text)) << id;
  }
  // The other tests rely on this starting focus: they send keys at once and expect box 1000 to
  // take them.
  EXPECT_EQ(QApplication::focusWidget(), dialog.box(1000));
  ASSERT_NE(Button(dialog, QDialogButtonBox::Ok), nullptr);
  EXPECT_EQ(Button(dialog, QDialogButtonBox::Ok)->text(), "OK");
  EXPECT_TRUE(Button(dialog, QDialogButtonBox::Ok)->isDefault());
  EXPECT_EQ(Button(dialog, QDialogButtonBox::Cancel)->text(), "Cancel");
  EXPECT_FALSE(dialog.grab().isNull());
}

TEST(KeyConfigDialog, KeyboardBoxesTakeTheLowestKeyHeld) {
  KeyMap map = DefaultKeyMap();
  KeyConfigDialog dialog(nullptr, map, nullptr, false);
  Open(dialog);

  // Shift alone is a key like any other: box 1000 takes it and the focus moves on.
  Press(kShiftL, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(dialog.box(1000)->text(), "[LSHIFT]");
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1003));
  // With left Shift (0x2A) still held, A (0x1E) is the lowest code down.
  Press(kA, Qt::Key_A, Qt::ShiftModifier, "A");
  // Held keys are remembered across boxes: Shift went down in box 1000 yet still competes here,
  // and 0x1E wins over 0x2A.
  EXPECT_EQ(dialog.box(1003)->text(), "A");
  // Both keys must come up before Shift is tried again below: with A still down, 0x1E would beat
  // 0x2A and box 1007 would show A.
  Release(kA, Qt::Key_A, Qt::ShiftModifier);
  Release(kShiftL, Qt::Key_Shift);
  // Enter is assignable and keeps the dialog open.
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1005));
  Press(kReturn, Qt::Key_Return, {}, "\r");
  Release(kReturn, Qt::Key_Return);
  EXPECT_EQ(dialog.box(1005)->text(), "[ENTER]");
  EXPECT_TRUE(dialog.isVisible());
  // The same key as in box 1000: a duplicate is accepted and does not clear the earlier box.
  Press(kShiftL, Qt::Key_Shift, Qt::ShiftModifier);
  Release(kShiftL, Qt::Key_Shift);
  EXPECT_EQ(dialog.box(1007)->text(), "[LSHIFT]");
  // Tab moves on and assigns nothing; a held key's repeats fill no more boxes.
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1009));
  Press(kTab, Qt::Key_Tab);
  Release(kTab, Qt::Key_Tab);
  EXPECT_EQ(dialog.box(1009)->text(), "W");
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1011));
  Press(kUp, Qt::Key_Up);
  // The last argument marks an auto-repeat. The first press has already moved the focus to 1013,
  // so a repeat taken as a new key would overwrite the S there.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, kUp, 0, 0, {}, true);
  QApplication::sendEvent(QApplication::focusWidget(), &repeat);
  Release(kUp, Qt::Key_Up);
  EXPECT_EQ(dialog.box(1011)->text(), "[UP]");
  EXPECT_EQ(dialog.box(1013)->text(), "S");
  EXPECT_EQ(QApplication::focusWidget(), dialog.box(1013));

  const KeyMap before = map;
  EXPECT_EQ(map, DefaultKeyMap()) << "nothing reaches the map before OK";
  QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  KeyMap expected = before;
  // For the main keys the stored code is the X11 code less 8: Shift 50 - 8 = 42 = 0x2A, A 38 - 8 =
  // 0x1E, Enter 36 - 8 = 0x1C. Up breaks the pattern: 111 - 8 = 0x67, but 0xC8 is stored.
  expected[kHXUp] = 0x2A;
  expected[kHXRight] = 0x1E;
  expected[kHXDown] = 0x1C;
  expected[kHXLeft] = 0x2A;
  expected[kHYRight] = 0xC8;
  EXPECT_EQ(map, expected);  // the screenshot key and the joystick half unchanged
}

TEST(KeyConfigDialog, CancelKeepsTheMap) {
  for (const bool joystick : {false, true}) {
    KeyMap map = DefaultKeyMap();
    // An entry without a box, set apart from the default, so that a cancel which wrote defaults
    // back would show.
    map[kSShot] = 0x44;
    const KeyMap before = map;
    KeyConfigDialog dialog(nullptr, map, nullptr, joystick);
    Open(dialog);
    Press(kA, Qt::Key_A, {}, "a");
    Release(kA, Qt::Key_A);
    // Shows that the dialog's own entries did change, without which the unchanged map after Cancel
    // would prove nothing. The index has no half offset, because entries() covers just the half
    // being edited.
    EXPECT_EQ(dialog.entries()[kHXUp], joystick ? 0 : 0x1E) << "A assigns, or clears the box";
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(map, before) << joystick;
  }
}

// Escape leaves either half's dialog as Cancel does; Defaults fills the boxes with the half's
// defaults, which reach the map only with OK.
TEST(KeyConfigDialog, EscapeCancelsAndDefaultsRestoreTheHalf) {
  for (const bool joystick : {false, true}) {
    SCOPED_TRACE(joystick);
    const int half = joystick ? kJoystickHalf : kKeyboardHalf;
    KeyMap map = DefaultKeyMap();
    // Consecutive, distinct values, so an entry written to the wrong place or half shows in the
    // comparison.
    for (int i = 0; i < kKeyMapSize; ++i) map[i] = 0x10 + i;
    const KeyMap before = map;
    {
      KeyConfigDialog dialog(nullptr, map, nullptr, joystick);
      Open(dialog);
      // No release follows, since the press already hides the dialog and Key() needs a focused
      // widget.
      Press(kEscape, Qt::Key_Escape);
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(dialog.result(), QDialog::Rejected);
      EXPECT_EQ(map, before);
    }
    KeyConfigDialog dialog(nullptr, map, nullptr, joystick);
    Open(dialog);
    auto* defaults = dialog.findChild<QPushButton*>("defaults");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->text(), "Defaults");
    // Qt makes push buttons in a dialog auto-default unless told otherwise, and a focused one
    // would then answer Enter in place of OK.
    EXPECT_FALSE(defaults->autoDefault());
    QTest::mouseClick(defaults, Qt::LeftButton);
    EXPECT_EQ(dialog.box(1000)->text(), joystick ? "XYaxes UP" : "[UP]");
    EXPECT_EQ(dialog.box(1045)->text(), joystick ? "[8]" : "[SPACE]");
    EXPECT_EQ(map, before) << "nothing reaches the map before OK";
    QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    KeyMap expected = before;
    // The whole half returns to its defaults, including the screenshot entry that has no box; a
    // plain OK keeps that entry.
    for (int i = 0; i < kEntriesPerDevice; ++i) expected[half + i] = DefaultKeyMap()[half + i];
    EXPECT_EQ(map, expected) << "the other half is kept";
  }
}

// The joystick half says when there is no controller to move, and stops saying so once one is
// plugged in while the dialog is open; the keyboard half never says it.
TEST(KeyConfigDialog, TheJoystickHalfSaysWhenNoControllerIsConnected) {
  KeyMap map = DefaultKeyMap();
  {
    KeyConfigDialog keyboard(nullptr, map, nullptr, false);
    Open(keyboard);
    EXPECT_FALSE(keyboard.findChild<QLabel*>("noController")->isVisible());
  }
  InputState input;
  ASSERT_TRUE(OpenJoysticks(input.joystick, input.log));
  // Opening succeeds with no device and leaves the handle null. The test needs a machine with no
  // controller connected.
  ASSERT_EQ(input.joystick.handle, nullptr);
  KeyConfigDialog dialog(nullptr, map, &input, true);
  Open(dialog);
  auto* note = dialog.findChild<QLabel*>("noController");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains("No game controller"));
  // Six axes, twelve buttons and one hat; the result is a device index, negative on failure.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 12, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  // Runs the event loop until the note hides, for at most 5 s; the dialog has to notice the new
  // device by itself.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !note->isVisible(); }, 5000));
  dialog.reject();
  SDL_JoystickDetachVirtual(index);
  CloseJoysticks(input.joystick);
}

TEST(KeyConfigDialog, JoystickBoxesCaptureMovedControls) {
  InputState input;
  ASSERT_TRUE(OpenJoysticks(input.joystick, input.log));
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 12, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  // Set before the dialog opens, so its first reading already finds the axis deflected.
  SDL_JoystickSetVirtualAxis(pad, 0, 32767);  // the stick rests to the right

  KeyMap map = DefaultKeyMap();
  map[kJoystickHalf + kSShot] = 12;
  KeyConfigDialog dialog(nullptr, map, &input, true);
  Open(dialog);
  EXPECT_EQ(dialog.box(1000)->text(), "XYaxes UP");
  EXPECT_EQ(dialog.box(1017)->text(), "[7]");
  EXPECT_EQ(dialog.box(1045)->text(), "[8]");
  // The wait runs the event loop, giving the dialog time to read the controller; setting a virtual
  // control alone changes no box.
  QTest::qWait(100);
  EXPECT_EQ(dialog.box(1000)->text(), "XYaxes UP") << "a stick resting aside is not taken";
  EXPECT_FALSE(dialog.findChild<QLabel*>("noController")->isVisible());

  // The wait between the two moves matters: without it the dialog could see only the final 32767
  // and still treat the stick as resting aside.
  SDL_JoystickSetVirtualAxis(pad, 0, 0);  // seen at the centre, then pushed right
  QTest::qWait(100);
  SDL_JoystickSetVirtualAxis(pad, 0, 32767);
  QTest::qWait(100);
  EXPECT_EQ(dialog.box(1000)->text(), "XYaxes RIGHT");
  SDL_JoystickSetVirtualAxis(pad, 0, 0);
  // A captured control leaves the focus where it is; Enter and Tab move on.
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1000));
  // Here Enter is neither assigned, as in the keyboard half, nor passed to the default OK button.
  Press(kReturn, Qt::Key_Return, {}, "\r");
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1003));
  // SDL counts buttons from 0, the box and the map from 1: button 10 shows as [11] and is stored
  // as 11, which leaves 0 free for an empty box.
  SDL_JoystickSetVirtualButton(pad, 10, 1);
  QTest::qWait(100);
  SDL_JoystickSetVirtualButton(pad, 10, 0);
  EXPECT_EQ(dialog.box(1003)->text(), "[11]");
  Press(kTab, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), dialog.box(1005));
  // Any other key clears the box; OK then stores 0.
  Press(kDelete, Qt::Key_Delete);
  EXPECT_EQ(dialog.box(1005)->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), dialog.box(1005));
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFT);
  // No events run between moving the hat and this focus change, so box 1045 takes the hat and 1005
  // stays empty.
  dialog.box(1045)->setFocus();
  QTest::qWait(100);
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
  EXPECT_EQ(dialog.box(1045)->text(), "POV1 LEFT");

  QTest::mouseClick(Button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
  KeyMap expected = DefaultKeyMap();
  expected[kJoystickHalf + kSShot] = 12;
  // Buttons, axes and hats share one number space: 11 is a button, 0x1000 the axis pushed right,
  // 0x108 the hat pushed left.
  expected[kJoystickHalf + kHXUp] = 0x1000;
  expected[kJoystickHalf + kHXRight] = 11;
  expected[kJoystickHalf + kHXDown] = 0;
  expected[kJoystickHalf + kVSync] = 0x108;
  EXPECT_EQ(map, expected);

  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  CloseJoysticks(input.joystick);
}

}  // namespace
}  // namespace tarvo::shell
