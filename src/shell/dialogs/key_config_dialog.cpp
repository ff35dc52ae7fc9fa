#include "shell/dialogs/key_config_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/input/key_table.h"
#include "shell/window/input.h"
#include "shell/window/main_window.h"
#include "shell/window/translate.h"

namespace tarvo::shell {
namespace {

constexpr int kCaptureIntervalMs = 30;

// One row of a column: the box's identifier, its label's identifier and text, the entry; a
// translated text is in the user's language, the others are the console's own names.
struct Row {
  int box;
  int label;
  const char* text;
  int entry;
  bool translated = false;
};

constexpr Row kHorizontalRows[] = {
    {1000, 1001, "X\u2191", kHXUp},   {1003, 1002, "X\u2192", kHXRight},
    {1005, 1004, "X\u2193", kHXDown}, {1007, 1006, "X\u2190", kHXLeft},
    {1009, 1008, "Y\u2191", kHYUp},   {1011, 1010, "Y\u2192", kHYRight},
    {1013, 1012, "Y\u2193", kHYDown}, {1015, 1014, "Y\u2190", kHYLeft},
    {1017, 1016, "START", kHStart},   {1019, 1018, "A", kHA},
    {1021, 1020, "B", kHB},
};
constexpr Row kVerticalRows[] = {
    {1022, 1023, "X\u2191", kVXUp},   {1025, 1024, "X\u2192", kVXRight},
    {1027, 1026, "X\u2193", kVXDown}, {1029, 1028, "X\u2190", kVXLeft},
    {1031, 1030, "Y\u2191", kVYUp},   {1033, 1032, "Y\u2192", kVYRight},
    {1035, 1034, "Y\u2193", kVYDown}, {1037, 1036, "Y\u2190", kVYLeft},
    {1039, 1038, "START", kVStart},   {1041, 1040, "A", kVA},
    {1043, 1042, "B", kVB},
};
constexpr Row kNoWaitRow = {1045, 1046, "NO WAIT", kVSync};
constexpr Row kFastForwardRow = {1047, 1048, "Fast Forward", kFastForwardToggle, true};

constexpr const char* kBoxId = "controlId";

// The console drawn as held: its screen, the X and Y pads at the left, A and B at the right.
class ConsolePicture : public QWidget {
 public:
  ConsolePicture(bool vertical, QWidget* parent) : QWidget(parent), vertical_(vertical) {
    setFixedSize(vertical ? QSize(64, 112) : QSize(112, 64));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (vertical_) {  // turned a quarter anticlockwise: the pads come to lie at the bottom
      p.translate(0, height());
      p.rotate(-90);
    }
    const QRectF body(2, 6, 108, 52);
    p.setPen(QPen(QColor(40, 40, 48), 1.5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(body, 14, 14);
    p.setBrush(QColor(70, 90, 70));
    p.drawRect(QRectF(32, 14, 48, 31));
    p.setBrush(QColor(60, 60, 70));
    for (const QPointF centre : {QPointF(16, 22), QPointF(16, 42)}) {  // Y pad, X pad
      for (const QPointF d : {QPointF(0, -5), QPointF(5, 0), QPointF(0, 5), QPointF(-5, 0)}) {
        p.drawEllipse(centre + d, 2.2, 2.2);
      }
    }
    p.drawEllipse(QPointF(92, 36), 4, 4);   // B
    p.drawEllipse(QPointF(101, 28), 4, 4);  // A
    p.drawEllipse(QPointF(90, 50), 2, 2);   // START
  }

 private:
  bool vertical_;
};

bool IsEnter(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

KeyConfigDialog::KeyConfigDialog(QWidget* parent, KeyMap& map, InputState* input, bool joystick)
    : QDialog(parent), map_(map), input_(input), joystick_(joystick) {
  setWindowTitle(Tr("Configure Controls"));
  const int half = joystick ? kJoystickHalf : kKeyboardHalf;
  for (int i = 0; i < kEntriesPerDevice; ++i) working_[i] = map_[half + i];

  auto* columns = new QHBoxLayout;
  QWidget* previous = nullptr;
  auto makeBox = [&](const Row& row, QGridLayout* grid, int line) {
    auto* label = new QLabel(row.translated ? Tr(row.text) : QString::fromUtf8(row.text), this);
    label->setObjectName(QString("label%1").arg(row.label));
    auto* box = new QLineEdit(this);
    box->setObjectName(QString("box%1").arg(row.box));
    box->setProperty(kBoxId, row.box);
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);  // typed characters never appear
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setMinimumWidth(110);
    box->installEventFilter(this);
    boxes_[row.entry] = box;
    showCode(*box, working_[row.entry]);
    grid->addWidget(label, line, 0, Qt::AlignRight);
    grid->addWidget(box, line, 1);
    if (previous != nullptr) setTabOrder(previous, box);
    previous = box;
  };
  for (const bool vertical : {false, true}) {
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    int line = 0;
    for (const Row& row : vertical ? kVerticalRows : kHorizontalRows) makeBox(row, grid, line++);
    columns->addWidget(new ConsolePicture(vertical, this), 0, Qt::AlignVCenter);
    columns->addLayout(grid);
    if (!vertical) columns->addSpacing(16);
  }
  auto* noWait = new QGridLayout;
  makeBox(kNoWaitRow, noWait, 0);
  makeBox(kFastForwardRow, noWait, 1);

  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(Tr("OK"));
  ok->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(Tr("Cancel"));
  QPushButton* defaults = buttons->button(QDialogButtonBox::RestoreDefaults);
  defaults->setText(Tr("Defaults"));
  defaults->setObjectName("defaults");
  // Enter and Escape are keys to assign while a box has the focus; only a click restores.
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] { restoreDefaults(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setTabOrder(previous, ok);

  // The joystick half is assigned by moving the controls: without a controller nothing can be.
  noController_ = new QLabel(Tr("No game controller is connected. Plug one in to assign its "
                                "controls here."),
                             this);
  noController_->setObjectName("noController");
  noController_->setWordWrap(true);
  noController_->setVisible(joystick_ && !controllerConnected());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(noController_);
  layout->addLayout(columns);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addLayout(noWait);
  bottom->addStretch();
  layout->addLayout(bottom);
  layout->addWidget(buttons);

  if (joystick_) {
    connect(&captureTimer_, &QTimer::timeout, this, [this] { captureTick(); });
    captureTimer_.start(kCaptureIntervalMs);
  } else {
    new KeyboardTracker(*this, keys_, keysInFront_, keysChanged_);
  }
  boxes_[kHXUp]->setFocus();
}

KeyConfigDialog::~KeyConfigDialog() = default;

QLineEdit* KeyConfigDialog::box(int id) const {
  for (QLineEdit* b : boxes_) {
    if (b != nullptr && b->property(kBoxId).toInt() == id) return b;
  }
  return nullptr;
}

int KeyConfigDialog::entryOf(QObject* box) const {
  for (int i = 0; i < kEntriesPerDevice; ++i) {
    if (boxes_[i] != nullptr && boxes_[i] == box) return i;
  }
  return -1;
}

bool KeyConfigDialog::controllerConnected() const {
  return input_ != nullptr && input_->joystick.handle != nullptr;
}

void KeyConfigDialog::restoreDefaults() {
  const int half = joystick_ ? kJoystickHalf : kKeyboardHalf;
  const KeyMap defaults = DefaultKeyMap();
  for (int i = 0; i < kEntriesPerDevice; ++i) {
    working_[i] = defaults[half + i];
    if (boxes_[i] != nullptr) showCode(*boxes_[i], working_[i]);
  }
}

void KeyConfigDialog::showCode(QLineEdit& box, std::int32_t code) {
  const std::string_view name = joystick_ ? JoystickControlName(code) : KeyName(code);
  box.setText(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void KeyConfigDialog::done(int result) {
  captureTimer_.stop();
  if (result == Accepted) {
    const int half = joystick_ ? kJoystickHalf : kKeyboardHalf;
    for (int i = 0; i < kEntriesPerDevice; ++i) map_[half + i] = working_[i];
  }
  QDialog::done(result);
}

bool KeyConfigDialog::eventFilter(QObject* watched, QEvent* event) {
  const int entry = entryOf(watched);
  if (entry < 0) return QDialog::eventFilter(watched, event);
  auto& box = static_cast<QLineEdit&>(*watched);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      event->accept();  // every key goes to the box, none to a shortcut
      return true;
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      const bool tab = key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
      if (tab) return false;  // Tab moves on as usual
      // Escape closes the dialog as Cancel does, so the keyboard alone can leave it; Enter stays
      // a key to assign, as START needs it.
      if (key.key() == Qt::Key_Escape) {
        reject();
        return true;
      }
      if (joystick_) {
        joystickKey(box, entry, key);
      } else {
        keyboardKey(box, entry, key);
      }
      return true;
    }
    case QEvent::KeyRelease:
    case QEvent::InputMethod: return true;
    default: return false;
  }
}

void KeyConfigDialog::keyboardKey(QLineEdit& box, int entry, const QKeyEvent& key) {
  if (key.isAutoRepeat()) return;  // a held key fills one box, not every box after it
  for (int code = 0; code < 256; ++code) {
    if (keys_[code] & 0x80) {
      working_[entry] = code;
      showCode(box, code);
      focusNextPrevChild(true);
      return;
    }
  }
}

void KeyConfigDialog::joystickKey(QLineEdit& box, int entry, const QKeyEvent& key) {
  if (IsEnter(key.key())) {
    focusNextPrevChild(true);
    return;
  }
  working_[entry] = 0;  // any other key clears the assignment
  box.clear();
}

void KeyConfigDialog::captureTick() {
  if (input_ == nullptr) return;
  const int entry = entryOf(QApplication::focusWidget());
  // A controller plugged in or pulled out while the dialog is open is taken up or dropped here.
  const std::int32_t code = entry >= 0 ? CaptureFromJoystick(*input_) : -1;
  if (entry < 0) CheckJoystickPlugs(*input_);
  noController_->setVisible(!controllerConnected());
  if (entry < 0) return;
  if (code >= 0 && code != working_[entry]) {
    working_[entry] = code;
    showCode(*boxes_[entry], code);
  }
}

void RunKeyConfigDialog(MainWindow& window, bool joystick) {
  InputState* input = &window.input();
  // The edited device reads the dialog while it is open; the main window's keys start afresh.
  if (input != nullptr) {
    input->keyboard.fill(0);
    input->stale = true;
  }
  KeyConfigDialog dialog(&window, window.settings().keyMap, input, joystick);
  dialog.exec();
  if (input != nullptr) {
    input->keyboard.fill(0);
    input->stale = true;
  }
}

}  // namespace tarvo::shell
