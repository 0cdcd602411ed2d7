// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/BarItem.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Decorates an existing widget from outside, through an event filter that tracks the pointer and
// paints a background ahead of the widget's own drawing. Three inputs meet here: the on state, the
// hover state and the theme. On and hover together give an opacity, which jumps for on and fades
// for hover; on and theme give a foreground, which is written into the target's palette and
// announced by signal. The accessible interface finds its way back to the item through a property
// on the target.
constexpr double barItemHoverOpacity = 0.7;
constexpr int barItemHoverMilliseconds = 120;
constexpr const char* barItemProperty = "nvBarItem";

// A bar item's target as the screen reader sees it: what Qt's own interface
// reports, plus "selected" while the item is on.
class BarItemAccessible : public QAccessibleWidget {
 public:
  BarItemAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (const BarItem* item = BarItem::of(widget())) state.selected = item->isOn();
    return state;
  }

  // A button without an accessible name of its own is read out by its label.
  QString text(QAccessible::Text kind) const override {
    QString text = QAccessibleWidget::text(kind);
    if (kind == QAccessible::Name && text.isEmpty())
      if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) text = button->text();
    return text;
  }

  // Buttons offer just the press action, checkable ones included; a container keeps what Qt
  // reports.
  QStringList actionNames() const override {
    if (qobject_cast<const QAbstractButton*>(widget())) return {pressAction()};
    return QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (button && name == pressAction() && button->isEnabled()) {
      button->click();
      return;
    }
    // Reached for other action names, for targets that are not buttons and for a press on a
    // disabled button.
    QAccessibleWidget::doAction(name);
  }
};

}  // namespace

// The initialisers build on each other in member order: the style needs the theme. An item created
// on starts at opacity 1 without a fade, one created off at 0. A theme made here is this object's
// child and goes with it.
BarItem::BarItem(QWidget* target, bool isOn, CurrentTheme* theme)
    : QObject(target),
      target_(target),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      isOn_(isOn),
      shownOpacity_(backgroundOpacity(isOn, false)) {
  // Registered before anyone asks, so that the screen reader gets this
  // interface rather than Qt's own for the widget's class.
  const bool isButton = qobject_cast<QAbstractButton*>(target) != nullptr;
  // Qt's accessibility cache manages the interface from here on, so nothing in this class deletes
  // it.
  QAccessible::registerAccessibleInterface(
      new BarItemAccessible(target, isButton ? QAccessible::Button : QAccessible::Grouping));
  // Stored as a plain QObject pointer, the type that of() reads back before it casts.
  target->setProperty(barItemProperty, QVariant::fromValue(static_cast<QObject*>(this)));
  // Makes Qt send the hover events that the filter handles next to Enter and Leave.
  target->setAttribute(Qt::WA_Hover);
  target->setCursor(Qt::PointingHandCursor);
  target->installEventFilter(this);
  hoverFade_.setDuration(barItemHoverMilliseconds);
  hoverFade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&hoverFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownOpacity_ = value.toDouble();
    if (target_) target_->update();
  });
  // The style is a copy, so it has to be fetched again before the colours are worked out.
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyForeground();
  });
  // The style stays the same here, but its colours can resolve differently in light and dark.
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          [this] { applyForeground(); });
  applyForeground();
}

// Rounds less than the theme's panels, but never below 4: a radius of 10 gives 6, while 5 would
// give 3 and is raised to 4.
double BarItem::backgroundRadius(const WindowStyle& style) { return std::max(0.6 * style.radius, 4.0); }

double BarItem::backgroundOpacity(bool isOn, bool isHovered) {
  if (isOn) return 1.0;
  return isHovered ? barItemHoverOpacity : 0.0;
}

platform::Color BarItem::foreground(const WindowStyle& style, bool isOn) {
  // An item that is on uses the plain text colour if the theme has no marker.
  return isOn ? style.selectionMarker.value_or(style.text) : style.text;
}

BarItem* BarItem::of(const QWidget* target) {
  if (!target) return nullptr;
  // A widget without the property yields a null pointer, which the cast passes on as null.
  return qobject_cast<BarItem*>(target->property(barItemProperty).value<QObject*>());
}

QColor BarItem::foregroundColor() const { return barColor(foreground(style_, isOn_), target_); }

void BarItem::setOn(bool isOn) {
  if (isOn == isOn_) return;
  isOn_ = isOn;
  // Only a hover change animates.
  hoverFade_.stop();
  shownOpacity_ = backgroundOpacity(isOn_, isHovered_);
  applyForeground();
  // The event is built only while an accessibility client is in use.
  if (target_ && QAccessible::isActive()) {
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(target_, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void BarItem::setHovered(bool hovered) {
  // Enter and HoverEnter can both arrive for one movement; the second ends here instead of
  // starting the fade over.
  if (hovered == isHovered_) return;
  isHovered_ = hovered;
  hoverFade_.stop();
  // Starts from what is on screen, so turning back midway does not jump: leaving at 0.35 fades
  // from 0.35 to 0. While the item is on both ends are 1, and nothing visible changes.
  hoverFade_.setStartValue(shownOpacity_);
  hoverFade_.setEndValue(backgroundOpacity(isOn_, isHovered_));
  hoverFade_.start();
}

void BarItem::applyForeground() {
  if (!target_) return;
  const QColor colour = foregroundColor();
  QPalette palette = target_->palette();
  // The disabled group is left as it was. Text is set along with the two others because widgets
  // differ in the role they draw with.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
  }
  target_->setPalette(palette);
  target_->update();
  // Sent after every pass, even if the colour came out the same. The pass in the constructor comes
  // before anyone can connect, so a new listener has to read foregroundColor() once itself.
  emit foregroundChanged(colour);
}

void BarItem::paintBackground() {
  if (!target_ || shownOpacity_ <= 0) return;
  // This painter ends with the function, before the target opens its own; two painters must not be
  // active on one widget at once.
  QPainter painter(target_);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = backgroundRadius(style_);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(target_->rect()), radius, radius);
  painter.setOpacity(shownOpacity_);
  // Resolved while painting, so a change of appearance needs a repaint and no stored colour.
  painter.fillPath(shape, barColor(style_.control, target_));
}

bool BarItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::HoverEnter:
        setHovered(true);
        break;
      case QEvent::Leave:
      case QEvent::HoverLeave:
        setHovered(false);
        break;
      case QEvent::Paint:
        // Behind whatever the target paints itself.
        paintBackground();
        break;
      default:
        break;
    }
  }
  // The base class returns false, so the target still gets each event, its own paint event
  // included.
  return QObject::eventFilter(watched, event);
}

}  // namespace nv
