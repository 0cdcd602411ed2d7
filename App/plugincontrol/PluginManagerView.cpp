#include "App/plugincontrol/PluginManagerView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "App/plugincontrol/PluginController.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

PluginManagerView::PluginManagerView(QWidget* parent) : QWidget(parent), list_(new QLabel(this)) {
  setObjectName(QStringLiteral("pluginManager"));
  auto* layout = new QVBoxLayout(this);
  // The window is as large as its content and no larger.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* heading = new QLabel(tr("Installed Plugins"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  list_->setMinimumWidth(360);
  list_->setWordWrap(true);
  layout->addWidget(list_);
  auto* install = new QPushButton(QCoreApplication::translate("PluginInstall", "Install Plugin\u2026"), this);
  install->setObjectName(QStringLiteral("installPlugin"));
  connect(install, &QPushButton::clicked, this, [] { PluginController::shared().installPlugin(); });
  layout->addWidget(install, 0, Qt::AlignLeft);
  showInstalled();
}

void PluginManagerView::showInstalled() {
  QStringList lines;
  platform::withObservationTracking(
      [&] {
        for (const InstalledPlugin& plugin : PluginController::shared().installed()) {
          lines.append(plugin.manifest.name() + QStringLiteral(" ") + plugin.manifest.version());
        }
      },
      [self = QPointer(this)] {
        platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self] {
          if (self) self->showInstalled();
        });
      });
  list_->setText(lines.isEmpty() ? tr("No plugins are installed.") : lines.join(QLatin1Char('\n')));
}

}  // namespace nv
