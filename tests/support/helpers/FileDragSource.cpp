// SPDX-License-Identifier: GPL-3.0-or-later
// A program that drags files as a file manager does, for tests of drops
// from other programs: its window, titled by the first argument, starts a
// drag of the files named by the other arguments when a mouse button goes
// down in it, and prints the drop action the target took ("copy", "move",
// "link" or "none") once the drag ends. Driven by xdotool, the drag goes
// over the X server's drag-and-drop protocol like any other program's.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* data = new QMimeData;
    data->setUrls(files_);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    const char* name = action == Qt::CopyAction   ? "copy"
                       : action == Qt::MoveAction ? "move"
                       : action == Qt::LinkAction ? "link"
                                                  : "none";
    std::printf("%s\n", name);
    std::fflush(stdout);
  }

 private:
  QList<QUrl> files_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 3) {
    std::fprintf(stderr, "usage: FileDragSource TITLE FILE...\n");
    return 2;
  }
  QList<QUrl> files;
  for (qsizetype i = 2; i < arguments.size(); ++i)
    files.append(QUrl::fromLocalFile(QFileInfo(arguments[i]).absoluteFilePath()));
  DragSource window(files);
  window.setWindowTitle(arguments[1]);
  window.resize(160, 120);
  window.move(0, 0);
  window.show();
  return QApplication::exec();
}
