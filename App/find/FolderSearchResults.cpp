// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchResults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/find/FolderSearchList.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchRowDelegate.h"
#include "App/find/FolderSearchRows.h"
#include "App/find/FolderSearchText.h"
#include "App/notes/HitPreviewWidths.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/view/WrappingLabel.h"

namespace nv {

namespace {

// Keeps a list of document and hit rows in step with the search model. The model's change signals
// lead to showResult, which decides whether a new result extends the rows or replaces them, and to
// showState, which sets the summary and the placeholder. appendPending then measures hit previews
// in timed slices and hands a document to the rows once all its hits are measured. generation_
// ties the rows to a search, and measuring_ carries a half-measured document from one slice to the
// next.
constexpr qreal folderResultsHeaderPoints = 11;
// Main-thread time for appending rows per turn, and the hits measured
// between looks at the clock.
constexpr qint64 folderResultsSliceNanoseconds = 2'000'000;
constexpr qsizetype folderResultsMeasuredAtOnce = 16;

// The answer holds for the view's appearance at the time of the call, so colours are fetched anew
// in applyStyle when the appearance changes.
QColor folderResultsColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

}  // namespace

// Members initialise in the order the header declares them: style_ reads theme_, and list_ takes
// *rows_ and style_, so those declarations must keep their order.
FolderSearchResults::FolderSearchResults(FolderSearchModel& model, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      summary_(new platform::WrappingLabel(this)),
      rows_(new FolderSearchRows(this)),
      list_(new FolderSearchList(*rows_, style_, this)),
      appender_(new QTimer(this)) {
  // A timer, not a queued call: the window's other timers run between
  // slices.
  appender_->setSingleShot(true);
  appender_->setInterval(0);
  connect(appender_, &QTimer::timeout, this, &FolderSearchResults::appendPending);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QFont headerFont = font();
  headerFont.setPointSizeF(folderResultsHeaderPoints);
  headerFont.setWeight(QFont::DemiBold);
  summary_->setFont(headerFont);
  summary_->setTextFormat(Qt::PlainText);
  // A narrow sidebar wraps the summary rather than cut off its end, where
  // the "+" of a capped result stands.
  summary_->setContentsMargins(FolderSearchRowDelegate::marginLeft, 6, FolderSearchRowDelegate::marginRight, 4);
  column->addWidget(summary_);
  column->addWidget(list_, 1);

  // The indices count the rows' own documents, not those of model_.result(), which may already
  // have moved on; generation_ tells the model which search they came from.
  connect(list_, &FolderSearchList::hitActivated, this, [this](qsizetype file, qsizetype hit) {
    const WorkspaceSearch::FileResult& found = rows_->files()[file].file;
    model_.open(found.file, found.hits[hit], generation_);
  });
  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"result") showResult();
    if (property == u"result" || property == u"isSearching" || property == u"query") showState();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyStyle();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &FolderSearchResults::applyStyle);
  // The model may already hold a result, which would otherwise not show before its next change.
  showResult();
  showState();
  applyStyle();
}

FolderSearchResults::~FolderSearchResults() = default;

QString FolderSearchResults::summary() const { return summary_->text(); }

bool FolderSearchResults::isComplete() const {
  return generation_ == model_.searchGeneration() && rows_->files().size() == model_.result().files.size() &&
         list_->isLaidOut();
}

// Checks the last shown document alone. With three shown and five in the new result, an equal id
// and hit count for the third keeps the rows and adds two documents; had the third gone from 4
// hits to 6, the rows would start over.
void FolderSearchResults::showResult() {
  const QList<WorkspaceSearch::FileResult>& files = model_.result().files;
  const QList<FolderSearchFile>& shown = rows_->files();
  // A result of the same search grows at its end: the documents shown are
  // the first ones of the new result, each with all its hits.
  const bool grows = generation_ == model_.searchGeneration() && shown.size() <= files.size() &&
                     (shown.isEmpty() || (shown.last().file.id() == files[shown.size() - 1].id() &&
                                          shown.last().file.hits.size() == files[shown.size() - 1].hits.size()));
  if (!grows) {
    // Clicks on the rows count only while this generation is current.
    generation_ = model_.searchGeneration();
    // appendPending measures in the font given here, and the delegate compares those widths with
    // the room it has, so it must be the delegate's own hit font.
    rows_->clear(list_->rowDelegate().hitFont());
    measuring_.clear();
  }
  appendPending();
}

void FolderSearchResults::appendPending() {
  // showResult also calls in directly, so a turn still waiting on the timer is dropped.
  appender_->stop();
  const QList<WorkspaceSearch::FileResult>& files = model_.result().files;
  // showResult brings generation_ up to date first, so this stops a timer turn that falls between
  // the start of a new search and its result.
  if (generation_ != model_.searchGeneration()) return;
  QElapsedTimer clock;
  clock.start();
  while (rows_->files().size() < files.size()) {
    const WorkspaceSearch::FileResult& file = files[rows_->files().size()];
    if (qsizetype(measuring_.size()) > file.hits.size()) measuring_.clear();
    // A document with 40 hits is measured in batches of 16, 16 and 8. The clock is read before
    // each batch, so a slice can overrun by one batch, and measuring_ keeps its widths for the
    // next turn to go on from.
    while (qsizetype(measuring_.size()) < file.hits.size()) {
      // The first rows show at once; the rest wait for the next turn.
      if (clock.nsecsElapsed() >= folderResultsSliceNanoseconds) {
        appender_->start();
        return;
      }
      const qsizetype from = qsizetype(measuring_.size());
      const std::vector<qreal> more =
          hitPreviewWidths(file, rows_->font(), from, std::min(from + folderResultsMeasuredAtOnce, file.hits.size()));
      measuring_.insert(measuring_.end(), more.begin(), more.end());
    }
    rows_->append(file, std::move(measuring_));
    // A moved-from vector has no guaranteed content, and its size decides where the next
    // document's measuring begins.
    measuring_.clear();
  }
}

void FolderSearchResults::showState() {
  summary_->setText(folderSearchSummary(model_.result(), model_.isSearching()));
  const bool empty = model_.result().files.isEmpty() && !model_.isSearching();
  if (!empty) {
    delete placeholder_;
    placeholder_ = nullptr;
    return;
  }
  // A placeholder that already names this query stays, rather than being built again at each
  // signal.
  if (placeholder_ && placeholderQuery_ == model_.query()) return;
  delete placeholder_;
  placeholderQuery_ = model_.query();
  placeholder_ = new ContentUnavailableView(
      QCoreApplication::translate("FolderSearch", "No Results for “%1”").arg(placeholderQuery_),
      QStringLiteral("magnifyingglass"),
      QCoreApplication::translate("FolderSearch", "Check the spelling or try a new search."), this);
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The placeholder is outside the layout and made after the first styling, so it needs its
  // colours and geometry set here, and a child added to a visible parent stays hidden until shown.
  applyStyle();
  placePlaceholder();
  placeholder_->show();
}

void FolderSearchResults::applyStyle() {
  const QColor text = folderResultsColor(style_.text, this);
  const QColor secondary = folderResultsColor(style_.secondaryText, this);
  QPalette colours = summary_->palette();
  colours.setColor(QPalette::WindowText, secondary);
  summary_->setPalette(colours);
  list_->setStyle(style_);
  if (placeholder_) placeholder_->setColors(text, secondary);
}

void FolderSearchResults::placePlaceholder() {
  if (placeholder_) placeholder_->setGeometry(rect());
}

void FolderSearchResults::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePlaceholder();
}

}  // namespace nv
