// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/SettingsMenu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "App/chrome/BarColor.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/settings/SettingsLook.h"

namespace nv {

namespace {

// Shows the title of the selected option on a button and opens a menu to change it. The selection
// lives in a Binding and not in the button: title reads it whenever the label is measured or
// painted, and popUp writes the chosen option's value back through it. popUp runs the menu to its
// end and then refreshes, so the button fits the new title. A separate accessible interface
// reports the same title to screen readers.
constexpr double chevronPixels = 8.5;
constexpr double chevronSpacing = 6;
constexpr double menuFontPixels = 13;
// Where the checked item lies, from the anchor's leading edge and middle.
constexpr int menuItemX = -20;
constexpr int menuItemBelowMiddle = 9;

// The menu button as screen readers see it: a button whose value is the
// selected option's title.
class SettingsMenuAccessible : public QAccessibleWidget {
 public:
  explicit SettingsMenuAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ButtonMenu) {}

  QString text(QAccessible::Text kind) const override {
    const auto* menu = static_cast<const SettingsMenu*>(widget());
    // The title is computed at each call, so the value follows the selection without being stored.
    if (kind == QAccessible::Value) return menu->title();
    QString text = QAccessibleWidget::text(kind);
    // A name set on the widget wins; the title stands in only when there is none.
    if (kind == QAccessible::Name && text.isEmpty()) text = menu->title();
    return text;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& name) override {
    auto* menu = static_cast<SettingsMenu*>(widget());
    // Both actions go through click(), the same path as the mouse, and so reach popUp. A disabled
    // menu passes the request to the base class.
    if ((name == showMenuAction() || name == pressAction()) && menu->isEnabled()) {
      menu->click();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

}  // namespace

// The base gets an empty label because the text shown comes from title(), through the labelSize
// and paintLabel overrides.
SettingsMenu::SettingsMenu(QList<Option> options, Binding<QString> selection, QWidget* parent)
    : SettingsButton({}, parent),
      options_(std::move(options)),
      selection_(std::move(selection)),
      anchorView_(new MenuAnchor(anchor_, this)) {
  // Registered by hand so that screen readers get this interface and not the one Qt would make for
  // an ordinary button.
  QAccessible::registerAccessibleInterface(new SettingsMenuAccessible(this));
  anchorView_->lower();
  connect(this, &QAbstractButton::clicked, this, &SettingsMenu::popUp);
}

QString SettingsMenu::title() const {
  const QString selected = selection_();
  for (const Option& option : options_) {
    if (option.value == selected) return option.title;
  }
  // A selection that matches no option shows an empty label, and popUp then checks no item.
  return {};
}

void SettingsMenu::setOptions(QList<Option> options) {
  // An equal list, in the same order, returns early and spares a layout pass and a repaint.
  if (options.size() == options_.size() &&
      std::equal(options.cbegin(), options.cend(), options_.cbegin(),
                 [](const Option& a, const Option& b) { return a.value == b.value && a.title == b.title; }))
    return;
  options_ = std::move(options);
  refresh();
}

// Builds a fresh menu from the options on each call and blocks in exec until it closes. Closing it
// without a choice leaves the selection as it was.
void SettingsMenu::popUp() {
  QPointer<QWidget> anchor = anchor_.view();
  if (!anchor) return;
  QMenu menu;
  menu.setFont(settingsFont(menuFontPixels));
  const QString selected = selection_();
  QAction* remembered = nullptr;
  for (qsizetype index = 0; index < options_.size(); ++index) {
    QAction* item = menu.addAction(options_.at(index).title);
    // The item carries its index rather than its title, so two options with the same title still
    // choose different values.
    item->setData(int(index));
    item->setCheckable(true);
    if (options_.at(index).value == selected) {
      item->setChecked(true);
      remembered = item;
    }
  }
  // The index carried by the item chooses; the options may not change while the menu runs.
  const QList<Option> options = options_;
  // Copied along with the options because exec runs an event loop, in which setOptions may replace
  // the member list; the indices must keep pointing into the list the menu was built from.
  const Binding<QString> selection = selection_;
  connect(&menu, &QMenu::triggered, &menu, [options, selection](QAction* item) {
    const int index = item->data().toInt();
    if (index >= 0 && index < options.size()) selection.set(options.at(index).value);
  });
  menu.setMinimumWidth(anchor->width());
  // For an anchor 24 high the point is 20 left of its edge and 12 + 9 = 21 below its top.
  const QPoint at = anchor->mapToGlobal(QPoint(menuItemX, anchor->height() / 2 + menuItemBelowMiddle));
  // The keyboard starts on the checked item, as the pointer does.
  if (remembered) QTimer::singleShot(0, &menu, [&menu, remembered] { menu.setActiveAction(remembered); });
  // Sent once the items are in place and before exec blocks, so a listener can still reach the
  // finished menu.
  emit menuAboutToShow(&menu);
  // Given an action, exec places the menu so that this item lies at the point; with none, the
  // menu's top left corner goes there.
  menu.exec(at, remembered);
  refresh();
}

QSizeF SettingsMenu::labelSize() const {
  const QFontMetricsF metrics(font());
  // A title 60 wide gives 60 + 6 + 8.5 = 74.5; sizeHint adds the padding and rounds up to 95.
  return {metrics.horizontalAdvance(title()) + chevronSpacing + chevronPixels, metrics.height()};
}

void SettingsMenu::paintLabel(QPainter& painter, const QRectF& rect) {
  const QString shown = title();
  const QFontMetricsF metrics(font());
  const double textWidth = metrics.horizontalAdvance(shown);
  const double total = textWidth + chevronSpacing + chevronPixels;
  // Title and chevron are centred as one block, using the same sum as labelSize: in a rect 80
  // wide, 74.5 of content starts 2.75 in.
  const double left = rect.left() + (rect.width() - total) / 2;
  painter.setFont(font());
  painter.setPen(barColor(style_.text, this));
  // The extra unit keeps rounding from cutting the last letter.
  painter.drawText(QRectF(left, rect.top(), textWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
  // The pixmap needs a whole size, so 8.5 becomes 9; the device pixel ratio passed below keeps it
  // sharp on dense screens.
  const int pixels = int(std::ceil(chevronPixels));
  const QPixmap chevron =
      symbolPixmap(u"chevron.up.chevron.down", barColor(style_.secondaryText, this), pixels, devicePixelRatioF());
  const QPointF at(left + textWidth + chevronSpacing, rect.center().y() - pixels / 2.0);
  painter.drawPixmap(at, chevron);
}

void SettingsMenu::resizeEvent(QResizeEvent* event) {
  SettingsButton::resizeEvent(event);
  // No layout manages this child, so it has to be fitted to the button by hand at every resize.
  anchorView_->setGeometry(rect());
}

}  // namespace nv
