// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FindBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/BarItem.h"
#include "App/chrome/FieldBackground.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/find/FindModel.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Measures in points.
constexpr int findBarWidth = 420;
constexpr int findBarPadding = 8;
constexpr int findBarSpacing = 6;
constexpr qreal findBarFontPoints = 13;
constexpr qreal findBarSmallPoints = 11;
constexpr double findBarShadow = 0.06;
constexpr int findBoxHeight = 24;
constexpr int findBoxPadding = 7;
constexpr int findBoxSpacing = 4;
constexpr int findGlassPoints = 13;
constexpr int findToggleWidth = 16;
constexpr int findToggleHeight = 22;
constexpr int findTogglePoints = 10;
constexpr int findStepSize = 22;
constexpr int findStepPoints = 12;

// Return on the main keys and Enter on the keypad count alike.
bool isReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// The query box: the field background with the magnifying glass painted at
// its leading edge, out of the accessibility tree.
class FindQueryBox : public FieldBackground {
 public:
  using FieldBackground::FieldBackground;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The background is painted first, so the glass lies on top of it.
    FieldBackground::paintEvent(event);
    QPainter painter(this);
    const QPixmap glass =
        symbolPixmap(u"magnifyingglass", barColor(style().secondaryText, this), findGlassPoints, devicePixelRatioF());
    // Centred vertically: in a box 24 high, the 13-point glass starts at (24 - 13) / 2 = 5.5.
    painter.drawPixmap(QPointF(findBoxPadding, (height() - findGlassPoints) / 2.0), glass);
  }
};

QLineEdit* findField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  // The surrounding box paints the background, so the field's own frame is turned off.
  field->setFrame(false);
  field->setPlaceholderText(name);
  field->setAccessibleName(name);
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  return field;
}

QPushButton* findSmallButton(const QString& title, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  QFont small = button->font();
  small.setPointSizeF(findBarSmallPoints);
  button->setFont(small);
  // A click on the button leaves the keyboard focus in the field being typed in.
  button->setFocusPolicy(Qt::NoFocus);
  // Keeps Return from pressing this button when the bar sits in a dialog.
  button->setAutoDefault(false);
  return button;
}

QToolButton* findSymbolButton(const QString& help, QSize size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setFixedSize(size);
  button->setToolTip(help);
  button->setAccessibleName(help);
  // As with the text buttons, stepping through matches by mouse does not take the focus from the
  // query.
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  return button;
}

}  // namespace

FindBar::FindBar(FindModel& model, QWidget* parent, CurrentTheme* theme)
    : FloatingChrome(ChromeSize::bar, findBarShadow, theme, parent), model_(model) {
  setObjectName(QStringLiteral("findBar"));
  QFont barFont = font();
  barFont.setPointSizeF(findBarFontPoints);
  setFont(barFont);
  setFixedWidth(findBarWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(findBarPadding, findBarPadding, findBarPadding, findBarPadding);
  column->setSpacing(findBarSpacing);

  auto* findRow = new QHBoxLayout;
  findRow->setSpacing(findBarSpacing);
  // Made without a help text; the first refresh sees the difference and fills it in.
  toggle_ = findSymbolButton(QString(), QSize(findToggleWidth, findToggleHeight), this);
  toggle_->setIconSize(QSize(findTogglePoints, findTogglePoints));
  queryBox_ = new FindQueryBox(this->theme(), this);
  queryBox_->setFixedHeight(findBoxHeight);
  auto* queryRow = new QHBoxLayout(queryBox_);
  // The left inset keeps the text clear of the painted glass: 7 + 13 + 4 = 24 points.
  queryRow->setContentsMargins(findBoxPadding + findGlassPoints + findBoxSpacing, 0, findBoxPadding, 0);
  queryRow->setSpacing(findBoxSpacing);
  query_ = findField(QCoreApplication::translate("FindBar", "Find"), queryBox_);
  query_->setObjectName(QStringLiteral("findQuery"));
  counter_ = new QLabel(queryBox_);
  QFont counterFont = counter_->font();
  counterFont.setPointSizeF(findBarSmallPoints);
  counter_->setFont(counterFont);
  // The query takes the spare width, so it shrinks as the counter's text grows.
  queryRow->addWidget(query_, 1);
  queryRow->addWidget(counter_);
  previous_ = findSymbolButton(QCoreApplication::translate("FindBar", "Find Previous"),
                               QSize(findStepSize, findStepSize), this);
  previous_->setIconSize(QSize(findStepPoints, findStepPoints));
  next_ =
      findSymbolButton(QCoreApplication::translate("FindBar", "Find Next"), QSize(findStepSize, findStepSize), this);
  next_->setIconSize(QSize(findStepPoints, findStepPoints));
  for (QToolButton* step : {previous_, next_}) {
    auto* item = new BarItem(step, false, this->theme());
    const QString symbol = step == previous_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
    // Captures the button and its symbol by value, because the connection outlives this loop.
    const auto tint = [step, symbol](const QColor& colour) {
      step->setIcon(symbolIcon(symbol, colour, findStepPoints));
    };
    connect(item, &BarItem::foregroundChanged, step, tint);
    // The signal reports later changes only, so the first icon is set by hand.
    tint(item->foregroundColor());
  }
  done_ = findSmallButton(QCoreApplication::translate("FindBar", "Done"), this);
  findRow->addWidget(toggle_);
  findRow->addWidget(queryBox_, 1);
  findRow->addWidget(previous_);
  findRow->addWidget(next_);
  findRow->addWidget(done_);
  column->addLayout(findRow);

  replaceRow_ = new QWidget(this);
  auto* replaceRow = new QHBoxLayout(replaceRow_);
  replaceRow->setContentsMargins(0, 0, 0, 0);
  replaceRow->setSpacing(findBarSpacing);
  // Leaves the width of the toggle free at the start of the row, where the find row has the toggle
  // itself.
  replaceRow->addSpacing(findToggleWidth);
  replacementBox_ = new FieldBackground(this->theme(), replaceRow_);
  replacementBox_->setFixedHeight(findBoxHeight);
  auto* replacementRow = new QHBoxLayout(replacementBox_);
  replacementRow->setContentsMargins(findBoxPadding, 0, findBoxPadding, 0);
  replacement_ = findField(QCoreApplication::translate("FindBar", "Replace"), replacementBox_);
  replacement_->setObjectName(QStringLiteral("findReplacement"));
  replacementRow->addWidget(replacement_);
  replace_ = findSmallButton(QCoreApplication::translate("FindBar", "Replace"), replaceRow_);
  replaceAll_ = findSmallButton(QCoreApplication::translate("FindBar", "Replace All"), replaceRow_);
  replaceRow->addWidget(replacementBox_, 1);
  replaceRow->addWidget(replace_);
  replaceRow->addWidget(replaceAll_);
  column->addWidget(replaceRow_);

  // textEdited fires for the user's typing but not for setText, so the texts that refresh writes
  // into the fields do not come back to the model as edits.
  connect(query_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text); });
  connect(replacement_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setReplacement(text); });
  connect(toggle_, &QToolButton::clicked, this, [this] { model_.setShowsReplace(!model_.showsReplace()); });
  connect(previous_, &QToolButton::clicked, this, [this] { model_.findPrevious(); });
  connect(next_, &QToolButton::clicked, this, [this] { model_.findNext(); });
  connect(replace_, &QPushButton::clicked, this, [this] { model_.replace(); });
  connect(replaceAll_, &QPushButton::clicked, this, [this] { model_.replaceAll(); });
  // The buttons only call the model; what they change on the bar comes back through didChange and
  // refresh.
  connect(done_, &QPushButton::clicked, this, [this] { model_.endFind(true, true); });
  // Return and Escape typed in a field reach the field first, so the bar watches both fields to
  // handle them in eventFilter.
  query_->installEventFilter(this);
  replacement_->installEventFilter(this);
  connect(&model_, &platform::ObservableObject::didChange, this, [this] { refresh(); });
  // Colours depend on the theme and on the system's light or dark appearance, so either change
  // restyles the bar.
  connect(this->theme(), &CurrentTheme::changed, this, &FindBar::applyStyle);
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &FindBar::applyStyle);
  // Requests made before the bar existed count as seen, so the first refresh does not act on them.
  focusRequest_ = model_.focusRequest();
  applyStyle();
  refresh();
}

// The order of the tests matters: while a search is due, the model's count is not shown, so
// "Searching…" comes before any number. The index counts from 0, so index 0 with 5 matches reads
// "1 of 5".
QString FindBar::counterText() const {
  if (model_.query().isEmpty()) return {};
  if (model_.needsSearch()) return QCoreApplication::translate("FindBar", "Searching…");
  if (model_.count() != 0)
    return QCoreApplication::translate("FindBar", "%1 of %2").arg(model_.index() + 1).arg(model_.count());
  return QCoreApplication::translate("FindBar", "No Results");
}

// Brings the whole bar in line with the model and can run at any time, as it works from current
// values rather than from what changed.
void FindBar::refresh() {
  // setText moves the cursor to the end, so it is called only when the texts differ; otherwise
  // typing in the middle of the query would throw the cursor out of place.
  if (query_->text() != model_.query()) query_->setText(model_.query());
  if (replacement_->text() != model_.replacement()) replacement_->setText(model_.replacement());
  const bool showsReplace = model_.showsReplace();
  replaceRow_->setVisible(showsReplace);
  const QString help = showsReplace ? QCoreApplication::translate("FindBar", "Hide Replace")
                                    : QCoreApplication::translate("FindBar", "Show Replace");
  // The help text doubles as the record of the last state shown: it differs just when the replace
  // row was switched, which is also when the arrow icon must change.
  if (toggle_->toolTip() != help) {
    toggle_->setToolTip(help);
    toggle_->setAccessibleName(help);
    applyStyle();
  }
  const QString counted = counterText();
  counter_->setText(counted);
  counter_->setVisible(!counted.isEmpty());
  // Stepping and replacing both need a match, so the four buttons are enabled and disabled
  // together.
  const bool hasMatches = model_.count() > 0;
  for (QWidget* control : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_),
                           static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceAll_)})
    control->setEnabled(hasMatches);
  // The model asks for the focus by changing this value. It is noted even while the bar is hidden,
  // since showEvent takes the focus anyway.
  if (model_.focusRequest() != focusRequest_) {
    focusRequest_ = model_.focusRequest();
    if (isVisible()) focusQuery();
  }
}

// Resolves the theme's colours for this widget and puts them into the palettes. It also picks the
// toggle's arrow, which depends on the model, so refresh calls it when the replace row is
// switched.
void FindBar::applyStyle() {
  const WindowStyle& colours = style();
  const QColor text = barColor(colours.text, this);
  const QColor secondary = barColor(colours.secondaryText, this);
  for (QLineEdit* field : {query_, replacement_}) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    // A transparent base lets the painted box behind the field show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
  }
  QPalette counterPalette = counter_->palette();
  counterPalette.setColor(QPalette::WindowText, secondary);
  counter_->setPalette(counterPalette);
  toggle_->setIcon(symbolIcon(model_.showsReplace() ? u"chevron.down" : u"chevron.right", text, findTogglePoints));
}

void FindBar::focusQuery() {
  query_->setFocus(Qt::OtherFocusReason);
  // With the old query selected, the next typed character replaces it.
  query_->selectAll();
}

void FindBar::showEvent(QShowEvent* event) {
  FloatingChrome::showEvent(event);
  // Marks the pending request as handled, so the next refresh does not select the query again
  // while the user is typing.
  focusRequest_ = model_.focusRequest();
  focusQuery();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  // Catches Escape when the focus is on the bar outside its two fields; in the fields eventFilter
  // handles it first.
  if (event->key() == Qt::Key_Escape) {
    model_.endFind(true, true);
    return;
  }
  FloatingChrome::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return FloatingChrome::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool handled = key->key() == Qt::Key_Escape || isReturn(key);
  // Qt sends this event before it tries shortcuts. Accepting it makes the key arrive as an
  // ordinary KeyPress, which the code below then handles.
  if (type == QEvent::ShortcutOverride) {
    // The bar's own keys win over the window's shortcuts.
    if (handled) event->accept();
    // Nothing is done yet at this stage, so the field still gets the event.
    return false;
  }
  if (key->key() == Qt::Key_Escape) {
    model_.endFind(true, true);
    return true;
  }
  if (isReturn(key) && watched == query_) {
    // Shift+Return steps backwards, Return alone forwards.
    if (key->modifiers() & Qt::ShiftModifier) {
      model_.findPrevious();
    } else {
      model_.findNext();
    }
    // Returning true stops the event here, so the line edit does not handle the same Return again.
    return true;
  }
  // Shift is not looked at here: Return with or without it replaces.
  if (isReturn(key) && watched == replacement_) {
    model_.replace();
    return true;
  }
  return FloatingChrome::eventFilter(watched, event);
}

}  // namespace nv
