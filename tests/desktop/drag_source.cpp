// A window that drags one file when the mouse is pressed in it, as a file manager does: the
// end-to-end test drops a cartridge on the desktop program with it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QString path) : path_(std::move(path)) {
    setWindowTitle("drag source");
    resize(120, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
    // The target asks for the dropped data after the drop: stay to answer it.
    QTimer::singleShot(3000, qApp, &QApplication::quit);
  }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.move(800, 600);
  source.show();
  return app.exec();
}
