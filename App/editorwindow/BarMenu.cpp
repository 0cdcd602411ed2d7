// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/BarMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>

#include "App/chrome/BarItem.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/editorwindow/MenuTarget.h"

namespace nv {

namespace {

// Measures in points.
constexpr int barMenuHeight = 26;
// With a primary action the halves are at least 4 + 20 = 24 and 8 + 4 = 12 points wide, 36
// together; a lone button is at least 6 + 18 + 6 = 30.
constexpr int barMenuPrimaryWidth = 20;
constexpr int barMenuPrimaryLeading = 4;
constexpr int barMenuChevronMinimum = 8;
constexpr int barMenuChevronTrailing = 4;
constexpr int barMenuChevronPoints = 8;
constexpr int barMenuButtonMinimum = 18;
constexpr int barMenuButtonPadding = 6;
constexpr int barMenuGap = 6;

// Qt::Key values for Latin letters equal their upper-case code points, so "b" is raised to "B"
// (0x42), which is Qt::Key_B. An empty key gives an empty sequence, meaning no shortcut, and
// characters after the first are ignored.
QKeySequence barMenuShortcut(const BarMenuEntry::LocalizedItem& item) {
  if (item.key.isEmpty()) return {};
  const QChar key = item.key.at(0).toUpper();
  return QKeySequence(QKeyCombination(item.modifiers, Qt::Key(key.unicode())));
}

}  // namespace

BarMenuButton::BarMenuButton(QWidget* face, int minimumFaceWidth, int leading, int trailing, QWidget* parent)
    : QAbstractButton(parent) {
  // Clicking the button leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(leading, 0, trailing, 0);
  row->setSpacing(0);
  face->setParent(this);
  // Without this the face, lying on top, would receive the clicks meant for the button.
  face->setAttribute(Qt::WA_TransparentForMouseEvents);
  face->setMinimumWidth(minimumFaceWidth);
  row->addWidget(face, 0, Qt::AlignCenter);
  setFixedHeight(barMenuHeight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// QAbstractButton leaves this pure virtual, so an override must exist; the face is a child widget
// and paints itself.
void BarMenuButton::paintEvent(QPaintEvent*) {}

BarMenu::BarMenu(Options options, Entries entries, QWidget* label, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), entries_(std::move(entries)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (options_.primaryAction) {
    label->setFixedSize(barMenuPrimaryWidth, barMenuHeight);
    primary_ = new BarMenuButton(label, barMenuPrimaryWidth, barMenuPrimaryLeading, 0, this);
    // A missing primaryHelp falls back to the menu's help, so both halves then carry the same
    // tooltip and accessible name.
    const QString primaryHelp = options_.primaryHelp.value_or(options_.help);
    primary_->setToolTip(primaryHelp);
    primary_->setAccessibleName(primaryHelp);
    connect(primary_, &QAbstractButton::clicked, this, [this] { options_.primaryAction(); });
    row->addWidget(primary_, 0, Qt::AlignVCenter);
    chevron_ = new QLabel;
    chevron_->setAlignment(Qt::AlignCenter);
    menu_ = new BarMenuButton(chevron_, barMenuChevronMinimum, 0, barMenuChevronTrailing, this);
  } else {
    menu_ = new BarMenuButton(label, barMenuButtonMinimum, barMenuButtonPadding, barMenuButtonPadding, this);
  }
  menu_->setToolTip(options_.help);
  menu_->setAccessibleName(options_.help);
  new MenuAnchor(anchor_, menu_);
  connect(menu_, &QAbstractButton::clicked, this, &BarMenu::showMenu);
  row->addWidget(menu_, 0, Qt::AlignVCenter);
  setFixedHeight(barMenuHeight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  item_ = new BarItem(this, options_.isOn, theme);
  if (chevron_) {
    const auto tint = [this](const QColor& colour) {
      chevron_->setPixmap(symbolPixmap(u"chevron.down", colour, barMenuChevronPoints, devicePixelRatioF()));
    };
    connect(item_, &BarItem::foregroundChanged, this, tint);
    // Draws the first chevron directly; the connection above only redraws it when the colour
    // changes.
    tint(item_->foregroundColor());
  }
}

void BarMenu::setOn(bool isOn) { item_->setOn(isOn); }

void BarMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeAnchor();
}

// Stretches the anchor over the whole menu button and puts it beneath its siblings. Runs on resize
// and again just before the menu opens, because the menu's position is read from the anchor.
void BarMenu::placeAnchor() {
  if (QWidget* anchor = anchor_.view()) {
    anchor->setGeometry(menu_->rect());
    anchor->lower();
  }
}

void BarMenu::showMenu() {
  QWidget* anchor = anchor_.view();
  if (!anchor) return;
  // No parent: an action may delete this control while the menu runs.
  QMenu menu;
  MenuTarget target;
  for (BarMenuEntry& entry : entries_ ? entries_() : std::vector<BarMenuEntry>()) {
    if (std::holds_alternative<BarMenuEntry::Divider>(entry.value)) {
      menu.addSeparator();
      continue;
    }
    auto& item = std::get<BarMenuEntry::LocalizedItem>(entry.value);
    QAction* action = menu.addAction(item.title);
    // The index this item's callback will have once pushed below. Dividers take no index, so item,
    // divider, item yields 0 and 1; the push must stay in step with this line.
    action->setData(int(target.actions.size()));
    // Only checked items are made checkable, so the others are plain items rather than unticked
    // ones.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setShortcut(barMenuShortcut(item));
    // The key works only while the menu is open.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, &target, [&target, action] { target.run(action); });
    target.actions.push_back(std::move(item.action));
  }
  placeAnchor();
  const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
  // The menu has not been shown yet, so its height comes from the size hint. With the anchor's top
  // at y 700 and a menu 120 high, it opens at 700 - 6 - 120 = 574 and ends 6 above the button.
  // exec() blocks until the menu closes, and no member may be used after it, since the chosen
  // action may have deleted this control.
  menu.exec(QPoint(topLeft.x(), topLeft.y() - barMenuGap - menu.sizeHint().height()));
  // The menu and its target go when this returns.
}

}  // namespace nv
