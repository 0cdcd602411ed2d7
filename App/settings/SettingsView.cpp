#include "App/settings/SettingsView.h"

#include <QFrame>
#include <QTabBar>
#include <QVBoxLayout>

namespace nv {

SettingsView::SettingsView(QWidget* parent) : QWidget(parent), tabs_(new QTabBar(this)) {
  setObjectName(QStringLiteral("settings"));
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  for (const char* title :
       {QT_TR_NOOP("General"), QT_TR_NOOP("Appearance"), QT_TR_NOOP("Editing"), QT_TR_NOOP("Files")})
    tabs_->addTab(tr(title));
  tabs_->setCurrentIndex(0);
  tabs_->setExpanding(false);
  layout->addWidget(tabs_, 0, Qt::AlignHCenter);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  layout->addWidget(rule);
  layout->addStretch(1);
  setMinimumHeight(320);
}

}  // namespace nv
