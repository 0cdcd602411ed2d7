// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/chrome/ContentUnavailableView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/chrome/SymbolPixmap.h"

namespace nv {

namespace {

// Stacks a symbol, a title, a description and a row of buttons in the middle of the widget. The
// labels keep their texts themselves, whereas the symbol is a pixmap made from a stored name and
// colour, so it has to be drawn anew whenever its colour or the screen changes. Buttons can be
// added at any time after construction.
constexpr int unavailableSymbolPoints = 48;

}  // namespace

ContentUnavailableView::ContentUnavailableView(const QString& title, const QString& symbol, const QString& description,
                                               QWidget* parent)
    : QWidget(parent),
      symbol_(symbol),
      symbolColor_(palette().color(QPalette::WindowText)),
      symbolLabel_(new QLabel(this)),
      title_(new QLabel(title, this)),
      description_(new QLabel(description, this)),
      buttons_(new QHBoxLayout) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(8);
  // Together with the stretch at the end of the column this centres the content vertically.
  column->addStretch(1);
  symbolLabel_->setAlignment(Qt::AlignCenter);
  column->addWidget(symbolLabel_);

  QFont titleFont = font();
  // Scales the widget's own font, so a base of 12 points gives a title of 18.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  for (QLabel* label : {title_, description_}) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Keeps text with angle brackets, such as a file name, from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
  }
  // A hidden label takes no room in the layout, so an empty description leaves no gap above the
  // buttons.
  description_->setVisible(!description.isEmpty());

  // Two stretches, one for each side: addButton puts its buttons between them, which keeps the row
  // centred.
  buttons_->addStretch(1);
  buttons_->addStretch(1);
  column->addLayout(buttons_);
  column->addStretch(1);
  // Uses the palette's text colour taken at construction, until setColors replaces it.
  drawSymbol();
}

QString ContentUnavailableView::title() const { return title_->text(); }
QString ContentUnavailableView::description() const { return description_->text(); }

QPushButton* ContentUnavailableView::addButton(const QString& title, std::function<void()> action) {
  auto* button = new QPushButton(title, this);
  // An empty action is allowed; the button then does nothing.
  connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  // Inserts before the closing stretch, so buttons stay in the order they were added. With only
  // the two stretches the count is 2 and the index 1; the next button goes to index 2.
  buttons_->insertWidget(buttons_->count() - 1, button);
  return button;
}

void ContentUnavailableView::setColors(const QColor& text, const QColor& secondaryText) {
  // Changes a copy of the label's palette, so its other roles stay as they are.
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, text);
  title_->setPalette(titlePalette);
  QPalette descriptionPalette = description_->palette();
  descriptionPalette.setColor(QPalette::WindowText, secondaryText);
  description_->setPalette(descriptionPalette);
  symbolColor_ = text;
  // The pixmap has its colour baked in and does not follow a palette.
  drawSymbol();
}

void ContentUnavailableView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Another screen may have another pixel ratio, and the old pixmap would look blurred or the
  // wrong size for it.
  if (event->type() == QEvent::ScreenChangeInternal) drawSymbol();
}

void ContentUnavailableView::drawSymbol() {
  symbolLabel_->setPixmap(symbolPixmap(symbol_, symbolColor_, unavailableSymbolPoints, devicePixelRatioF()));
}

}  // namespace nv
