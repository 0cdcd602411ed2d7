#include "App/find/FolderSearchResults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/find/FolderSearchFile.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchText.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/view/WrappingLabel.h"

namespace nv {

namespace {

constexpr qreal folderResultsHeaderPoints = 11;
constexpr int folderResultsBlockRows = 32;
// Made at once however far the list shows.
constexpr qsizetype folderResultsEagerRows = 40;

QColor folderResultsColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

}  // namespace

FolderSearchResults::FolderSearchResults(FolderSearchModel& model, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      scroll_(new QScrollArea(this)),
      content_(new QWidget),
      column_(new QVBoxLayout(content_)),
      summary_(new platform::WrappingLabel(content_)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  // The sidebar shows through.
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  scroll_->setWidget(content_);
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scheduleRows(); });
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRows(); });

  column_->setContentsMargins(10, 4, 6, 8);
  column_->setSpacing(2);
  QFont headerFont = font();
  headerFont.setPointSizeF(folderResultsHeaderPoints);
  headerFont.setWeight(QFont::DemiBold);
  summary_->setFont(headerFont);
  summary_->setTextFormat(Qt::PlainText);
  // A narrow sidebar wraps the summary rather than cut off its end, where
  // the "+" of a capped result stands.
  summary_->setContentsMargins(0, 2, 0, 4);
  column_->addWidget(summary_);
  column_->addStretch(1);

  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"result") rebuildRows();
    if (property == u"result" || property == u"isSearching" || property == u"query") showState();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyStyle();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &FolderSearchResults::applyStyle);
  rebuildRows();
  showState();
  applyStyle();
}

QString FolderSearchResults::summary() const { return summary_->text(); }

bool FolderSearchResults::isComplete() const {
  return generation_ == model_.searchGeneration() && (rows_.size() == model_.result().files.size() || !wantsMoreRows());
}

bool FolderSearchResults::wantsMoreRows() const {
  if (rows_.size() < folderResultsEagerRows) return true;
  const QScrollBar* bar = scroll_->verticalScrollBar();
  return bar->maximum() - bar->value() < scroll_->viewport()->height();
}

void FolderSearchResults::scheduleRows() {
  if (buildScheduled_ || rows_.size() >= model_.result().files.size()) return;
  buildScheduled_ = true;
  QTimer::singleShot(0, this, [this] { buildPendingRows(); });
}

void FolderSearchResults::rebuildRows() {
  const QList<WorkspaceSearch::FileResult>& files = model_.result().files;
  // A grown result of the same search keeps the rows it has.
  const bool grows = generation_ == model_.searchGeneration() && rows_.size() <= files.size() &&
                     std::equal(rows_.begin(), rows_.end(), files.begin(),
                                [](const FolderSearchFile* row, const WorkspaceSearch::FileResult& file) {
                                  return row->file() == file;
                                });
  if (!grows) {
    for (QWidget* block : blocks_) {
      block->hide();
      block->deleteLater();
    }
    blocks_.clear();
    rows_.clear();
    // Clicks on these rows count only while this generation is current.
    generation_ = model_.searchGeneration();
  }
  buildPendingRows();
}

void FolderSearchResults::buildPendingRows() {
  buildScheduled_ = false;
  const QList<WorkspaceSearch::FileResult>& files = model_.result().files;
  if (generation_ != model_.searchGeneration()) return;
  const qint64 generation = generation_;
  FolderSearchModel* model = &model_;
  QElapsedTimer clock;
  clock.start();
  // Rows up to a block past the end of what shows; the next slice looks
  // again once they are laid out.
  const qsizetype sliceEnd = rows_.size() < folderResultsEagerRows ? folderResultsEagerRows
                             : wantsMoreRows()                     ? rows_.size() + folderResultsBlockRows
                                                                   : rows_.size();
  const qsizetype before = rows_.size();
  // Each slice fills blocks of its own, still hidden while their rows come
  // in: a block shows with all its rows at once, so the layouts around it
  // are worked out once per block, not once per row shown.
  bool sliceHasBlock = false;
  while (rows_.size() < files.size() && rows_.size() < sliceEnd) {
    // Well inside one frame, the layout and drawing that follow included,
    // the first screenful too: a row of many hits takes a while.
    if (clock.elapsed() >= 4) break;
    if (!sliceHasBlock || blocks_.last()->layout()->count() == folderResultsBlockRows) {
      auto* block = new QWidget(content_);
      auto* blockColumn = new QVBoxLayout(block);
      blockColumn->setContentsMargins(0, 0, 0, 0);
      blockColumn->setSpacing(column_->spacing());
      column_->insertWidget(int(blocks_.size()) + 1, block);  // after the summary
      blocks_.append(block);
      sliceHasBlock = true;
    }
    QWidget* block = blocks_.last();
    auto* row = new FolderSearchFile(
        files[rows_.size()],
        [model, generation](const WorkspaceFile& document, const WorkspaceSearch::Hit& hit) {
          model->open(document, hit, generation);
        },
        style_, block);
    block->layout()->addWidget(row);
    rows_.append(row);
  }
  // Rows just made may leave room for more once laid out; with none made
  // and none wanted, the list waits for a scroll or a resize, never
  // turning the event loop for nothing.
  if (rows_.size() > before && rows_.size() < files.size()) scheduleRows();
}

void FolderSearchResults::showState() {
  summary_->setText(folderSearchSummary(model_.result(), model_.isSearching()));
  const bool empty = model_.result().files.isEmpty() && !model_.isSearching();
  if (!empty) {
    delete placeholder_;
    placeholder_ = nullptr;
    return;
  }
  if (placeholder_ && placeholderQuery_ == model_.query()) return;
  delete placeholder_;
  placeholderQuery_ = model_.query();
  placeholder_ = new ContentUnavailableView(
      QCoreApplication::translate("FolderSearch", "No Results for “%1”").arg(placeholderQuery_),
      QStringLiteral("magnifyingglass"),
      QCoreApplication::translate("FolderSearch", "Check the spelling or try a new search."), this);
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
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
  for (FolderSearchFile* row : rows_) row->setStyle(style_);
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
