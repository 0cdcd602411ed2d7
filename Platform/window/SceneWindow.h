// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of one of the application's scenes: a page with a toolbar above
// its content, shown in a frame on screen (WindowFrame) alone or as a tab of
// its tab group. It has a process-unique identifier, a title and subtitle, a
// tabbing identifier and mode, a delegate that may refuse closing, and the
// values it publishes while key. Main thread only.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <any>
#include <functional>
#include <utility>

#include "Platform/window/FocusedValues.h"
#include "Platform/window/SceneStorage.h"
#include "Platform/window/TabbedWindow.h"
#include "Platform/window/ToolbarItem.h"
#include "Platform/window/ToolbarLayout.h"

class QAction;
class QToolBar;
class QVBoxLayout;
class QWidgetAction;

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

  // Hidden while it holds no action or the user hid it; neither movable nor floatable.
  QToolBar* toolBar() const { return toolBar_; }
  // The user's choice of the View menu; shown at first.
  bool isToolbarShown() const { return toolbarShown_; }
  void setToolbarShown(bool shown);

  // The toolbar shows the items of every contributor (the window's content,
  // an editor pane…): the sidebar column's items, then the detail column's,
  // each column's navigation items first, otherwise in the order the
  // contributors first gave items and then their lists' order. Setting a
  // contributor's list replaces only that contributor's items.
  void setToolbarItems(const QString& contributor, const QList<ToolbarItem>& items);
  // Every contributor's items, in the toolbar's order.
  QList<ToolbarItem> toolbarItems() const;
  // The toolbar's action for the item `identifier` (a widget item's widget
  // action); null for an item not shown.
  QAction* toolbarAction(const QString& identifier) const;
  // The toolbar's name ("main", "document"); also its object name.
  const QString& toolbarIdentifier() const { return toolbarIdentifier_; }
  void setToolbarIdentifier(const QString& identifier);
  // The user's arrangement the toolbar follows (not owned; none: every item
  // in its declared order). The window declares its items' defaults to it.
  ToolbarLayout* toolbarLayout() const { return toolbarLayout_; }
  void setToolbarLayout(ToolbarLayout* layout);

  // Draws the named symbols of toolbar items; without one, items show their
  // labels. Windows already open take the new symbols.
  using SymbolProvider = std::function<QIcon(const QString& symbolName)>;
  static void setSymbolProvider(SymbolProvider provider);
  QWidget* contentWidget() const { return content_; }
  // Takes `content`, deleting the one it replaces.
  void setContentWidget(QWidget* content);

  // The window's restorable state, kept by its content.
  SceneStorage& sceneStorage() { return storage_; }
  const SceneStorage& sceneStorage() const { return storage_; }
  // The value the window was opened for (its scene decides the type); empty
  // for none. Part of the restorable state too.
  const std::any& presentedValue() const { return presentedValue_; }
  void setPresentedValue(std::any value);

  // A document with unsaved changes: the frame marks its title as modified.
  bool isDocumentEdited() const { return documentEdited_; }
  void setDocumentEdited(bool edited);

  FocusedValues& focusedValues() { return values_; }
  const FocusedValues& focusedValues() const { return values_; }

  // The frame that shows it; null once it has closed.
  WindowFrame* frame() const;
  bool isKeyWindow() const;
  bool isClosing() const { return closing_; }

  // What gives the keyboard focus to the page's main view when the user
  // selects its tab (the focus otherwise goes back to the page's last
  // focused field).
  void setTabSelectionFocus(std::function<void()> focus) { tabSelectionFocus_ = std::move(focus); }

  // Selects its tab, shows its frame and raises and activates it.
  void makeKeyAndOrderFront();
  // Closes the window when its delegate (if any) agrees; answers whether it closed.
  bool performClose();

 signals:
  void titleChanged();
  void presentedValueChanged();
  void toolbarLayoutChanged();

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
  static SymbolProvider& symbolProvider();
  void rebuildToolbar();

  QString sceneIdentifier_;
  QString identifier_;
  QString title_;
  QString subtitle_;
  QString tabbingIdentifier_;
  TabbingMode tabbingMode_ = TabbingMode::automatic;
  QPointer<WindowDelegate> delegate_;
  QVBoxLayout* layout_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  bool toolbarShown_ = true;
  // A redraw of the toolbar symbols for a new palette is queued.
  bool symbolsRedrawPending_ = false;
  QPointer<QWidget> content_;
  QString toolbarIdentifier_;
  QList<std::pair<QString, QList<ToolbarItem>>> toolbarContributions_;
  QHash<const QWidget*, QPointer<QWidgetAction>> toolbarWidgetActions_;
  QAction* columnSeparator_ = nullptr;
  QPointer<ToolbarLayout> toolbarLayout_;
  QMetaObject::Connection toolbarLayoutWatch_;
  // The separators and spaces a layout's markers show, reused in order.
  QList<QAction*> markerSeparators_;
  QList<QWidgetAction*> markerSpaces_;
  FocusedValues values_;
  SceneStorage storage_;
  std::any presentedValue_;
  bool documentEdited_ = false;
  std::function<void()> tabSelectionFocus_;
  QPointer<WindowFrame> frame_;
  bool closing_ = false;
};

}  // namespace nv::platform
