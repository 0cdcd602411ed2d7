// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/WikiCompletionList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/AccessibleChoice.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/notes/WikiCompletionModel.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/view/ElidedLabel.h"

namespace nv {

namespace {

// Measures in points.
constexpr int wikiListInset = 4;
constexpr int wikiRowInsetX = 8;
constexpr int wikiRowInsetY = 4;
constexpr int wikiRowSpacing = 6;
constexpr int wikiRowSymbolPoints = 11;
constexpr qreal wikiRowNamePoints = 13;
constexpr qreal wikiRowFolderPoints = 11;

// One offered document: symbol, name, folder, then free space.
class WikiCompletionRow final : public AccessibleChoice {
 public:
  // Lays the row out once. The symbol label stays empty until applyStyle draws into it, but its
  // fixed size already holds the space.
  WikiCompletionRow(const WorkspaceFile& file, std::function<void()> choose, QWidget* parent)
      : AccessibleChoice(std::move(choose), parent) {
    setObjectName(QStringLiteral("wikiCompletionRow"));
    setAccessibleName(documentAnnouncement(file));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(wikiRowInsetX, wikiRowInsetY, wikiRowInsetX, wikiRowInsetY);
    row->setSpacing(wikiRowSpacing);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(wikiRowSymbolPoints, wikiRowSymbolPoints);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    name_ = new platform::ElidedLabel(file.name(), Qt::ElideRight, this);
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont nameFont = font();
    nameFont.setPointSizeF(wikiRowNamePoints);
    name_->setFont(nameFont);
    row->addWidget(name_, 0, Qt::AlignVCenter);
    // A file without a folder gets no second label; folder_ then stays null, which applyStyle
    // allows for.
    if (const QString folder = file.folder(); !folder.isEmpty()) {
      // Elided on the left, so that a long path keeps its innermost folder in sight, while a long
      // name keeps its beginning.
      folder_ = new platform::ElidedLabel(folder, Qt::ElideLeft, this);
      folder_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      QFont folderFont = font();
      folderFont.setPointSizeF(wikiRowFolderPoints);
      folder_->setFont(folderFont);
      row->addWidget(folder_, 0, Qt::AlignVCenter);
    }
    // The stretch takes up the spare width, so that name and folder stay together at the leading
    // edge.
    row->addStretch(1);
  }

 protected:
  void applyStyle() override {
    const QColor secondary = barColor(style()->secondaryText, this);
    // The colour is part of the pixmap, so the symbol is drawn anew each time the style is
    // applied, at the screen's pixel ratio.
    symbol_->setPixmap(symbolPixmap(u"doc.text", secondary, wikiRowSymbolPoints, devicePixelRatioF()));
    for (QLabel* label : {name_, folder_}) {
      if (!label) continue;
      QPalette colours = label->palette();
      colours.setColor(QPalette::WindowText, label == name_ ? barColor(style()->text, this) : secondary);
      label->setPalette(colours);
    }
  }

 private:
  QLabel* symbol_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* folder_ = nullptr;
};

}  // namespace

// Shows the model's matches as rows in a floating panel and hands a chosen match to `choose`.
// Model changes arrive by property name in modelChanged: new matches rebuild the rows, while a
// moved selection only re-marks them. Theme and appearance changes pass the style on to the rows
// that exist. The closing fillRows covers matches the model already holds, which no signal would
// report.
WikiCompletionList::WikiCompletionList(WikiCompletionModel& model, Choose choose, QWidget* parent, CurrentTheme* theme)
    : FloatingChrome(ChromeSize::panel, shadow, theme, parent), model_(model), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("wikiCompletionList"));
  // The list does not take the keyboard focus, so typing goes on where it was.
  setFocusPolicy(Qt::NoFocus);
  setFixedWidth(listWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(wikiListInset, wikiListInset, wikiListInset, wikiListInset);
  column->setSpacing(0);
  connect(&model_, &platform::ObservableObject::didChange, this, &WikiCompletionList::modelChanged);
  // The parameter `theme` hides the method of that name, hence `this->`.
  connect(this->theme(), &CurrentTheme::changed, this, &WikiCompletionList::applyStyle);
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &WikiCompletionList::applyStyle);
  fillRows();
}

void WikiCompletionList::modelChanged(const QString& property) {
  if (property == QLatin1String("matches")) {
    fillRows();
  } else if (property == QLatin1String("selection")) {
    const qsizetype selection = model_.selection();
    // Every row is set, which clears the old mark without having to remember it. A selection
    // beyond the rows leaves them all unmarked.
    for (qsizetype i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(i == selection);
    const QList<QuickOpenRanking::Match>& matches = model_.matches();
    // The range check keeps a selection that names no match, such as -1 or an index past the end,
    // from reading outside the list.
    if (model_.isShowing() && selection >= 0 && selection < matches.size()) announceDocument(matches[selection].file);
  }
}

void WikiCompletionList::fillRows() {
  // A row's click may be what changed the matches: rows go once it is over.
  for (AccessibleChoice* row : std::as_const(rows_)) {
    // Deletion waits for the event loop, so the old rows are hidden now; the layout leaves hidden
    // widgets out, and adjustSize below does not count them.
    row->hide();
    row->deleteLater();
  }
  // Emptied at once, so that later styling or selection does not reach rows that are about to be
  // deleted.
  rows_.clear();
  const QList<QuickOpenRanking::Match>& matches = model_.matches();
  // Row i stands for match i, up to the limit; matches past it get no row, though the model may
  // hold them.
  const qsizetype count = qMin(matches.size(), WikiCompletionModel::shownLimit);
  for (qsizetype i = 0; i < count; ++i) {
    // A copy, which the row's callback keeps: a click hands over the match the row shows even if
    // the model's list has been replaced.
    const QuickOpenRanking::Match match = matches[i];
    auto* row = new WikiCompletionRow(
        match.file,
        [this, match] {
          if (choose_) choose_(match);
        },
        this);
    // A new row has to be given the style and selection here, as applyStyle and modelChanged reach
    // only rows already in the list.
    row->setStyle(style());
    row->setSelected(i == model_.selection());
    layout()->addWidget(row);
    // Shown now, not on a later turn, so that the size below counts it.
    row->show();
    rows_.append(row);
  }
  // Fits the height to the new rows, fewer or more than before; the width is fixed in the
  // constructor.
  adjustSize();
}

void WikiCompletionList::applyStyle() {
  for (AccessibleChoice* row : std::as_const(rows_)) row->setStyle(style());
}

}  // namespace nv
