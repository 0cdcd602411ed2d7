// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/FileSettingsSharedFolder.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/find/QuickOpenFiles.h"
#include "App/settings/SettingsButton.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsRow.h"
#include "Platform/window/Dialogs.h"

namespace nv {

namespace {

// Shows a stored folder path beside a button that picks another. The binding is the only holder of
// the path: the text widget asks the control for shownText() whenever it measures or paints, so a
// new value needs only refresh() to measure and paint again. choose() takes a path from the folder
// panel, stores it through the binding and refreshes the text.
constexpr int spacing = 8;
// The narrowest the path is elided to when the row is short of room.
constexpr int minimumPathWidth = 60;

// One line of text elided in the middle to the width it is given.
class ElidedPathText : public QWidget {
 public:
  // The control is still under construction when this runs, so the reference is only stored and
  // shownText() waits until later.
  ElidedPathText(const FileSettingsSharedFolder& control, QWidget* parent)
      : QWidget(parent), control_(control), theme_(new CurrentTheme(nullptr, nullptr, this)) {
    setFont(settingsFont(SettingsRow::labelPixels));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(theme_, &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Rounded up so that the hint is not narrower than the measured text: an advance of 120.3 asks
    // for 121.
    return {int(std::ceil(metrics.horizontalAdvance(control_.shownText()))), int(std::ceil(metrics.height()))};
  }
  QSize minimumSizeHint() const override { return {minimumPathWidth, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(barColor(theme_->style().secondaryText, this));
    // Text that fits comes back unchanged; otherwise the middle goes, so the start of the path and
    // its last part stay readable.
    const QString shown = fontMetrics().elidedText(control_.shownText(), Qt::ElideMiddle, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
  }

 private:
  const FileSettingsSharedFolder& control_;
  CurrentTheme* theme_;
};

}  // namespace

FileSettingsSharedFolder::FileSettingsSharedFolder(Binding<QString> folder, QWidget* parent)
    : QWidget(parent),
      folder_(std::move(folder)),
      pathText_(new ElidedPathText(*this, this)),
      choose_(new SettingsButton(QCoreApplication::translate("FileSettings", "Choose…"), this)) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  line->addWidget(pathText_, 1);
  line->addWidget(choose_, 0);
  pathText_->setAccessibleName(shownText());
  connect(choose_, &QAbstractButton::clicked, this, &FileSettingsSharedFolder::choose);
}

QString FileSettingsSharedFolder::shownText() const {
  const QString stored = folder_();
  if (stored.isEmpty()) return QCoreApplication::translate("FileSettings", "Choose a folder…");
  return abbreviatingWithTilde(stored);
}

void FileSettingsSharedFolder::choose() {
  platform::OpenPanelSpec spec;
  spec.canChooseFiles = false;
  spec.canChooseDirectories = true;
  spec.canCreateDirectories = true;
  spec.allowsMultipleSelection = false;
  // Where the folder was, even when it has gone since: the panel finds its way from there.
  spec.directory = folder_();
  QPointer<FileSettingsSharedFolder> self(this);
  const QStringList chosen = platform::Dialogs::shared().runOpenPanel(spec);
  // The page may have gone while the panel ran.
  if (!self || chosen.isEmpty()) return;
  folder_.set(chosen.first());
  refresh();
}

// The accessible name is a copy and has to be set again, while the shown text is read afresh on
// painting. The size hint depends on the path's length, so the layout is told as well; update() is
// still needed for a path of the same width.
void FileSettingsSharedFolder::refresh() {
  pathText_->setAccessibleName(shownText());
  pathText_->updateGeometry();
  pathText_->update();
}

}  // namespace nv
