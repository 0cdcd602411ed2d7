// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchField.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/SymbolPixmap.h"
#include "App/find/FolderSearchModel.h"
#include "Platform/runtime/EffectiveAppearance.h"

namespace nv {

namespace {

// The field's measures, in points.
constexpr int folderFieldHeight = 28;
// The gap between the painted background's edge and its content; the outer margins come on top of
// it, so content starts 10 + 8 = 18 points from the left.
constexpr int folderFieldInset = 8;
constexpr int folderFieldSpacing = 5;
constexpr int folderFieldMarginSide = 10;
constexpr int folderFieldMarginTop = 4;
constexpr int folderFieldMarginBottom = 6;
constexpr qreal folderFieldFontPoints = 13;
// Shared by the painted glass, the room the layout keeps for it and the clear icon, so that these
// stay in step.
constexpr int folderFieldSymbolPoints = 14;

// Resolves against the view's own effective appearance, so the result must be fetched again when
// that changes.
QColor folderFieldColor(const platform::Color& color, const QWidget* view) {
  return color.resolved(platform::EffectiveAppearance::instance().of(view));
}

}  // namespace

// The model is held by reference and has to outlive the field. Without a theme the field makes its
// own as a child, so the later code can use `theme_` without a null check. `style_` is a copy that
// the theme's change signal refreshes.
FolderSearchField::FolderSearchField(FolderSearchModel& model, CurrentTheme* theme, QWidget* parent)
    : QWidget(parent),
      model_(model),
      theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)),
      style_(theme_->style()),
      text_(new QLineEdit(this)),
      clear_(new QToolButton(this)) {
  QFont fieldFont = font();
  fieldFont.setPointSizeF(folderFieldFontPoints);
  setFont(fieldFont);
  setFixedHeight(folderFieldMarginTop + folderFieldHeight + folderFieldMarginBottom);
  // Focus given to the field as a widget lands in the text.
  setFocusProxy(text_);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(folderFieldMarginSide + folderFieldInset, folderFieldMarginTop,
                          folderFieldMarginSide + folderFieldInset, folderFieldMarginBottom);
  row->setSpacing(folderFieldSpacing);
  // Room for the magnifying glass, which the field paints itself so that
  // it stays out of the accessibility tree.
  row->addSpacing(folderFieldSymbolPoints);

  text_->setFrame(false);
  text_->setPlaceholderText(QCoreApplication::translate("FolderSearch", "Search in Folder"));
  text_->setAccessibleName(QCoreApplication::translate("FolderSearch", "Search in Folder"));
  text_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // Lets the field see the text's keys and focus changes without a subclass of `QLineEdit`.
  text_->installEventFilter(this);
  row->addWidget(text_, 1);

  clear_->setAutoRaise(true);
  clear_->setToolTip(QCoreApplication::translate("FolderSearch", "Clear"));
  clear_->setAccessibleName(QCoreApplication::translate("FolderSearch", "Clear"));
  // A click on the button leaves the keyboard focus where it is, so typing can go on after
  // clearing.
  clear_->setFocusPolicy(Qt::NoFocus);
  clear_->setCursor(Qt::ArrowCursor);
  clear_->setIconSize(QSize(folderFieldSymbolPoints, folderFieldSymbolPoints));
  clear_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
  row->addWidget(clear_);

  // `textEdited` fires for the user's edits but not for `setText`, so the text that `showQuery`
  // writes does not come back to the model as a new query.
  connect(text_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setQuery(text); });
  // Clears the model only; the text follows through `didChange` and `showQuery`.
  connect(clear_, &QToolButton::clicked, this, [this] { model_.setQuery(QString()); });
  connect(&model_, &platform::ObservableObject::didChange, this, [this](const QString& property) {
    if (property == u"query") showQuery();
  });
  connect(theme_, &CurrentTheme::changed, this, [this] {
    style_ = theme_->style();
    applyStyle();
  });
  connect(&platform::EffectiveAppearance::instance(), &platform::EffectiveAppearance::changed, this,
          &FolderSearchField::applyStyle);
  applyStyle();
  showQuery();
}

bool FolderSearchField::isFocused() const { return text_->hasFocus(); }

void FolderSearchField::setFocused(bool focused) {
  if (focused) {
    // Asked for by a command: the user's choice, which the window keeps.
    text_->setFocus(Qt::ShortcutFocusReason);
  } else if (text_->hasFocus()) {
    // Reached only while the text has the focus, so a focus held elsewhere stays untouched.
    text_->clearFocus();
  }
}

// Keeps the layout's width but fixes the height at 4 + 28 + 6 = 38 points, the same sum the
// constructor sets.
QSize FolderSearchField::sizeHint() const {
  return {QWidget::sizeHint().width(), folderFieldMarginTop + folderFieldHeight + folderFieldMarginBottom};
}

void FolderSearchField::showQuery() {
  const QString& query = model_.query();
  // While the user types, the model already holds the same text. Writing it again would move the
  // cursor to the end and drop the undo history.
  if (text_->text() != query) text_->setText(query);
  clear_->setVisible(!query.isEmpty());
}

void FolderSearchField::applyStyle() {
  QPalette colours = text_->palette();
  const QColor text = folderFieldColor(style_.text, this);
  const QColor secondary = folderFieldColor(style_.secondaryText, this);
  colours.setColor(QPalette::Text, text);
  colours.setColor(QPalette::PlaceholderText, secondary);
  // The field paints the rounded background itself, and an opaque base would cover it.
  colours.setColor(QPalette::Base, Qt::transparent);
  text_->setPalette(colours);
  // The icon is made in a fixed colour, so it has to be made again with each change of style or
  // appearance.
  clear_->setIcon(symbolIcon(u"xmark.circle.fill", secondary, folderFieldSymbolPoints));
  update();
}

// For a field 200 points wide this is x 10 to 190 and y 4 to 32. Painting and mouse presses share
// it, so what looks like the field is also what takes the click.
QRectF FolderSearchField::backgroundRect() const {
  return QRectF(rect()).adjusted(folderFieldMarginSide, folderFieldMarginTop, -folderFieldMarginSide,
                                 -folderFieldMarginBottom);
}

bool FolderSearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text_) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape works in two stages: the first press empties a query, and the next, with nothing
        // left to clear, gives up the focus. Both are consumed, so the text field does not handle
        // them.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
          if (model_.query().isEmpty()) {
            text_->clearFocus();
          } else {
            model_.setQuery(QString());
          }
          return true;
        }
        // Searches start from typing alone.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
        break;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        // The border's colour depends on the focus, so it needs a repaint. The event then goes on
        // to the text field, which needs it for its cursor.
        update();
        emit focusedChanged(event->type() == QEvent::FocusIn);
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FolderSearchField::mousePressEvent(QMouseEvent* event) {
  // Presses on the glass or the padding focus the text too; those in the outer margins are left to
  // the base class.
  if (backgroundRect().contains(event->position())) {
    text_->setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void FolderSearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A style radius of 10 gives 7, while 6 would give 4.2 and is raised to 5.
  const qreal radius = std::max(0.7 * style_.radius, 5.0);
  // The 1 pt border lies inside the background.
  const QRectF background = backgroundRect();
  QPainterPath shape;
  shape.addRoundedRect(background, radius, radius);
  painter.fillPath(shape, folderFieldColor(style_.field, this));
  const platform::Color border = text_->hasFocus() ? style_.accent.withAlphaComponent(0.7) : style_.line;
  painter.setPen(QPen(folderFieldColor(border, this), 1));
  painter.setBrush(Qt::NoBrush);
  // A 1 point pen is centred on its path, so moving the path in by 0.5 keeps the whole stroke
  // inside the background. The radius shrinks by the same 0.5 to keep the corners parallel.
  const QRectF inner = background.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);

  const QPixmap glass = symbolPixmap(u"magnifyingglass", folderFieldColor(style_.secondaryText, this),
                                     folderFieldSymbolPoints, devicePixelRatioF());
  // With the background from y 4 to 32 the centre is 18, so the glass starts at y 11 and x 18,
  // where the layout's reserved space begins.
  const QPointF at(background.left() + folderFieldInset, background.center().y() - folderFieldSymbolPoints / 2.0);
  painter.drawPixmap(at, glass);
}

}  // namespace nv
