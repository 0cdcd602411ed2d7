#include "App/find/FolderSearchResults.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/ContentUnavailableView.h"
#include "App/find/FolderSearchFile.h"
#include "App/find/FolderSearchModel.h"
#include "App/find/FolderSearchText.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

constexpr qreal folderResultsHeaderPoints = 11;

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
      summary_(new QLabel(content_)) {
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

  column_->setContentsMargins(10, 4, 6, 8);
  column_->setSpacing(2);
  QFont headerFont = font();
  headerFont.setPointSizeF(folderResultsHeaderPoints);
  headerFont.setWeight(QFont::DemiBold);
  summary_->setFont(headerFont);
  summary_->setTextFormat(Qt::PlainText);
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

void FolderSearchResults::rebuildRows() {
  for (FolderSearchFile* row : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  // Clicks on these rows count only while this generation is current.
  generation_ = model_.searchGeneration();
  const qint64 generation = generation_;
  FolderSearchModel* model = &model_;
  int at = 1;  // after the summary
  for (const WorkspaceSearch::FileResult& file : model_.result().files) {
    auto* row = new FolderSearchFile(
        file,
        [model, generation](const WorkspaceFile& document, const WorkspaceSearch::Hit& hit) {
          model->open(document, hit, generation);
        },
        style_, content_);
    column_->insertWidget(at++, row);
    rows_.append(row);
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
