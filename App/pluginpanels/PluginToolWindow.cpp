// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginToolWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "App/appearance/ThemedWindow.h"
#include "App/pluginpanels/PluginToolContent.h"
#include "Editor/plugins/InstalledPlugin.h"

namespace nv {

// Wraps a tool's content in a top-level window and passes its closing on to whoever set the close
// handler. Closing does not delete the window, so the owner must. A tool "Stats" of plugin "Lint"
// is titled "Stats · Lint", while a tool "Lint" of the same plugin is just "Lint".
QString toolWindowTitle(const PluginToolView& tool, const InstalledPlugin& plugin) {
  const QString& name = plugin.manifest.name();
  if (tool.title() == name) return tool.title();
  return tool.title() + QStringLiteral(" \u00B7 ") + name;
}

// CustomizeWindowHint switches off the default title bar hints, so only those listed appear and
// the minimise button stays away.
PluginToolWindow::PluginToolWindow(const PluginToolView& tool, const InstalledPlugin& plugin, ActionHandler onAction)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(toolWindowTitle(tool, plugin));
  resize(width, height);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  content_ = new PluginToolContent(tool, false, std::move(onAction), nullptr, this);
  layout->addWidget(content_);
  ThemedWindow::placeOverTopLevel(*this);
}

void PluginToolWindow::centreOn(const QWidget* source) {
  QScreen* screen = source ? source->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // On an available area of 1920 × 1080 at the origin, a 560 × 420 window lands at (680, 330).
  QRect frame(QPoint(), size());
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void PluginToolWindow::makeKeyAndOrderFront() {
  show();
  raise();
  activateWindow();
}

void PluginToolWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // A copy: the handler may let go of the window's owner, and of itself.
  if (const std::function<void()> handler = closeHandler_) handler();
}

}  // namespace nv
