// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginPanelSheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "Platform/runtime/MainThread.h"

namespace nv {

PluginPanelSheet::PluginPanelSheet(const QString& name, QWidget* parent) : QDialog(parent) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("norvel.plugin.native"));
  // The name as it is: Qt reads a lone "[*]" in a title as the modified
  // mark, and a doubled one as the letters.
  QString title = name;
  setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setSizeGripEnabled(false);
  resize(initialWidth, initialHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The dialog follows its content's size, as a sheet does.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PluginPanelSheet::setContent(QWidget* content) {
  content->setParent(this);
  layout()->addWidget(content);
}

void PluginPanelSheet::reject() {
  if (onEscape_) onEscape_();
}

void PluginPanelSheet::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (onClose_) onClose_();
}

}  // namespace nv
