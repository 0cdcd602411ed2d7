// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/notes/CompletionOfferList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/AccessibleChoice.h"
#include "App/chrome/BarColor.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/view/ElidedLabel.h"

namespace nv {

namespace {

// Measures in points, those of the "[[" list.
constexpr int offerListInset = 4;
constexpr int offerRowInsetX = 8;
constexpr int offerRowInsetY = 4;
constexpr int offerRowSpacing = 6;
constexpr qreal offerRowLabelPoints = 13;
constexpr qreal offerRowTriggerPoints = 11;

// One offered completion: its label, its trigger, then free space.
class CompletionOfferRow final : public AccessibleChoice {
 public:
  // Both labels keep their preferred width and the trailing stretch takes what is left, so the
  // trigger follows the label directly. When space is short the label loses its end and the
  // trigger its beginning.
  CompletionOfferRow(const CompletionOffer::Item& item, std::function<void()> choose, QWidget* parent)
      : AccessibleChoice(std::move(choose), parent) {
    setObjectName(QStringLiteral("completionOfferRow"));
    // One name for the whole row, so that assistive tools read label and trigger together.
    setAccessibleName(item.completion.label + QLatin1Char(' ') + item.trigger);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(offerRowInsetX, offerRowInsetY, offerRowInsetX, offerRowInsetY);
    row->setSpacing(offerRowSpacing);
    label_ = new platform::ElidedLabel(item.completion.label, Qt::ElideRight, this);
    label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont labelFont = font();
    labelFont.setPointSizeF(offerRowLabelPoints);
    label_->setFont(labelFont);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    trigger_ = new platform::ElidedLabel(item.trigger, Qt::ElideLeft, this);
    trigger_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFont triggerFont = font();
    triggerFont.setPointSizeF(offerRowTriggerPoints);
    trigger_->setFont(triggerFont);
    row->addWidget(trigger_, 0, Qt::AlignVCenter);
    row->addStretch(1);
  }

 protected:
  // Colours come from the row's current style, so this has to run again whenever the style
  // changes.
  void applyStyle() override {
    for (QLabel* label : {label_, trigger_}) {
      QPalette colours = label->palette();
      colours.setColor(QPalette::WindowText, barColor(label == label_ ? style()->text : style()->secondaryText, this));
      label->setPalette(colours);
    }
  }

 private:
  QLabel* label_ = nullptr;
  QLabel* trigger_ = nullptr;
};

// Order counts as well as content: the same triggers in another order are a different offer.
bool sameTriggers(const CompletionOffer& a, const CompletionOffer& b) {
  if (a.items.size() != b.items.size()) return false;
  for (qsizetype i = 0; i < a.items.size(); ++i) {
    if (a.items[i].trigger != b.items[i].trigger) return false;
  }
  return true;
}

}  // namespace

CompletionOfferList::CompletionOfferList(QWidget* parent, CurrentTheme* theme)
    : FloatingChrome(ChromeSize::panel, shadow, theme, parent) {
  setObjectName(QStringLiteral("completionOfferList"));
  setFocusPolicy(Qt::NoFocus);
  setFixedWidth(listWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(offerListInset, offerListInset, offerListInset, offerListInset);
  column->setSpacing(0);
  // `this->` is needed because the parameter `theme` hides the method, and the parameter may be
  // null.
  connect(this->theme(), &CurrentTheme::changed, this, &CompletionOfferList::applyStyle);
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &CompletionOfferList::applyStyle);
}

void CompletionOfferList::setOffer(const std::optional<CompletionOffer>& offer) {
  // Compared before `offer_` is overwritten. A missing offer on either side counts as different,
  // so going to no offer clears the rows through fillRows.
  const bool sameRows = offer && offer_ && sameTriggers(*offer, *offer_);
  offer_ = offer;
  if (!sameRows) fillRows();
  // Row i stands for item i, whether the rows were just built or kept. Without an offer there are
  // no rows and the loop does nothing.
  for (qsizetype i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(offer_ && i == offer_->selection);
}

// Builds the rows from `offer_`, which setOffer has to store first.
void CompletionOfferList::fillRows() {
  // A row's click may be what changed the offer: rows go once it is over.
  for (AccessibleChoice* row : std::as_const(rows_)) {
    // deleteLater leaves the old row alive until control returns to the event loop; hiding it
    // takes it out of the layout's size at once, so adjustSize below measures only the new rows.
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  if (!offer_) return;
  for (qsizetype i = 0; i < offer_->items.size(); ++i) {
    auto* row = new CompletionOfferRow(
        offer_->items[i],
        [accept = offer_->accept, i] {
          if (accept) accept(i);
        },
        this);
    row->setStyle(style());
    layout()->addWidget(row);
    // Shown now, not on a later turn, so that the size below counts it.
    row->show();
    rows_.append(row);
  }
  // The width is fixed, so only the height follows the number of rows.
  adjustSize();
}

void CompletionOfferList::applyStyle() {
  // Reaches only the rows that exist now; later ones get the style as fillRows makes them.
  for (AccessibleChoice* row : std::as_const(rows_)) row->setStyle(style());
}

}  // namespace nv
