// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenRow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "App/chrome/BarColor.h"
#include "App/chrome/QuickOpenAnnouncement.h"
#include "App/chrome/SymbolPixmap.h"
#include "Platform/text/TextUtil.h"
#include "Platform/view/ElidedLabel.h"

namespace nv {

namespace {

// Lays out one document's row, a symbol beside the name with its folder below, and lets the row
// take another document without new widgets. The constructor and setMatch both turn the name and
// its hits into rich text through titleMarkup, while the title keeps the plain name for measuring.
// Colours and the symbol's picture are set in applyStyle alone, so a new row needs a style before
// it looks complete.
constexpr int quickOpenRowInsetX = 8;
constexpr int quickOpenRowInsetY = 5;
constexpr int quickOpenRowSpacing = 8;
constexpr int quickOpenRowSymbolPoints = 13;

void setQuickOpenRowColor(QLabel* label, const QColor& color) {
  if (!label) return;
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, color);
  label->setPalette(colours);
}

// The title: the name with its hit letters in bold, one line high whatever
// the name. Measured as plain text, so that a row given another document
// does not lay the rich text out again for the list's layout.
class QuickOpenTitle final : public QLabel {
 public:
  explicit QuickOpenTitle(QWidget* parent) : QLabel(parent) {}

  void setName(const QString& name, const QString& markup) {
    // Stored before the text is set, because setText can make the layout ask for the size, which
    // is measured from this name.
    name_ = name;
    setText(markup);
  }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(name_) + 2 * margin(), lineHeight()}; }
  // A least width of 1 lets the layout make the title narrower than its name.
  QSize minimumSizeHint() const override { return {1, lineHeight()}; }

 protected:
  void changeEvent(QEvent* event) override {
    // Forgotten before the base class handles the change, so that a size asked for meanwhile uses
    // the new font. -1 stands for not measured.
    if (event->type() == QEvent::FontChange) height_ = -1;
    QLabel::changeEvent(event);
  }

 private:
  // The height of a line as the label lays its text out, taken once per font.
  int lineHeight() const {
    // Names the base class's hint outright, since this class's own sizeHint calls lineHeight and
    // would never return.
    if (height_ < 0) height_ = QLabel::sizeHint().height();
    return height_;
  }

  QString name_;
  mutable int height_ = -1;
};

}  // namespace

QuickOpenRow::QuickOpenRow(const QuickOpenRanking::Match& match, std::function<void()> choose, QWidget* parent)
    : AccessibleChoice(std::move(choose), parent), match_(match) {
  setObjectName(QStringLiteral("quickOpenRow"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(quickOpenRowInsetX, quickOpenRowInsetY, quickOpenRowInsetX, quickOpenRowInsetY);
  row->setSpacing(quickOpenRowSpacing);
  symbol_ = new QLabel(this);
  symbol_->setFixedSize(quickOpenRowSymbolPoints, quickOpenRowSymbolPoints);
  row->addWidget(symbol_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* title = new QuickOpenTitle(this);
  title->setTextFormat(Qt::RichText);
  title->setName(match_.file.name(), titleMarkup(match_.file.name(), match_.nameHits));
  title_ = title;
  title_->setWordWrap(false);
  // A long name is cut at the row's edge rather than widening the panel.
  title_->setMinimumWidth(1);
  QFont titleFont = font();
  titleFont.setPointSizeF(titlePoints);
  title_->setFont(titleFont);
  texts->addWidget(title_);
  // Cut at the left, so the end of a long folder path, nearest the document, stays readable.
  folder_ = new platform::ElidedLabel(match_.file.folder(), Qt::ElideLeft, this);
  folder_->setHidden(match_.file.folder().isEmpty());
  QFont folderFont = font();
  folderFont.setPointSizeF(folderPoints);
  folder_->setFont(folderFont);
  texts->addWidget(folder_);
  row->addLayout(texts, 1);
  setAccessibleName(documentAnnouncement(match_.file));
}

void QuickOpenRow::setMatch(const QuickOpenRanking::Match& match) {
  // Both comparisons need the old match and so come before it is replaced. The hits count as well,
  // since another query can mark other letters of the same name.
  const bool sameTitle = match.file.name() == match_.file.name() && match.nameHits == match_.nameHits;
  const QString folder = match.file.folder();
  const bool sameFolder = folder == match_.file.folder();
  match_ = match;
  setAccessibleName(documentAnnouncement(match_.file));
  if (!sameTitle)
    static_cast<QuickOpenTitle*>(title_)->setName(match_.file.name(), titleMarkup(match_.file.name(), match_.nameHits));
  if (!sameFolder) {
    folder_->setFullText(folder);
    folder_->setHidden(folder.isEmpty());
  }
}

// isHidden tells whether the line itself was hidden, so a folder line counts even while the row is
// not on screen yet.
QLabel* QuickOpenRow::folderLine() const { return folder_->isHidden() ? nullptr : folder_; }

// Hits are positions in whole characters, not code units. A tag is written only where bold starts
// or stops, so neighbouring hits share one: "note" with hits 0, 1 and 3 gives a bold "no", a plain
// "t" and a bold "e".
QString QuickOpenRow::titleMarkup(const QString& name, const QList<qint64>& hits) {
  // Keeps runs of spaces in a name, which rich text would otherwise fold into one.
  QString markup = QStringLiteral("<span style=\"white-space: pre\">");
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(name);
  bool inBold = false;
  // Character k - 1 lies between boundaries k - 1 and k, so the loop starts at 1 and an empty name
  // adds nothing.
  for (size_t k = 1; k < bounds.size(); ++k) {
    const bool hit = hits.contains(qint64(k - 1));
    if (hit != inBold) {
      markup += hit ? QStringLiteral("<b>") : QStringLiteral("</b>");
      inBold = hit;
    }
    // Escaped piece by piece after cutting, because the boundaries count in the raw name and a "&"
    // grows when escaped.
    markup += name.mid(bounds[k - 1], bounds[k] - bounds[k - 1]).toHtmlEscaped();
  }
  if (inBold) markup += QStringLiteral("</b>");
  return markup + QStringLiteral("</span>");
}

void QuickOpenRow::applyStyle() {
  const QColor text = barColor(style()->text, this);
  const QColor secondary = barColor(style()->secondaryText, this);
  // The colour is part of the picture, so a new style needs a new pixmap and not just a palette.
  symbol_->setPixmap(symbolPixmap(u"doc.text", secondary, quickOpenRowSymbolPoints, devicePixelRatioF()));
  setQuickOpenRowColor(title_, text);
  setQuickOpenRowColor(folder_, secondary);
}

}  // namespace nv
