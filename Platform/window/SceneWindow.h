#pragma once
// A window of one of the application's scenes: a page with a toolbar above
// its content, shown in a frame on screen (WindowFrame) alone or as a tab of
// its tab group. It has a process-unique identifier, a title and subtitle, a
// tabbing identifier and mode, a delegate that may refuse closing, and the
// values it publishes while key. Main thread only.
#include <QPointer>
#include <QSize>
#include <QString>

#include "Platform/window/FocusedValues.h"
#include "Platform/window/TabbedWindow.h"

class QToolBar;
class QVBoxLayout;

namespace nv::platform {

class WindowDelegate;
class WindowFrame;

class SceneWindow : public TabbedWindow {
  Q_OBJECT

 public:
  enum class TabbingMode { automatic, preferred, disallowed };

  // Posted on the default notification centre with the window as object
  // when it closes, before it leaves its frame.
  static QString willCloseNotification();

  // A window of the scene `sceneIdentifier` in a frame of its own, not yet
  // shown, whose size is `defaultSize`.
  SceneWindow(const QString& sceneIdentifier, QSize defaultSize);
  ~SceneWindow() override;

  const QString& sceneIdentifier() const { return sceneIdentifier_; }
  // The scene identifier, "-AppWindow-" and a number counted per process.
  const QString& identifier() const { return identifier_; }

  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  const QString& subtitle() const { return subtitle_; }
  void setSubtitle(const QString& subtitle);

  const QString& tabbingIdentifier() const { return tabbingIdentifier_; }
  void setTabbingIdentifier(const QString& identifier) { tabbingIdentifier_ = identifier; }
  TabbingMode tabbingMode() const { return tabbingMode_; }
  void setTabbingMode(TabbingMode mode) { tabbingMode_ = mode; }

  // Not owned; null once destroyed.
  WindowDelegate* delegate() const;
  void setDelegate(WindowDelegate* delegate);

  // Hidden while it holds no action.
  QToolBar* toolBar() const { return toolBar_; }
  QWidget* contentWidget() const { return content_; }
  // Takes `content`, deleting the one it replaces.
  void setContentWidget(QWidget* content);

  FocusedValues& focusedValues() { return values_; }
  const FocusedValues& focusedValues() const { return values_; }

  // The frame that shows it; null once it has closed.
  WindowFrame* frame() const;
  bool isKeyWindow() const;
  bool isClosing() const { return closing_; }

  // Selects its tab, shows its frame and raises and activates it.
  void makeKeyAndOrderFront();
  // Closes the window when its delegate (if any) agrees; answers whether it closed.
  bool performClose();

 signals:
  void titleChanged();

 protected:
  // Closing (QWidget::close()) asks no delegate: it posts the will-close
  // notification, tells aboutToClose, leaves the frame and the group, and
  // deletes the window on the next turn.
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class WindowFrame;
  void tabGroupDidChange();
  void leaveFrame();

  QString sceneIdentifier_;
  QString identifier_;
  QString title_;
  QString subtitle_;
  QString tabbingIdentifier_;
  TabbingMode tabbingMode_ = TabbingMode::automatic;
  QPointer<WindowDelegate> delegate_;
  QVBoxLayout* layout_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QWidget* content_ = nullptr;
  FocusedValues values_;
  QPointer<WindowFrame> frame_;
  bool closing_ = false;
};

}  // namespace nv::platform
