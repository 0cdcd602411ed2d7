// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/appearance/ThemedWindow.h"

#include <QEvent>

#include "App/appearance/WindowStyle.h"
#include "App/look/AppearanceSuite.h"
#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "Editor/documents/ThemeFile.h"
#include "Editor/documents/ThemeLibrary.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowAppearance.h"

namespace nv {

namespace {

// Colours a window by the chosen theme from inside it, as a hidden child widget whose own events
// tell it when to act. Being shown or given a new parent leads to apply(), as does a change of the
// setting. From there topLevel_ decides the path: when set, only that widget's palette is written;
// otherwise the enclosing scene window is looked up, watched through an event filter, and coloured
// together with the application's appearance.
QString themedWindowKey() { return QStringLiteral("editorTheme"); }

}  // namespace

ThemedWindow::ThemedWindow(platform::UserDefaults* suite, ThemeStore* store, QWidget* parent)
    : QWidget(parent),
      suite_(suite ? suite : &appearanceSuite()),
      store_(store ? store : &ThemeStore::shared()),
      appearance_(std::make_unique<platform::WindowAppearance>(*this)) {
  Q_ASSERT(platform::isMainThread());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // Only the setting is watched here, not the store's entries; theme() still resolves the id anew
  // on each apply.
  connect(suite_, &platform::UserDefaults::changed, this, [this](const QString& key) {
    if (key == themedWindowKey()) apply();
  });
}

ThemedWindow::~ThemedWindow() {
  // The pointer is guarded, so it is already null when the window went first.
  if (window_) window_->removeEventFilter(this);
}

// setParent sends ParentChange and show sends Show, and event() answers both with apply(), so no
// explicit call is needed. The empty geometry keeps the widget from covering anything, while it
// still counts as shown.
void ThemedWindow::placeOver(QWidget& host) {
  setParent(&host);
  setGeometry(0, 0, 0, 0);
  lower();
  show();
}

ThemedWindow* ThemedWindow::placeOverTopLevel(QWidget& window, platform::UserDefaults* suite, ThemeStore* store) {
  auto* themed = new ThemedWindow(suite, store);
  // Must come before placeOver: the reparenting in there already runs apply(), which would
  // otherwise take the scene-window path.
  themed->topLevel_ = &window;
  themed->placeOver(window);
  return themed;
}

ThemeFile ThemedWindow::theme() const {
  return store_->theme(suite_->string(themedWindowKey()).value_or(ThemeLibrary::defaultID()));
}

void ThemedWindow::apply() {
  Q_ASSERT(platform::isMainThread());
  if (topLevel_) {
    applyToTopLevel();
    return;
  }
  // The enclosing window is looked up on each pass, since a new parent may have put this widget
  // into another one.
  followWindow();
  if (!window_) return;
  const ThemeFile theme = this->theme();
  const platform::Appearance scheme = colorScheme(theme).value_or(platform::Appearance::light);
  const WindowStyle style(theme);
  // Resolved once, so that the frame and the page's highlight get the same colour for the same
  // light or dark scheme.
  const QColor accent = style.accent.resolved(scheme);
  // The application's appearance and the frame's, then the page's own colours.
  std::optional<QColor> frameBackground;
  // Stays empty when the theme sets no background; style.background would not tell, as it already
  // holds the system fallback.
  if (theme.chrome.background) frameBackground = theme.chrome.background->resolved(scheme);
  appearance_->update(scheme, frameBackground, accent);
  QPalette colours = window_->palette();
  colours.setColor(QPalette::Window, style.background.resolved(scheme));
  colours.setColor(QPalette::Highlight, accent);
  window_->setPalette(colours);
  // Lets Qt fill the window with the palette's Window colour before the window paints.
  window_->setAutoFillBackground(true);
}

// Writes the text colour too, which the scene-window path leaves alone, and never touches
// appearance_.
void ThemedWindow::applyToTopLevel() {
  const ThemeFile theme = this->theme();
  const platform::Appearance scheme = colorScheme(theme).value_or(platform::Appearance::light);
  const WindowStyle style(theme);
  QPalette colours = topLevel_->palette();
  colours.setColor(QPalette::Window, style.background.resolved(scheme));
  colours.setColor(QPalette::WindowText, style.text.resolved(scheme));
  colours.setColor(QPalette::Highlight, style.accent.resolved(scheme));
  topLevel_->setPalette(colours);
  topLevel_->setAutoFillBackground(true);
}

bool ThemedWindow::event(QEvent* event) {
  // The base class handles the event first, so apply() runs after Qt's own response to it.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) apply();
  return handled;
}

bool ThemedWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window moved into another frame (tabs merged or split).
  if (watched == window_ && event->type() == QEvent::ParentChange) apply();
  // The filter only observes; returning true would keep the event from the window.
  return false;
}

void ThemedWindow::followWindow() {
  auto* now = qobject_cast<platform::SceneWindow*>(platform::windowOf(this));
  // Without this early return each apply() would take the filter off and install it again on the
  // same window.
  if (now == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = now;
  if (now) now->installEventFilter(this);
}

}  // namespace nv
