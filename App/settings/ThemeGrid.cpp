// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/ThemeGrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "App/appearance/CurrentTheme.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/ThemeSwatch.h"

namespace nv {

namespace {

// A swatch as screen readers see it: a button named after its theme that
// is selectable, and selected while its theme is the chosen one.
class ThemeGridItemAccessible : public QAccessibleWidget {
 public:
  // The interface belongs to the ThemeGridItem that makes it in its constructor, which is why the
  // other methods may cast widget() without a check.
  explicit ThemeGridItemAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  // Read from the swatch at each query and never stored, so it agrees with what is painted.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = static_cast<const ThemeGridItem*>(widget())->isSelected();
    return state;
  }

  QStringList actionNames() const override { return {pressAction()}; }

  // A press on an enabled item runs click(), the same path as the mouse. A press on a disabled
  // item and every other action name go to the base class.
  void doAction(const QString& name) override {
    auto* item = static_cast<ThemeGridItem*>(widget());
    if (name == pressAction() && item->isEnabled()) return item->click();
    QAccessibleWidget::doAction(name);
  }
};

}  // namespace

ThemeGridItem::ThemeGridItem(QString id, ThemeSwatch* swatch, QWidget* parent)
    : QAbstractButton(parent), id_(std::move(id)), swatch_(swatch) {
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  swatch_->setParent(this);
  // The swatch lies on top of the button; without this it would receive the mouse events and
  // clicked would not be emitted.
  swatch_->setAttribute(Qt::WA_TransparentForMouseEvents);
  swatch_->setGeometry(QRect(QPoint(0, 0), swatch_->sizeHint()));
  setAccessibleName(ThemeSwatch::displayName(swatch_->theme()));
  QAccessible::registerAccessibleInterface(new ThemeGridItemAccessible(this));
}

bool ThemeGridItem::isSelected() const { return swatch_->isSelected(); }

QSize ThemeGridItem::sizeHint() const { return swatch_->sizeHint(); }

void ThemeGridItem::paintEvent(QPaintEvent*) {
  // The swatch draws itself above; only the keyboard's ring is the button's,
  // in the margin around the card.
  if (!showsFocusRing(this)) return;
  QPainter painter(this);
  QPainterPath ring;
  ring.addRoundedRect(swatch_->ringRect(), ThemeSwatch::ringRadius, ThemeSwatch::ringRadius);
  paintFocusRing(painter, ring, swatch_->chrome(), this);
}

void ThemeGridItem::focusInEvent(QFocusEvent* event) {
  noteFocusIn(this, event);
  QAbstractButton::focusInEvent(event);
}

ThemeGrid::ThemeGrid(const QList<ThemeEntry>& entries, Binding<QString> selection, CurrentTheme& current,
                     QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), current_(current) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, verticalMargin, 0, verticalMargin);
  row->setSpacing(spacing);
  row->addStretch(1);
  const WindowStyle chrome = current_.style();
  const QString selected = selection_();
  for (const ThemeEntry& entry : entries) {
    // Entries without a theme get no item, so items_ can be shorter than the entries; match items
    // by id, not by index.
    if (!entry.theme()) continue;
    auto* swatch = new ThemeSwatch(*entry.theme(), entry.id() == selected, chrome);
    auto* item = new ThemeGridItem(entry.id(), swatch, this);
    // The id is copied because the entries belong to the caller. refresh() then reads the
    // selection back, so the swatches show what the binding holds after the write.
    connect(item, &QAbstractButton::clicked, this, [this, id = entry.id()] {
      selection_.set(id);
      refresh();
    });
    row->addWidget(item, 0, Qt::AlignVCenter);
    items_.append(item);
  }
  row->addStretch(1);
  connect(&current_, &CurrentTheme::changed, this, &ThemeGrid::refresh);
}

void ThemeGrid::refresh() {
  const WindowStyle chrome = current_.style();
  const QString selected = selection_();
  for (ThemeGridItem* item : std::as_const(items_)) {
    // Taken before setSelected(), since isSelected() reads the swatch.
    const bool wasSelected = item->isSelected();
    item->swatch()->setSelected(item->id() == selected);
    item->swatch()->setChrome(chrome);
    // The item paints the focus ring itself from the swatch's chrome, and a repaint asked for by
    // the swatch alone need not cover that.
    item->update();
    // Only items whose state changed are announced: choosing B after A sends two events, one for
    // each. The flag says which state changed, and the new value comes from state().
    if (wasSelected != item->isSelected()) {
      QAccessible::State changed;
      changed.selected = true;
      QAccessibleStateChangeEvent event(item, changed);
      QAccessible::updateAccessibility(&event);
    }
  }
}

}  // namespace nv
