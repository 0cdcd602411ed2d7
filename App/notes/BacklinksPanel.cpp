// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/BacklinksPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/notes/BacklinksList.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksRowDelegate.h"
#include "App/notes/HitPreviewWidths.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// Shows the backlinks model's results as a header, a lazily filled list and a message that takes
// the list's place when there are no results. A change of the model's "results" runs showResults,
// which clears the rows for a new generation or patches them for the same one, and each change
// then runs showState for the count, the message and visibility. The rows hold a leading part of
// the model's results; putInMore extends it from where it ends, and hasMore_ records whether
// anything is left. Heights come from the list's delegate through sizeHint, so changes that affect
// them call updateGeometry.
constexpr qreal backlinksHeaderPoints = 11;
constexpr qreal backlinksMessagePoints = 12;
constexpr int backlinksHeaderVertical = 6;
// No screen is taller: the natural height of an uncapped panel.
constexpr int backlinksTallest = 8192;

QFont backlinksFont(const QWidget* view, qreal points, QFont::Weight weight = QFont::Normal) {
  QFont font = view->font();
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// The number of documents from the start on which `a` and `b` agree.
qsizetype backlinksSamePrefix(const QList<WorkspaceSearch::FileResult>& a,
                              const QList<WorkspaceSearch::FileResult>& b) {
  const qsizetype most = std::min(a.size(), b.size());
  qsizetype same = 0;
  while (same < most && a[same] == b[same]) ++same;
  return same;
}

}  // namespace

// The members are built in declaration order, and this code depends on it: style_ is read from
// theme_, and list_ is given rows_ and style_. When no theme is passed, the one made here is a
// child of the panel and goes with it.
BacklinksPanel::BacklinksPanel(BacklinksModel& model, Open open, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      open_(std::move(open)),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      title_(new QLabel(QCoreApplication::translate("BacklinksPanel", "Backlinks"), this)),
      count_(new QLabel(this)),
      list_(new BacklinksList(
          rows_, style_,
          [this](BacklinksRows::Place place) {
            // The place indexes the rows as they are at the click, and the generation passed is
            // the one those rows were built for, not the model's current one. That lets the
            // receiver tell a click on an outdated list.
            if (open_) open_(rows_.files()[place.file].file, rows_.hitAt(place), rows_.generation());
          },
          this)),
      message_(new QLabel(this)) {
  setObjectName(QStringLiteral("backlinksPanel"));
  // With the vertical policy Maximum the size hint's height is an upper bound: the panel can be
  // squeezed below it but doesn't take spare height.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  const int inset = BacklinksRowDelegate::inset;
  header->setContentsMargins(inset, backlinksHeaderVertical, inset, backlinksHeaderVertical);
  title_->setFont(backlinksFont(this, backlinksHeaderPoints, QFont::DemiBold));
  count_->setFont(backlinksFont(this, backlinksHeaderPoints));
  header->addWidget(title_);
  header->addStretch(1);
  header->addWidget(count_);
  column->addLayout(header);
  column->addWidget(list_, 1);

  message_->setFont(backlinksFont(this, backlinksMessagePoints));
  message_->setWordWrap(true);
  message_->setContentsMargins(inset, 0, inset, BacklinksRowDelegate::bottom);
  column->addWidget(message_);

  // Needs list_ to exist, because the previews must be measured in the same font the delegate
  // draws them in. Later clears pass rows_.font() on, so this choice holds for the panel's life.
  rows_.clear(model_.generation(), BacklinksRowDelegate::hitFont(*list_));
  // The list asks for more when its last row comes into view.
  rows_.hasMore = [this] { return rows_.generation() == model_.generation() && hasMore_; };
  rows_.putInMore = [this] { putInMore(); };
  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"results") showResults();
    showState();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyStyle();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &BacklinksPanel::applyStyle);
  // The model may already hold results or be loading before the panel connects to it, so the first
  // state is read here instead of waiting for a change.
  applyStyle();
  showResults();
  showState();
}

// The list goes before the rows it shows.
BacklinksPanel::~BacklinksPanel() { delete list_; }

QString BacklinksPanel::headerText() const { return title_->text(); }
// isVisibleTo(this) asks whether the label itself is hidden within the panel. isVisible() would
// also be false while the panel or its window is not on screen.
QString BacklinksPanel::countText() const { return count_->isVisibleTo(this) ? count_->text() : QString(); }
QString BacklinksPanel::message() const { return message_->isVisibleTo(this) ? message_->text() : QString(); }

bool BacklinksPanel::isShowing() const {
  return rows_.generation() == model_.generation() && (isComplete() || rows_.rowCount() >= rowsPerTurn);
}

// The generations are compared first because equal sizes alone could also come from two different
// lists.
bool BacklinksPanel::isComplete() const {
  return rows_.generation() == model_.generation() && rows_.files().size() == model_.results().size();
}

// Within one generation the rows are compared with the results from both ends and the differing
// middle is exchanged. For shown A B C D and results A X C D, the prefix is 1 and the suffix 2, so
// just B is replaced by X.
void BacklinksPanel::showResults() {
  const QList<WorkspaceSearch::FileResult>& results = model_.results();
  if (rows_.generation() != model_.generation()) {
    rows_.clear(model_.generation(), rows_.font());
  } else {
    // The same list, changed by a few documents, keeps its other rows and
    // where it is scrolled to: their clicks still name the list they were
    // shown in.
    const QList<WorkspaceSearch::FileResult>& shown = rows_.files();
    const qsizetype prefix = backlinksSamePrefix(shown, results);
    qsizetype suffix = 0;
    // Rows that more still follow are a prefix of the list: they end nowhere yet.
    if (!hasMore_) {
      // Taking the prefix off keeps the two ends from overlapping when neighbours are equal. For
      // shown A A and results A, the prefix is 1, this is 0, and one row group is removed.
      const qsizetype most = std::min(shown.size(), results.size()) - prefix;
      while (suffix < most && shown[shown.size() - 1 - suffix] == results[results.size() - 1 - suffix]) ++suffix;
    }
    const QList<WorkspaceSearch::FileResult> middle = results.mid(prefix, results.size() - prefix - suffix);
    qsizetype middleRows = 0;
    for (const WorkspaceSearch::FileResult& file : middle) middleRows += 1 + file.hits.size();
    // A small change to a fully shown list is measured and put in at once. Otherwise everything
    // after the common prefix is dropped and filled in again by turns, which bounds the measuring
    // done in one go.
    if (!hasMore_ && middleRows <= rowsPerTurn) {
      std::vector<std::vector<qreal>> widths;
      for (const WorkspaceSearch::FileResult& file : middle) widths.push_back(hitPreviewWidths(file, rows_.font()));
      rows_.replace(prefix, shown.size() - prefix - suffix, middle, std::move(widths));
    } else {
      rows_.replace(prefix, shown.size() - prefix, {}, {});
    }
  }
  // The first rows come at once, the rest as the list is scrolled to them.
  if (rows_.rowCount() < rowsPerTurn) putInMore();
  // Set here as well because putInMore is skipped when enough rows remain, as after a cut that
  // leaves 300 or more.
  hasMore_ = rows_.files().size() < results.size();
}

// Continues at the number of documents already shown, which is right because those are the first
// ones of the results. A document is put in whole, so a turn can pass rowsPerTurn: with 200 hits
// in each document, the count goes 201, then 402, and the turn ends after two.
void BacklinksPanel::putInMore() {
  const QList<WorkspaceSearch::FileResult>& results = model_.results();
  const qsizetype from = rows_.files().size();
  QList<WorkspaceSearch::FileResult> files;
  std::vector<std::vector<qreal>> widths;
  qsizetype measured = 0;
  for (qsizetype file = from; file < results.size() && measured < rowsPerTurn; ++file) {
    files.append(results[file]);
    // One list of widths per document, in the same order as files, measured in the font the rows
    // were cleared with.
    widths.push_back(hitPreviewWidths(results[file], rows_.font()));
    measured += 1 + results[file].hits.size();
  }
  if (!files.isEmpty()) rows_.replace(from, 0, files, std::move(widths));
  hasMore_ = rows_.files().size() < results.size();
  // Only the first rows set the natural height; later ones fall below the cap.
  updateGeometry();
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
  const bool moved = list_->isVisibleTo(this) != hasResults || message_->text() != message;
  // This and the following calls come after `moved` is worked out, since that compares the old
  // visibility and text with the new ones.
  count_->setVisible(hasResults);
  list_->setVisible(hasResults);
  message_->setText(message);
  message_->setVisible(!hasResults);
  if (moved) updateGeometry();
}

// Palettes hold resolved colours, so this runs again for a changed theme and for a changed light
// or dark appearance. The list gets the style even when it is unchanged, as its delegate has to
// render its symbol again in the new colour.
void BacklinksPanel::applyStyle() {
  const QColor secondary = style_.secondaryText.resolved(platform::EffectiveAppearance::instance().of(this));
  for (QLabel* label : {title_, count_, message_}) {
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, secondary);
    label->setPalette(colours);
  }
  list_->setStyle(style_);
}

// Stops adding as soon as the limit is reached, so a long list costs no more than the rows that
// fit. With a limit of 100 and rows of 30, it adds four rows to 120 and returns 100.
int BacklinksPanel::listHeight(int limit) const {
  const BacklinksRowDelegate& delegate = list_->rowDelegate();
  int height = 0;
  for (int row = 0; row < rows_.rowCount() && height < limit; ++row) height += delegate.rowHeight(row);
  return std::min(height, limit);
}

QSize BacklinksPanel::sizeHint() const {
  const int header = std::max(title_->sizeHint().height(), count_->sizeHint().height()) + 2 * backlinksHeaderVertical;
  // Without a maximum set, maximumHeight() is Qt's huge default, so backlinksTallest bounds the
  // measuring. A maximum smaller than the header gives 0, not a negative limit.
  const int limit = std::max(std::min(maximumHeight(), backlinksTallest) - header, 0);
  const int body = model_.results().isEmpty() ? message_->heightForWidth(std::max(width(), 1)) : listHeight(limit);
  return {QWidget::sizeHint().width(), header + body};
}

// No minimum width, and a height of just the header, so a tight column can shrink the panel until
// the list or message is gone.
QSize BacklinksPanel::minimumSizeHint() const { return {0, title_->sizeHint().height() + 2 * backlinksHeaderVertical}; }

void BacklinksPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Wrapped previews take another height at another width.
  if (event->size().width() != event->oldSize().width()) updateGeometry();
}

}  // namespace nv
