// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/chrome/ThemedDivider.h"
#include "App/find/QuickOpenRow.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Measures in points.
constexpr int quickOpenSearchInset = 12;
constexpr int quickOpenSearchSpacing = 8;
constexpr int quickOpenGlassPoints = 16;
constexpr qreal quickOpenFieldPoints = 17;
constexpr qreal quickOpenMessagePoints = 13;
constexpr int quickOpenMessageInset = 14;
constexpr int quickOpenListInset = 6;

// Only spaces and tabs, or nothing.
bool isBlankQuickOpenQuery(const QString& query) {
  return std::all_of(query.begin(), query.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The search row: the magnifying glass painted at its leading edge, out of
// the accessibility tree, then the field.
class QuickOpenSearchRow final : public QWidget {
 public:
  explicit QuickOpenSearchRow(QWidget* parent) : QWidget(parent) {}
  QColor glass;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPixmap symbol = symbolPixmap(u"magnifyingglass", glass, quickOpenGlassPoints, devicePixelRatioF());
    // The glass is placed by hand at the leading edge: x is 12 from left to right, and in a row
    // 540 wide 540 - 12 - 16 = 512 from right to left.
    const qreal x = layoutDirection() == Qt::LeftToRight ? quickOpenSearchInset
                                                         : width() - quickOpenSearchInset - quickOpenGlassPoints;
    painter.drawPixmap(QPointF(x, (height() - quickOpenGlassPoints) / 2.0), symbol);
  }
};

// The keys the panel takes from the field. The switch in eventFilter handles the same five, so the
// two must change together.
bool isQuickOpenPanelKey(int key) {
  return key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Return || key == Qt::Key_Enter ||
         key == Qt::Key_Escape;
}

}  // namespace

// Builds all the widgets before connecting any signal, because the handlers use them without null
// checks. The first applyStyle and fillRows are called directly, since the model may already hold
// matches that no signal will announce.
QuickOpenPanel::QuickOpenPanel(QuickOpenModel& model, CurrentTheme* theme, QWidget* parent)
    : FloatingChrome(ChromeSize::panel, shadow, theme, parent), model_(model) {
  Q_ASSERT(platform::isMainThread());
  setObjectName(QStringLiteral("quickOpenPanel"));
  setFixedWidth(panelWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  searchRow_ = new QuickOpenSearchRow(this);
  searchRow_->setFixedHeight(searchRowHeight);
  auto* search = new QHBoxLayout(searchRow_);
  // The glass is painted and takes no room in the layout, so the left margin makes it: 12 + 16 + 8
  // = 36.
  search->setContentsMargins(quickOpenSearchInset + quickOpenGlassPoints + quickOpenSearchSpacing, 0,
                             quickOpenSearchInset, 0);
  field_ = new QLineEdit(searchRow_);
  field_->setObjectName(QStringLiteral("quickOpenField"));
  field_->setFrame(false);
  field_->setPlaceholderText(QCoreApplication::translate("QuickOpen", "Document name"));
  field_->setAccessibleName(QCoreApplication::translate("QuickOpen", "Open Quickly"));
  QFont fieldFont = field_->font();
  fieldFont.setPointSizeF(quickOpenFieldPoints);
  field_->setFont(fieldFont);
  field_->setText(model_.query());
  // The keyboard focus stays in the field; the filter is how the panel gets the keys that drive
  // the list.
  field_->installEventFilter(this);
  search->addWidget(field_);
  column->addWidget(searchRow_);

  divider_ = new ThemedDivider(false, this->theme(), this);
  column->addWidget(divider_);

  list_ = new QScrollArea(this);
  list_->setObjectName(QStringLiteral("quickOpenList"));
  list_->setFrameShape(QFrame::NoFrame);
  // Without focus of its own, the list leaves the keyboard with the field when it is clicked.
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setWidgetResizable(true);
  list_->viewport()->setAutoFillBackground(false);
  rowsHost_ = new QWidget(list_);
  rowsHost_->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(rowsHost_);
  rows->setContentsMargins(quickOpenListInset, quickOpenListInset, quickOpenListInset, quickOpenListInset);
  rows->setSpacing(0);
  // The stretch stays last, since rows are inserted before it, and takes up spare height so that
  // the rows keep to the top.
  rows->addStretch(1);
  list_->setWidget(rowsHost_);
  column->addWidget(list_);

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("quickOpenMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setContentsMargins(0, quickOpenMessageInset, 0, quickOpenMessageInset);
  QFont messageFont = message_->font();
  messageFont.setPointSizeF(quickOpenMessagePoints);
  message_->setFont(messageFont);
  column->addWidget(message_);

  // textEdited comes only from the user's edits, so the setText calls in this class do not write
  // back to the model.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text); });
  connect(&model_, &platform::ObservableObject::didChange, this, &QuickOpenPanel::modelChanged);
  connect(this->theme(), &CurrentTheme::changed, this, &QuickOpenPanel::applyStyle);
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &QuickOpenPanel::applyStyle);
  applyStyle();
  fillRows();
}

void QuickOpenPanel::modelChanged(const QString& property) {
  if (property == QLatin1String("matches")) {
    fillRows();
  } else if (property == QLatin1String("selection")) {
    selectionChanged();
  } else if (property == QLatin1String("query")) {
    // Skipped when the texts agree, as they do after typing: setText would move the cursor to the
    // end and clear the undo history.
    if (field_->text() != model_.query()) field_->setText(model_.query());
    chooseBody();
  } else if (property == QLatin1String("isLoading")) {
    chooseBody();
  }
}

// Fits the row widgets to the matches by position, so that row i shows match i. Going from 20 rows
// to 5 matches hides 15 and rewrites 5; going back to 20 rewrites those 5 and has makeRows add the
// rest.
void QuickOpenPanel::fillRows() {
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  // Rows left over go once the event that changed the matches is over (a
  // row's own click may be what changed them).
  while (rows_.size() > matches.size()) {
    QuickOpenRow* row = rows_.takeLast();
    row->hide();
    row->deleteLater();
  }
  // The rows there are take the new documents in place: a letter typed
  // makes no widgets.
  for (qsizetype i = 0; i < rows_.size(); ++i) {
    rows_[i]->setMatch(matches[i]);
    rows_[i]->setSelected(i == model_.selection());
  }
  // Called even when no row is missing, because it also sets the list's height.
  makeRows(rowsAtOnce);
  chooseBody();
}

// Adds rows from the first match that has none. The matches and the selection are read again on
// each call, so a batch that runs a turn later works on the model as it is then.
void QuickOpenPanel::makeRows(qsizetype most) {
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  auto* column = static_cast<QVBoxLayout*>(rowsHost_->layout());
  const WindowStyle style = this->style();
  const qsizetype selection = model_.selection();
  bool madeSelected = false;
  for (qsizetype made = 0; made < most && rows_.size() < matches.size(); ++made) {
    const qsizetype i = rows_.size();
    // A click opens what the row shows then.
    auto* row = new QuickOpenRow(
        matches[i],
        [this, i] {
          // The row looks its document up by index when clicked, because fillRows may have given
          // it another one since it was made. The check covers an index the matches no longer
          // reach.
          if (i >= model_.matches().size()) return;
          // Held as a copy, so that open is not handed a reference into the model's own list.
          const QuickOpenRanking::Match shown = model_.matches()[i];
          model_.open(shown);
        },
        rowsHost_);
    row->setStyle(style);
    row->setSelected(i == selection);
    madeSelected = madeSelected || i == selection;
    column->insertWidget(int(i), row);
    // Shown now, not on a later turn, so that scrolling to it finds it placed.
    row->show();
    rows_.append(row);
  }
  // The list is as high as its rows up to the limit, and adding stops once that is reached. With
  // rows 40 high, three give 12 + 120 = 132, and eight give 332, which is cut to 330.
  int height = 2 * quickOpenListInset;
  for (QuickOpenRow* row : std::as_const(rows_)) {
    if (height >= listHeightLimit) break;
    height += row->sizeHint().height();
  }
  list_->setFixedHeight(std::min(height, listHeightLimit));
  // A selected row made only now could not be scrolled to when it was selected. The layout is
  // activated first, so that the row has its final place.
  if (madeSelected && selection > 0) {
    rowsHost_->layout()->activate();
    list_->ensureWidgetVisible(rows_[selection], 0, 0);
  }
  // The rows below the list's first screen come on the next turns.
  if (rows_.size() < matches.size() && !moreRowsPending_) {
    // The flag keeps one timer waiting at a time, however often the matches change meanwhile. For
    // 40 matches the batches are 14, 16 and 10. With the panel as its context, the timer does
    // nothing once the panel is destroyed.
    moreRowsPending_ = true;
    QTimer::singleShot(0, this, [this] {
      moreRowsPending_ = false;
      makeRows(rowsPerTurn);
    });
  }
}

// Rows win over the message, so matches found while still loading show at once. With no rows, a
// blank query and nothing loading, both are hidden with the divider, and the panel shrinks to its
// search row.
void QuickOpenPanel::chooseBody() {
  const bool hasRows = !model_.matches().isEmpty();
  const bool hasMessage = !hasRows && (model_.isLoading() || !isBlankQuickOpenQuery(model_.query()));
  message_->setText(model_.isLoading() ? QCoreApplication::translate("QuickOpen", "Searching…")
                                       : QCoreApplication::translate("QuickOpen", "No Matching Documents"));
  list_->setVisible(hasRows);
  message_->setVisible(hasMessage);
  divider_->setVisible(hasRows || hasMessage);
  // Comes after the visibility changes, since hidden widgets no longer count towards the size.
  adjustSize();
}

void QuickOpenPanel::selectionChanged() {
  const qsizetype selection = model_.selection();
  for (qsizetype i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(i == selection);
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  // With no valid selection the highlights are still cleared above, but nothing is scrolled or
  // announced.
  if (selection < 0 || selection >= matches.size()) return;
  // The selected row may not be made yet. makeRows then scrolls to it when it comes, while the
  // announcement below does not wait.
  if (selection < rows_.size()) {
    rowsHost_->layout()->activate();
    list_->ensureWidgetVisible(rows_[selection], 0, 0);
  }
  announceDocument(matches[selection].file);
}

void QuickOpenPanel::applyStyle() {
  const WindowStyle style = this->style();
  const QColor text = barColor(style.text, this);
  const QColor secondary = barColor(style.secondaryText, this);
  // A plain member that repaints nothing by itself, hence the update that follows.
  static_cast<QuickOpenSearchRow*>(searchRow_)->glass = secondary;
  searchRow_->update();
  QPalette fieldColours = field_->palette();
  // Lets the panel's own background show through the field.
  fieldColours.setColor(QPalette::Base, Qt::transparent);
  fieldColours.setColor(QPalette::Text, text);
  fieldColours.setColor(QPalette::PlaceholderText, secondary);
  field_->setPalette(fieldColours);
  QPalette messageColours = message_->palette();
  messageColours.setColor(QPalette::WindowText, secondary);
  message_->setPalette(messageColours);
  // Reaches only the rows that exist; makeRows styles later ones as it makes them.
  for (QuickOpenRow* row : std::as_const(rows_)) row->setStyle(style);
}

bool QuickOpenPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return FloatingChrome::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // The field's keys win over any shortcut of the window.
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is ignored because the keypad's Enter carries it. Accepting the override
    // makes Qt deliver the key as an ordinary press, which the switch below then handles.
    if (isQuickOpenPanelKey(key->key()) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      key->accept();
      return true;
    }
    return false;
  }
  // Returning false passes the event on to the field, so typing and other editing work as usual.
  if (event->type() != QEvent::KeyPress) return false;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
      model_.move(1);
      return true;
    case Qt::Key_Up:
      model_.move(-1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      model_.open();
      return true;
    case Qt::Key_Escape:
      model_.close();
      return true;
    default:
      return false;
  }
}

}  // namespace nv
