// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/QuickOpenRow.h"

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

}  // namespace

QuickOpenRow::QuickOpenRow(const QuickOpenRanking::Match& match, std::function<void()> choose, QWidget* parent)
    : AccessibleChoice(std::move(choose), parent), match_(match) {
  setObjectName(QStringLiteral("quickOpenRow"));
  setAccessibleName(documentAnnouncement(match_.file));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(quickOpenRowInsetX, quickOpenRowInsetY, quickOpenRowInsetX, quickOpenRowInsetY);
  row->setSpacing(quickOpenRowSpacing);
  symbol_ = new QLabel(this);
  symbol_->setFixedSize(quickOpenRowSymbolPoints, quickOpenRowSymbolPoints);
  row->addWidget(symbol_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::RichText);
  title_->setText(titleMarkup(match_.file.name(), match_.nameHits));
  title_->setWordWrap(false);
  // A long name is cut at the row's edge rather than widening the panel.
  title_->setMinimumWidth(1);
  QFont titleFont = font();
  titleFont.setPointSizeF(titlePoints);
  title_->setFont(titleFont);
  texts->addWidget(title_);
  if (const QString folder = match_.file.folder(); !folder.isEmpty()) {
    folder_ = new platform::ElidedLabel(folder, Qt::ElideLeft, this);
    QFont folderFont = font();
    folderFont.setPointSizeF(folderPoints);
    folder_->setFont(folderFont);
    texts->addWidget(folder_);
  }
  row->addLayout(texts, 1);
}

QString QuickOpenRow::titleMarkup(const QString& name, const QList<qint64>& hits) {
  QString markup = QStringLiteral("<span style=\"white-space: pre\">");
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(name);
  bool inBold = false;
  for (size_t k = 1; k < bounds.size(); ++k) {
    const bool hit = hits.contains(qint64(k - 1));
    if (hit != inBold) {
      markup += hit ? QStringLiteral("<b>") : QStringLiteral("</b>");
      inBold = hit;
    }
    markup += name.mid(bounds[k - 1], bounds[k] - bounds[k - 1]).toHtmlEscaped();
  }
  if (inBold) markup += QStringLiteral("</b>");
  return markup + QStringLiteral("</span>");
}

void QuickOpenRow::applyStyle() {
  const QColor text = barColor(style()->text, this);
  const QColor secondary = barColor(style()->secondaryText, this);
  symbol_->setPixmap(symbolPixmap(u"doc.text", secondary, quickOpenRowSymbolPoints, devicePixelRatioF()));
  setQuickOpenRowColor(title_, text);
  setQuickOpenRowColor(folder_, secondary);
}

}  // namespace nv
