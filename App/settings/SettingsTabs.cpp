// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsTabs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "App/chrome/BarItem.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/settings/SettingsLook.h"

namespace nv {

namespace {

// Builds one hand-painted button per settings page and ties their on state to a bound selection. A
// click, whether from the mouse, the keyboard or step(), writes the page to the binding; refresh()
// then reads the binding back and turns each tab on or off to match. The buttons are stored in the
// order of allSettingsPages, and a page's enum value serves as its index.
constexpr int tabSymbolPixels = 18;
constexpr int tabSymbolBox = 22;
constexpr int tabTitleGap = 4;
constexpr double tabTitlePixels = 11;

// Takes its on state and ink from a BarItem and paints the symbol and title itself. Arrow keys go
// to the owning SettingsTabs, because a button does not know its neighbours.
class SettingsTabButton : public QAbstractButton {
 public:
  SettingsTabButton(SettingsTabs& tabs, SettingsPage page, QWidget* parent)
      : QAbstractButton(parent), tabs_(tabs), page_(page), item_(new BarItem(this, false)) {
    setText(settingsPageTitle(page));
    setAccessibleName(text());
    // Fixed, so a title that turns semibold does not shift the tabs beside it.
    setFixedSize(SettingsTabs::buttonSize);
    setFocusPolicy(Qt::TabFocus);
    connect(item_, &BarItem::foregroundChanged, this, qOverload<>(&QWidget::update));
  }

  SettingsPage page() const { return page_; }
  bool isOn() const { return item_->isOn(); }
  void setOn(bool on) {
    item_->setOn(on);
    update();
  }
  QFont titleFont() const { return settingsFont(tabTitlePixels, isOn() ? QFont::DemiBold : QFont::Normal); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = item_->foregroundColor();
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    // Symbol box, gap and title are centred as one block: a title 14 high makes 22 + 4 + 14 = 40,
    // which leaves 6 above it in a tab of 52.
    const double content = tabSymbolBox + tabTitleGap + metrics.height();
    const double top = (height() - content) / 2;
    const QPixmap symbol = symbolPixmap(settingsPageSymbol(page_), ink, tabSymbolPixels, devicePixelRatioF());
    // The symbol of 18 sits in the middle of its box of 22, so 2 below the box's top.
    painter.drawPixmap(QPointF((width() - tabSymbolPixels) / 2.0, top + (tabSymbolBox - tabSymbolPixels) / 2.0),
                       symbol);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(0, top + tabSymbolBox + tabTitleGap, width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
    if (showsFocusRing(this)) {
      QPainterPath shape;
      const double radius = BarItem::backgroundRadius(item_->style());
      shape.addRoundedRect(QRectF(rect()), radius, radius);
      paintFocusRing(painter, shape, item_->style(), this);
    }
  }

  void focusInEvent(QFocusEvent* event) override {
    noteFocusIn(this, event);
    QAbstractButton::focusInEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::NoModifier) {
      switch (event->key()) {
        case Qt::Key_Left:
          // The row is mirrored in a right-to-left layout, so the tab to the left is the next page
          // there, not the previous one.
          return tabs_.step(layoutDirection() == Qt::RightToLeft ? 1 : -1);
        case Qt::Key_Right:
          return tabs_.step(layoutDirection() == Qt::RightToLeft ? -1 : 1);
        case Qt::Key_Return:
        case Qt::Key_Enter:
          return click();
        default:
          break;
      }
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  SettingsTabs& tabs_;
  SettingsPage page_;
  BarItem* item_;
};

}  // namespace

SettingsTabs::SettingsTabs(Binding<SettingsPage> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  // This stretch and the equal one after the buttons keep the tabs centred.
  row->addStretch(1);
  for (SettingsPage page : allSettingsPages) {
    auto* button = new SettingsTabButton(*this, page, this);
    connect(button, &QAbstractButton::clicked, this, [this, page] {
      selection_.set(page);
      // Reads the binding back, so the tabs show what it holds now and not merely what was
      // pressed.
      refresh();
    });
    row->addWidget(button);
    buttons_.append(button);
  }
  row->addStretch(1);
  refresh();
}

// Relies on the enum counting from 0 in the same order as allSettingsPages; a page left out of
// that array, or out of order there, would give the wrong button or an index out of range.
QAbstractButton* SettingsTabs::button(SettingsPage page) const { return buttons_.at(qsizetype(page)); }

QFont SettingsTabs::titleFont(SettingsPage page) const {
  // The cast holds because the constructor appends nothing but SettingsTabButton objects to
  // buttons_.
  return static_cast<const SettingsTabButton*>(button(page))->titleFont();
}

void SettingsTabs::refresh() {
  const SettingsPage selected = selection_();
  for (QAbstractButton* button : std::as_const(buttons_)) {
    auto* tab = static_cast<SettingsTabButton*>(button);
    tab->setOn(tab->page() == selected);
  }
}

void SettingsTabs::step(int step) {
  // Counted from the selected page, not from the tab that has the focus.
  const qsizetype index = qsizetype(selection_()) + step;
  // No wrapping round: a step of -1 from the first page gives -1 and changes nothing.
  if (index < 0 || index >= buttons_.size()) return;
  buttons_.at(index)->setFocus(Qt::TabFocusReason);
  // Goes through the same clicked handler as a press, so the selection is written in one place.
  buttons_.at(index)->click();
}

}  // namespace nv
