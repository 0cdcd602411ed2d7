// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/AccessibleChoice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "App/chrome/SelectedRowBackground.h"

namespace nv {

namespace {

// Makes a list row act as a single button, for the mouse and for assistive technology alike. A
// factory hands Qt this interface whenever it asks for one for an AccessibleChoice; the interface
// reads the selection from the row and sends a press to choose(), where a mouse click ends up too.
// Selection and style are set from outside, and both lead to a repaint.
class AccessibleChoiceInterface : public QAccessibleWidget {
 public:
  explicit AccessibleChoiceInterface(AccessibleChoice* row) : QAccessibleWidget(row, QAccessible::Button) {}

  // The static cast holds because the factory below creates this interface for an AccessibleChoice
  // only.
  AccessibleChoice* row() const { return static_cast<AccessibleChoice*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = row()->isSelected();
    return state;
  }
  // The icon and the texts are the row's name, not elements of their own.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) row()->choose();
  }
};

QAccessibleInterface* accessibleChoiceFactory(const QString&, QObject* object) {
  // AccessibleChoice has no Q_OBJECT, so qobject_cast could not pick it out and the C++ type is
  // tested instead. Null tells Qt to look for an interface elsewhere.
  if (auto* row = dynamic_cast<AccessibleChoice*>(object)) return new AccessibleChoiceInterface(row);
  return nullptr;
}

void installAccessibleChoiceFactory() {
  // The static's initialiser runs once, when the first row is built, so later rows add no further
  // factory.
  static const bool installed = [] {
    QAccessible::installFactory(&accessibleChoiceFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace

AccessibleChoice::AccessibleChoice(std::function<void()> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose)) {
  installAccessibleChoiceFactory();
  setFocusPolicy(Qt::NoFocus);
}

void AccessibleChoice::setSelected(bool isSelected) {
  // An unchanged value must not reach the event below, or a screen reader would be told of a
  // change that did not happen.
  if (isSelected == isSelected_) return;
  isSelected_ = isSelected;
  update();
  QAccessible::State changed;
  // In a state change event a set bit means "this state changed", not its new value, so it is true
  // on deselection as well; the value itself comes from state().
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void AccessibleChoice::setStyle(const WindowStyle& style) {
  if (style_ == style) return;
  style_ = style;
  // style_ is stored first, so an override can read the new colours through style().
  applyStyle();
  update();
}

void AccessibleChoice::choose() {
  if (choose_) choose_();
}

void AccessibleChoice::paintEvent(QPaintEvent*) {
  // Until the first setStyle there are no colours to paint with.
  if (!style_) return;
  QPainter painter(this);
  SelectedRowBackground::paint(painter, QRectF(rect()), isSelected_, *style_, *this);
}

void AccessibleChoice::mousePressEvent(QMouseEvent* event) {
  // Accepted for every button, so that a press does not travel on to the parent widget.
  event->accept();
  isPressed_ = event->button() == Qt::LeftButton;
}

void AccessibleChoice::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A press that is dragged off the row and released outside does nothing.
  const bool clicked = isPressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  isPressed_ = false;
  // Comes last, after the pressed flag is cleared, because the action may close the list this row
  // belongs to.
  if (clicked) choose();
}

}  // namespace nv
