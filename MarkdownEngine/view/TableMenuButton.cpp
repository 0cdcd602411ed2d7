// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/TableMenuButton.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <mutex>

#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/NativeTextViewCoordinating.h"
#include "Platform/view/HostedView.h"
#include "Platform/view/ReduceMotion.h"

namespace nv {

namespace {

// Draws three stacked dots as a button that opens a table's menu, and keeps their look in step
// with the pointer. Pointer events, menu opening and closing, and hiding all end in one hover
// setter that fixes opacity and scale, by animation or at once. While a menu is open the hovered
// look is held; after it closes, the pointer's real position decides. Mouse presses and
// accessibility actions share one path to the menu.
constexpr qreal tableMenuDotDiameter = 3;
constexpr qreal tableMenuDotSpacing = 5;
constexpr qreal tableMenuActiveInset = 2;
constexpr int tableMenuOffset = 4;

// Read by assistive technology as a menu button whose press opens the table menu.
class TableMenuButtonAccessible : public QAccessibleWidget {
 public:
  explicit TableMenuButtonAccessible(TableMenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}
  QStringList actionNames() const override { return QStringList{showMenuAction(), pressAction()}; }
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) static_cast<TableMenuButton*>(widget())->showMenu();
  }
};

QAccessibleInterface* tableMenuButtonAccessibleFactory(const QString& /*className*/, QObject* object) {
  if (auto* button = qobject_cast<TableMenuButton*>(object)) return new TableMenuButtonAccessible(button);
  // Null lets Qt go on to its other factories for other objects.
  return nullptr;
}

// Ease out: the cubic Bézier through (0, 0) and (0.58, 1).
QEasingCurve tableMenuEaseOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

TableMenuButton::TableMenuButton(NativeTextView* textView) : textView(textView) {
  // Accessibility factories are process-wide, so one registration serves every button.
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(tableMenuButtonAccessibleFactory); });
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  // Without tracking, Qt sends moves only while a mouse button is pressed.
  setMouseTracking(true);
  setAccessibleName(QCoreApplication::translate("TableMenuButton", "Table Options"));
}

TableMenuButton::~TableMenuButton() = default;

bool TableMenuButton::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

bool TableMenuButton::isButtonHidden() const {
  if (hostedView) return hostedView->isHidden();
  return !isVisible();
}

void TableMenuButton::setButtonHidden(bool hidden) {
  const bool wasHidden = isButtonHidden();
  if (platform::HostedView* hosted = hostedView)
    hosted->setHidden(hidden);
  else
    setVisible(!hidden);
  // Hiding resets the look at once, so the button reappears at rest and not in the hovered look.
  if (hidden && !wasHidden) setHovered(false, false);
}

QRectF TableMenuButton::activeArea() const {
  return QRectF(rect()).adjusted(tableMenuActiveInset, tableMenuActiveInset, -tableMenuActiveInset,
                                 -tableMenuActiveInset);
}

void TableMenuButton::setHovered(bool hovered, bool animated) {
  // Repeated pointer moves in the same state must not restart the animation; a call without
  // animation goes on and settles the look.
  if (animated && hovered == isHovered_) return;
  isHovered_ = hovered;
  // Taken from the current scale, which may be halfway through an animation, so a reversal starts
  // without a jump.
  const qreal from = scale_;
  const qreal to = hovered ? hoveredScale : 1.0;
  opacity_ = hovered ? hoveredOpacity : normalOpacity;
  if (animation_) {
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
  }
  // The final scale stands unless an animation starts, which puts the old one back and moves it
  // from there. Opacity changes at once either way.
  scale_ = to;
  if (animated && !platform::motion::shouldReduceMotion() && from != to) {
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->setDuration(hovered ? hoverInDuration : hoverOutDuration);
    animation_->setEasingCurve(tableMenuEaseOut());
    scale_ = from;
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      scale_ = value.toReal();
      update();
    });
    animation_->start();
  }
  update();
}

bool TableMenuButton::showMenu() {
  NativeTextView* view = textView;
  if (isButtonHidden() || !cell || !view) return false;
  auto* coordinator = dynamic_cast<NativeTextViewCoordinating*>(view->delegate());
  if (!coordinator) return false;
  QMenu* menu = coordinator->tableMenuForCell(*cell);
  if (!menu) return false;
  // Closing the old menu runs its aboutToHide handler, which clears openMenu, so this must come
  // before the new menu is stored.
  if (openMenu) openMenu->close();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  openMenu = menu;
  setHovered(true, true);
  QPointer<TableMenuButton> weak(this);
  // This signal comes while the menu is still showing, so the pointer is looked at later, through
  // the event queue. The button may be destroyed by then, hence the weak pointer.
  connect(menu, &QMenu::aboutToHide, this, [weak] {
    if (!weak) return;
    weak->openMenu = nullptr;
    // Once the menu is gone the pointer decides the look.
    QMetaObject::invokeMethod(
        weak,
        [weak] {
          if (!weak) return;
          const bool onButton = weak->isPointerOnButton();
          weak->setHovered(onButton, true);
          // Off the button, the pointer may have left the table or the view meanwhile.
          NativeTextView* view = weak->textView;
          // The text view gets the pointer in its window's coordinates, or no point when it is not
          // in the key window.
          if (!onButton && view && view->window())
            view->updateTableMenuButton(view->isInKeyWindow()
                                            ? std::optional<QPointF>(view->window()->mapFromGlobal(QCursor::pos()))
                                            : std::nullopt);
        },
        Qt::QueuedConnection);
  });
  // popup returns at once, so true means that the menu was opened, not that something was chosen
  // from it.
  menu->popup(mapToGlobal(QPoint(width() + tableMenuOffset, 0)));
  return true;
}

bool TableMenuButton::isPointerOnButton() const {
  if (!window() || isButtonHidden() || !isVisible()) return false;
  // Asks the cursor itself, as no pointer event is at hand after a menu closes and a leave event
  // carries no position.
  return activeArea().contains(mapFromGlobal(QCursor::pos()));
}

void TableMenuButton::trackPointer(QPointF local) {
  if (!window() || !window()->isActiveWindow()) return;
  const bool inside = activeArea().contains(local);
  if (inside)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  // The open menu keeps the hovered look until it closes.
  if (!openMenu) setHovered(inside, true);
}

void TableMenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    // An ignored press goes on to the parent widget.
    event->ignore();
    return;
  }
  showMenu();
}

void TableMenuButton::mouseMoveEvent(QMouseEvent* event) { trackPointer(event->position()); }

void TableMenuButton::enterEvent(QEnterEvent* event) { trackPointer(event->position()); }

void TableMenuButton::leaveEvent(QEvent*) {
  // A closing menu hands the pointer back with a leave and then an enter,
  // in either order: a leave while the pointer is still on the button keeps
  // its look.
  if (isPointerOnButton()) return;
  unsetCursor();
  if (!openMenu) setHovered(false, true);
}

void TableMenuButton::paintEvent(QPaintEvent*) {
  NativeTextView* view = textView;
  if (!view) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setOpacity(opacity_);
  painter.setBrush(view->insertionPointColor().resolved(view->effectiveAppearance()));
  const QPointF centre = QRectF(rect()).center();
  // Moving the origin to the centre first makes the scaling spread the dots around it.
  painter.translate(centre);
  painter.scale(scale_, scale_);
  // Centres at -5, 0 and 5 with radius 1.5 make a stack 13 high with gaps of 2, before scaling.
  const qreal radius = tableMenuDotDiameter / 2;
  for (const qreal dy : {-tableMenuDotSpacing, 0.0, tableMenuDotSpacing})
    painter.drawEllipse(QPointF(0, dy), radius, radius);
}

}  // namespace nv
