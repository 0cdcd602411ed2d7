#pragma once
// The Open Quickly palette over a window's content. While the model shows
// it: a backdrop over the whole content (a click on it closes the palette)
// and, 60 below the top and centred, a panel with a search field that takes
// the focus and the ranked documents (name and folder, the highlighted row
// selected). In the field Up and Down move the highlight, Return opens the
// highlighted document and Escape closes; a click on a row opens it. The
// palette closes when its window stops being key. The overlay publishes the
// model as its scene window's focused value quickOpen. Main thread only.
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace nv {

class QuickOpenModel;

namespace platform {
class SceneWindow;
}

class QuickOpenOverlay : public QWidget {
 public:
  static constexpr int panelWidth = 540;
  static constexpr int panelTop = 60;
  static constexpr int listHeightLimit = 330;

  // Lies over `host`'s whole area, above its other children; the model
  // outlives the overlay.
  QuickOpenOverlay(QuickOpenModel& model, QWidget& host);
  ~QuickOpenOverlay() override;

  QuickOpenModel& model() const { return model_; }
  QFrame* panel() const { return panel_; }
  QLineEdit* field() const { return field_; }
  QListWidget* list() const { return list_; }
  QLabel* message() const { return message_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void modelChanged(const QString& property);
  void showOrHide();
  void fillRows();
  void placePanel();
  void followWindow();
  void keyWindowChanged();

  QuickOpenModel& model_;
  QPointer<QWidget> host_;
  QFrame* panel_ = nullptr;
  QLineEdit* field_ = nullptr;
  QFrame* divider_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
  QPointer<platform::SceneWindow> window_;
  bool wasKey_ = false;
};

}  // namespace nv
