// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksPanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/notes/BacklinksModel.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

constexpr qreal backlinksHeaderPoints = 11;
constexpr qreal backlinksNamePoints = 12;
constexpr qreal backlinksHitPoints = 11;
constexpr qreal backlinksMessagePoints = 12;
constexpr int backlinksInset = 12;
constexpr int backlinksBottom = 10;
constexpr int backlinksHeaderVertical = 6;
constexpr int backlinksDocumentSpacing = 8;
constexpr int backlinksHitSpacing = 3;
constexpr int backlinksHitIndent = 20;
constexpr int backlinksSymbolPoints = 13;
constexpr int backlinksHitMaxLines = 2;

QColor backlinksColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

QFont backlinksFont(const QWidget* view, qreal points, QFont::Weight weight = QFont::Normal) {
  QFont font = view->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

void setBacklinksTextColor(QWidget* widget, const QColor& color) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::WindowText, color);
  colours.setColor(QPalette::ButtonText, color);
  widget->setPalette(colours);
}

// One linking line: its preview on at most two lines, the second cut with
// "…" when the text goes on; a pointing hand over it.
class BacklinkHitButton : public QAbstractButton {
 public:
  BacklinkHitButton(const WorkspaceSearch::Hit& hit, QWidget* parent) : QAbstractButton(parent), hit_(hit) {
    setObjectName(QStringLiteral("backlinkHit"));
    setText(hit.preview);
    setAccessibleName(hit.preview);
    setFont(backlinksFont(this, backlinksHitPoints));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  const WorkspaceSearch::Hit& hit() const { return hit_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return lines(width).size() * fontMetrics().lineSpacing(); }
  QSize sizeHint() const override { return {0, heightForWidth(std::max(width(), 100))}; }
  QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    int y = 0;
    for (const QString& line : lines(width())) {
      painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += fontMetrics().lineSpacing();
    }
    if (hasFocus()) {
      QStyleOptionFocusRect option;
      option.initFrom(this);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
  }

  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) wrapped_.clear();
  }

 private:
  // The preview wrapped at `width`, at most two lines, the last one elided
  // when text remains. Kept by width: every layout of a long list asks each
  // row's height again.
  QStringList lines(int width) const {
    if (const auto known = wrapped_.constFind(width); known != wrapped_.constEnd()) return known.value();
    // A resized column passes through many widths.
    if (wrapped_.size() > 16) wrapped_.clear();
    return wrapped_.insert(width, wrap(width)).value();
  }

  QStringList wrap(int width) const {
    const QString& text = hit_.preview;
    QStringList made;
    if (text.isEmpty()) return {QString()};
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(width, 1));
      if (made.size() == backlinksHitMaxLines - 1) {
        made.append(fontMetrics().elidedText(text.mid(line.textStart()), Qt::ElideRight, std::max(width, 1)));
        break;
      }
      made.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return made;
  }

  WorkspaceSearch::Hit hit_;
  mutable QHash<int, QStringList> wrapped_;
};

}  // namespace

BacklinksPanel::BacklinksPanel(BacklinksModel& model, Open open, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      open_(std::move(open)),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      title_(new QLabel(QCoreApplication::translate("BacklinksPanel", "Backlinks"), this)),
      count_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      list_(new QWidget),
      documents_(new QVBoxLayout(list_)),
      message_(new QLabel(this)) {
  setObjectName(QStringLiteral("backlinksPanel"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(backlinksInset, backlinksHeaderVertical, backlinksInset, backlinksHeaderVertical);
  title_->setFont(backlinksFont(this, backlinksHeaderPoints, QFont::DemiBold));
  count_->setFont(backlinksFont(this, backlinksHeaderPoints));
  header->addWidget(title_);
  header->addStretch(1);
  header->addWidget(count_);
  column->addLayout(header);

  // The column's colour shows through.
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  list_->setAutoFillBackground(false);
  documents_->setContentsMargins(backlinksInset, 0, backlinksInset, backlinksBottom);
  documents_->setSpacing(backlinksDocumentSpacing);
  documents_->addStretch(1);
  scroll_->setWidget(list_);
  column->addWidget(scroll_, 1);

  message_->setFont(backlinksFont(this, backlinksMessagePoints));
  message_->setWordWrap(true);
  message_->setContentsMargins(backlinksInset, 0, backlinksInset, backlinksBottom);
  column->addWidget(message_);

  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"results") rebuild();
    showState();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyStyle();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &BacklinksPanel::applyStyle);
  rebuild();
  showState();
}

QString BacklinksPanel::headerText() const { return title_->text(); }
QString BacklinksPanel::countText() const { return count_->isVisibleTo(this) ? count_->text() : QString(); }
QString BacklinksPanel::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

bool BacklinksPanel::isComplete() const { return !isStreaming_ && rows_.size() == model_.results().size(); }

QList<QAbstractButton*> BacklinksPanel::hitButtons() const {
  QList<QAbstractButton*> buttons;
  for (QWidget* row : rows_)
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>(QStringLiteral("backlinkHit")))
      buttons.append(button);
  return buttons;
}

void BacklinksPanel::rebuild() {
  // The same list, updated by a few documents, keeps its other rows: their
  // clicks still name the list they were shown in.
  const bool sameList = shownGeneration_ == model_.generation();
  QHash<QString, qsizetype> kept;
  if (sameList) {
    for (qsizetype i = 0; i < rows_.size(); ++i) kept.insert(rowResults_[i].file.url, i);
  }
  shownGeneration_ = model_.generation();
  QList<QWidget*> rows;
  QList<WorkspaceSearch::FileResult> results;
  QSet<QWidget*> reused;
  QList<QWidget*> made;
  bool rest = false;
  for (const WorkspaceSearch::FileResult& result : model_.results()) {
    const qsizetype old = kept.value(result.file.url, -1);
    QWidget* row = old >= 0 && rowResults_[old] == result ? rows_[old] : nullptr;
    if (row) {
      reused.insert(row);
    } else if (made.size() == rowsPerTurn) {
      // A long list comes in a few rows a turn, each turn painted: the
      // window never waits for thousands of rows at once.
      rest = true;
      break;
    } else {
      row = makeRow(result, shownGeneration_);
      made.append(row);
    }
    rows.append(row);
    results.append(result);
  }
  for (QWidget* row : std::as_const(rows_)) {
    if (reused.contains(row)) continue;
    documents_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  // Into their places, moving only rows that are out of place.
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QLayoutItem* item = documents_->itemAt(int(i));
    if (item && item->widget() == rows[i]) continue;
    documents_->removeWidget(rows[i]);
    documents_->insertWidget(int(i), rows[i]);
    rows[i]->show();
  }
  // Laying out a long list again costs a frame or more: only when it moved.
  const bool moved = !made.isEmpty() || rows.size() != rows_.size() || reused.size() != rows_.size() || !sameList;
  rows_ = std::move(rows);
  rowResults_ = std::move(results);
  styleRows(made);
  if (moved) updateGeometry();
  if (rest && !isStreaming_) {
    isStreaming_ = true;
    QTimer::singleShot(0, this, [this] {
      isStreaming_ = false;
      rebuild();
    });
  }
}

QWidget* BacklinksPanel::makeRow(const WorkspaceSearch::FileResult& result, int generation) {
  auto* row = new QWidget(list_);
  auto* rowColumn = new QVBoxLayout(row);
  rowColumn->setContentsMargins(0, 0, 0, 0);
  rowColumn->setSpacing(backlinksHitSpacing);
  auto* label = new QWidget(row);
  label->setObjectName(QStringLiteral("backlinkDocument"));
  auto* labelRow = new QHBoxLayout(label);
  labelRow->setContentsMargins(0, 0, 0, 0);
  labelRow->setSpacing(5);
  auto* symbol = new QLabel(label);
  symbol->setObjectName(QStringLiteral("symbol"));
  symbol->setFixedSize(backlinksSymbolPoints, backlinksSymbolPoints);
  labelRow->addWidget(symbol);
  auto* name = new QLabel(result.file.name(), label);
  name->setObjectName(QStringLiteral("name"));
  name->setTextFormat(Qt::PlainText);
  name->setFont(backlinksFont(this, backlinksNamePoints, QFont::Medium));
  labelRow->addWidget(name, 1);
  rowColumn->addWidget(label);
  for (const WorkspaceSearch::Hit& hit : result.hits) {
    auto* button = new BacklinkHitButton(hit, row);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(backlinksHitIndent, 0, 0, 0);
    indented->addWidget(button);
    rowColumn->addLayout(indented);
    connect(button, &QAbstractButton::clicked, this, [this, file = result.file, hit, generation] {
      if (open_) open_(file, hit, generation);
    });
  }
  return row;
}

void BacklinksPanel::showState() {
  const bool hasResults = !model_.results().isEmpty();
  // Documents the listing's limit left out may link here too.
  count_->setText(model_.isPartial()
                      ? QCoreApplication::translate("BacklinksPanel", "at least %1").arg(model_.results().size())
                      : QCoreApplication::translate("BacklinksPanel", "%1").arg(model_.results().size()));
  const QString message = model_.isLoading() ? QCoreApplication::translate("BacklinksPanel", "Looking for links…")
                                             : QCoreApplication::translate("BacklinksPanel", "No documents link here.");
  // The panel's height follows the list or the message: asked again only
  // when either changes.
  const bool moved = scroll_->isVisibleTo(this) != hasResults || message_->text() != message;
  count_->setVisible(hasResults);
  scroll_->setVisible(hasResults);
  message_->setText(message);
  message_->setVisible(!hasResults);
  if (moved) updateGeometry();
}

void BacklinksPanel::applyStyle() { styleRows(rows_); }

void BacklinksPanel::styleRows(const QList<QWidget*>& rows) {
  const QColor text = backlinksColor(style_.text, this);
  const QColor secondary = backlinksColor(style_.secondaryText, this);
  for (QLabel* label : {title_, count_, message_}) setBacklinksTextColor(label, secondary);
  // Drawn once for every row.
  const QPixmap symbolDrawing = symbolPixmap(u"doc.text", text, backlinksSymbolPoints, devicePixelRatioF());
  for (QWidget* row : rows) {
    if (auto* name = row->findChild<QLabel*>(QStringLiteral("name"))) setBacklinksTextColor(name, text);
    if (auto* symbol = row->findChild<QLabel*>(QStringLiteral("symbol"))) symbol->setPixmap(symbolDrawing);
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>(QStringLiteral("backlinkHit")))
      setBacklinksTextColor(button, secondary);
  }
}

int BacklinksPanel::listHeight(int width) const {
  const int inner = std::max(width, 1);
  return documents_->hasHeightForWidth() ? documents_->totalHeightForWidth(inner)
                                         : documents_->totalSizeHint().height();
}

QSize BacklinksPanel::sizeHint() const {
  const int header = std::max(title_->sizeHint().height(), count_->sizeHint().height()) + 2 * backlinksHeaderVertical;
  const int body = model_.results().isEmpty() ? message_->heightForWidth(std::max(width(), 1)) : listHeight(width());
  return {QWidget::sizeHint().width(), header + body};
}

QSize BacklinksPanel::minimumSizeHint() const { return {0, title_->sizeHint().height() + 2 * backlinksHeaderVertical}; }

void BacklinksPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Wrapped previews take another height at another width.
  if (event->size().width() != event->oldSize().width()) updateGeometry();
}

}  // namespace nv
