#include "shell/window/input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdio>
#include <utility>

#include "shell/commands/command_table.h"
#include "shell/input/key_table.h"
#include "shell/window/commands.h"
#include "shell/window/main_window.h"

namespace tarvo::shell {
namespace {

constexpr const char* kPlugTimerName = "joystickPlugTimer";
constexpr const char* kTrackerName = "keyboardTracker";

// Where a platform reports no physical key: the keys' places on a US keyboard.
constexpr std::pair<int, std::uint8_t> kQtKeyToScan[] = {
    {Qt::Key_Escape, 0x01},       {Qt::Key_Minus, 0x0C},      {Qt::Key_Equal, 0x0D},
    {Qt::Key_Backspace, 0x0E},    {Qt::Key_Tab, 0x0F},        {Qt::Key_BracketLeft, 0x1A},
    {Qt::Key_BracketRight, 0x1B}, {Qt::Key_Return, 0x1C},     {Qt::Key_Control, 0x1D},
    {Qt::Key_Semicolon, 0x27},    {Qt::Key_Apostrophe, 0x28}, {Qt::Key_QuoteLeft, 0x29},
    {Qt::Key_Shift, 0x2A},        {Qt::Key_Backslash, 0x2B},  {Qt::Key_Comma, 0x33},
    {Qt::Key_Period, 0x34},       {Qt::Key_Slash, 0x35},      {Qt::Key_Alt, 0x38},
    {Qt::Key_Space, 0x39},        {Qt::Key_CapsLock, 0x3A},   {Qt::Key_NumLock, 0x45},
    {Qt::Key_ScrollLock, 0x46},   {Qt::Key_F11, 0x57},        {Qt::Key_F12, 0x58},
    {Qt::Key_Enter, 0x9C},        {Qt::Key_Print, 0xB7},      {Qt::Key_Pause, 0xC5},
    {Qt::Key_Home, 0xC7},         {Qt::Key_Up, 0xC8},         {Qt::Key_PageUp, 0xC9},
    {Qt::Key_Left, 0xCB},         {Qt::Key_Right, 0xCD},      {Qt::Key_End, 0xCF},
    {Qt::Key_Down, 0xD0},         {Qt::Key_PageDown, 0xD1},   {Qt::Key_Insert, 0xD2},
    {Qt::Key_Delete, 0xD3},       {Qt::Key_Meta, 0xDB},       {Qt::Key_Menu, 0xDD},
};

// Letters and digits by their row on a US keyboard.
constexpr std::string_view kRowQ = "QWERTYUIOP";  // 0x10..
constexpr std::string_view kRowA = "ASDFGHJKL";   // 0x1E..
constexpr std::string_view kRowZ = "ZXCVBNM";     // 0x2C..

std::uint8_t ScanCodeOfQtKey(int key) {
  if (key >= Qt::Key_1 && key <= Qt::Key_9)
    return static_cast<std::uint8_t>(0x02 + key - Qt::Key_1);
  if (key == Qt::Key_0) return 0x0B;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
    return static_cast<std::uint8_t>(0x3B + key - Qt::Key_F1);
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    const char letter = static_cast<char>(key);
    for (const auto& [row, first] : {std::pair{kRowQ, 0x10}, {kRowA, 0x1E}, {kRowZ, 0x2C}}) {
      const std::size_t at = row.find(letter);
      if (at != std::string_view::npos) return static_cast<std::uint8_t>(first + at);
    }
  }
  for (const auto& [qtKey, scan] : kQtKeyToScan) {
    if (qtKey == key) return scan;
  }
  return 0;
}

}  // namespace

bool FiresProgramShortcut(const QKeyEvent& event) {
  const Qt::KeyboardModifiers chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  if (chord == Qt::NoModifier) return false;
  const int key = event.key();
  if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
      key == Qt::Key_AltGr) {
    return false;
  }
  // Alt with a letter or digit opens a menu by its mnemonic.
  if (chord == Qt::AltModifier &&
      ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
    return true;
  }
  const QKeySequence pressed(event.keyCombination());
  for (const Accelerator& accelerator : AcceleratorTable()) {
    const QKeySequence bound(QString::fromLatin1(accelerator.key), QKeySequence::PortableText);
    if (bound.matches(pressed) == QKeySequence::ExactMatch) return true;
    // Enter on the keypad is the same key for the program's shortcuts.
    if (key == Qt::Key_Enter &&
        bound.matches(QKeySequence(chord | Qt::Key_Return)) == QKeySequence::ExactMatch) {
      return true;
    }
  }
  return false;
}

std::uint8_t ScanCodeOf(const QKeyEvent& event) {
  if (event.nativeScanCode() != 0) return ScanCodeFromX11Keycode(event.nativeScanCode());
  return ScanCodeOfQtKey(event.key());
}

KeyboardTracker::KeyboardTracker(QWidget& target, KeyboardTable& table, bool& inFront,
                                 bool& changed)
    : QObject(&target), target_(&target), table_(table), inFront_(inFront), changed_(changed) {
  qApp->installEventFilter(this);
  focusConnection_ = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                      [this](QWindow*) { focusChanged(); });
  focusChanged();
}

KeyboardTracker::~KeyboardTracker() {
  QObject::disconnect(focusConnection_);
  qApp->removeEventFilter(this);
}

void KeyboardTracker::clear() {
  table_.fill(0);
  changed_ = true;
}

void KeyboardTracker::focusChanged() {
  QWindow* focus = QGuiApplication::focusWindow();
  const bool front = target_ != nullptr && focus != nullptr && target_->windowHandle() == focus;
  if (!front) clear();
  if (front != inFront_) changed_ = true;
  inFront_ = front;
}

bool KeyboardTracker::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A key bound to a shortcut is offered as ShortcutOverride and may never arrive as KeyPress.
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || target_ == nullptr) return false;
  // A key let go over a menu or another window is up all the same; only presses are the
  // window's own.
  const bool release = type == QEvent::KeyRelease;
  if (!release && widget->window() != target_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A chord that runs one of the program's commands (Alt+Enter, Ctrl+O) is not the game's key.
  if (!release && FiresProgramShortcut(*key)) return false;
  const std::uint8_t scan = ScanCodeOf(*key);
  if (scan == 0) return false;
  if (key->isAutoRepeat()) {
    return !release && onPress && onPress(scan, false) && type == QEvent::KeyPress;
  }
  const std::uint8_t down = release ? 0x00 : 0x80;
  // A press comes as ShortcutOverride and then, unless a shortcut took it, KeyPress: the
  // table's change marks it once.
  const bool fresh = !release && table_[scan] == 0;
  if (table_[scan] != down) {
    table_[scan] = down;
    changed_ = true;
  }
  if (release || !onPress) return false;
  return onPress(scan, fresh) && type == QEvent::KeyPress;
}

void InstallInput(MainWindow& window) {
  InputState& input = window.input();
  Session& session = window.session();
  input.log = [&session](std::string_view text) { session.log(text); };
  if (window.findChild<QObject*>(kTrackerName, Qt::FindDirectChildrenOnly) == nullptr) {
    auto* tracker = new KeyboardTracker(window, input.keyboard, input.inFront, input.stale);
    tracker->setObjectName(kTrackerName);
    // The fast-forward key turns it on and off; Tab, its default, moves no focus.
    tracker->onPress = [&window](std::uint8_t scan, bool fresh) {
      if (scan != window.settings().keyMap[kKeyboardHalf + kFastForwardToggle]) return false;
      if (fresh) RunCommand(window, cmd::kFastForward);
      return true;
    };
  }
  if (OpenJoysticks(input.joystick, input.log) &&
      window.findChild<QObject*>(kPlugTimerName, Qt::FindDirectChildrenOnly) == nullptr) {
    auto* plugTimer = new QTimer(&window);
    plugTimer->setObjectName(kPlugTimerName);
    QObject::connect(plugTimer, &QTimer::timeout, plugTimer,
                     [&input] { CheckJoystickPlugs(input); });
    plugTimer->start(kPlugCheckMs);
  }
  AttachInput(session, window.settings().keyMap, input);
}

void ShutdownInput(MainWindow& window) {
  DetachInput(window.session());
  InputState& input = window.input();
  delete window.findChild<QObject*>(kTrackerName, Qt::FindDirectChildrenOnly);
  delete window.findChild<QObject*>(kPlugTimerName, Qt::FindDirectChildrenOnly);
  CloseJoysticks(input.joystick);
  input.keyboard.fill(0);
}

}  // namespace tarvo::shell
