// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsGroup.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/SettingsLook.h"

namespace nv {

namespace {

// The rounded box behind the rows: `surface` with a 1 pt border of `line`
// just inside its edge, both at the style's radius.
class SettingsGroupBox : public QWidget {
 public:
  SettingsGroupBox(CurrentTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // Read at each paint, so a theme change needs no more than an update() from the group.
    const WindowStyle style = theme_.style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedPanel(painter, QRectF(rect()), style.radius, barColor(style.surface, this),
                       barColor(style.line, this));
  }

 private:
  CurrentTheme& theme_;
};

// A 1 pt line of `line` between two rows, inset on both sides.
class SettingsGroupDivider : public QWidget {
 public:
  SettingsGroupDivider(CurrentTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The inset is drawn, not laid out: in a box 400 wide the line starts at 14 and is 372 long.
    painter.fillRect(QRect(SettingsGroup::dividerInset, 0, width() - 2 * SettingsGroup::dividerInset, 1),
                     barColor(theme_.style().line, this));
  }

 private:
  CurrentTheme& theme_;
};

}  // namespace

// Builds a column of title, box and footer holder. Rows go into the box's own layout, which has no
// margins or spacing, so rows and dividers touch. The one CurrentTheme made here serves the box
// and the dividers too, which keep references to it and rely on this group to repaint them.
SettingsGroup::SettingsGroup(const QString& title, QWidget* footer, QWidget* parent)
    : QWidget(parent), theme_(new CurrentTheme(nullptr, nullptr, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  if (!title.isEmpty()) {
    title_ = new QLabel(title, this);
    title_->setFont(settingsFont(titlePixels, QFont::DemiBold));
    title_->setContentsMargins(textInset, 0, 0, 0);
    column->addWidget(title_);
  }
  box_ = new SettingsGroupBox(*theme_, this);
  boxLayout_ = new QVBoxLayout(box_);
  boxLayout_->setContentsMargins(0, 0, 0, 0);
  boxLayout_->setSpacing(0);
  column->addWidget(box_);
  // The holder stays in the column for good and carries the side insets; the footer inside it can
  // come and go. While hidden it takes no room, so a group without a footer has no gap below its
  // box.
  footerHolder_ = new QWidget(this);
  auto* footerLayout = new QVBoxLayout(footerHolder_);
  footerLayout->setContentsMargins(textInset, 0, textInset, 0);
  column->addWidget(footerHolder_);
  footerHolder_->hide();
  // Needs the holder and its layout, so it comes after them.
  setFooter(footer);
  // The box and dividers do not listen to the theme themselves, so each is repainted here; the
  // footer's colour sits in its palette and has to be set again.
  connect(theme_, &CurrentTheme::changed, this, [this] {
    applyTheme();
    update();
    box_->update();
    for (QWidget* divider : std::as_const(dividers_)) divider->update();
  });
}

QLabel* SettingsGroup::footerText(const QString& text) {
  // Has no parent yet; it gets one when setFooter puts it into the holder's layout.
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

void SettingsGroup::addRow(QWidget* row) {
  // Only a row that follows another brings a divider, so n rows have n - 1 dividers and divider i
  // lies just below row i. removeRow counts on this.
  if (!rows_.isEmpty()) {
    auto* divider = new SettingsGroupDivider(*theme_, box_);
    boxLayout_->addWidget(divider);
    dividers_.append(divider);
  }
  boxLayout_->addWidget(row);
  rows_.append(row);
}

void SettingsGroup::removeRow(QWidget* row) {
  const qsizetype index = rows_.indexOf(row);
  // A widget that is not a row of this group is left untouched.
  if (index < 0) return;
  // The divider above it, or below it for the first row.
  const qsizetype divider = index > 0 ? index - 1 : (dividers_.isEmpty() ? -1 : 0);
  // With three rows, removing row 2 drops divider 1 and removing row 0 drops divider 0; a sole row
  // has none to drop. The index must be worked out before the row leaves rows_.
  if (divider >= 0) delete dividers_.takeAt(divider);
  rows_.removeAt(index);
  boxLayout_->removeWidget(row);
  // Hidden at once, because the row remains a child of the box until the event loop deletes it.
  // The delay lets a row be removed from a handler of one of its own controls.
  row->hide();
  row->deleteLater();
}

void SettingsGroup::setFooter(QWidget* footer) {
  // footer_ is a QPointer, so a footer already destroyed elsewhere reads as null here and deleting
  // it does nothing.
  delete footer_.data();
  footer_ = footer;
  footerHolder_->setVisible(footer != nullptr);
  if (!footer) return;
  footerHolder_->layout()->addWidget(footer);
  footer->setFont(settingsFont(footerPixels));
  // A new footer arrives with its own palette, so the secondary colour is applied now instead of
  // at the next theme change.
  applyTheme();
}

QList<QWidget*> SettingsGroup::dividers() const { return dividers_; }

bool SettingsGroup::event(QEvent* event) {
  // A new palette can overwrite the footer's text colour, so it is set again. applyTheme changes
  // the footer's palette and not this group's, so it does not trigger itself.
  if (event->type() == QEvent::PaletteChange) applyTheme();
  return QWidget::event(event);
}

void SettingsGroup::applyTheme() {
  if (!footer_) return;
  paintSecondaryText(footer_, theme_->style());
}

}  // namespace nv
