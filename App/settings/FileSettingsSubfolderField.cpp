// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/settings/FileSettingsSubfolderField.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/settings/SettingsLook.h"
#include "App/settings/SettingsRow.h"

namespace nv {

// A line edit tied to one stored name: typing writes to the binding, refresh() reads from it, and
// paintEvent() puts the rounded background under the text.
FileSettingsSubfolderField::FileSettingsSubfolderField(Binding<QString> name, QWidget* parent)
    : QLineEdit(parent), name_(std::move(name)), theme_(new CurrentTheme(nullptr, nullptr, this)) {
  const QString title = QCoreApplication::translate("FileSettings", "Subfolder Name");
  setPlaceholderText(title);
  setAccessibleName(title);
  setFrame(false);
  setFont(settingsFont(SettingsRow::labelPixels));
  setTextMargins(margin, margin, margin, margin);
  setFixedWidth(fieldWidth);
  // The rounded field is drawn below the text; the line edit's own panel is clear.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::transparent);
  setPalette(colours);
  setText(name_());
  // textEdited comes only from the user's edits, not from setText(), so refresh() does not write
  // the stored name back.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { name_.set(text); });
  connect(theme_, &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void FileSettingsSubfolderField::refresh() {
  const QString stored = name_();
  if (stored != text()) setText(stored);
}

void FileSettingsSubfolderField::paintEvent(QPaintEvent* event) {
  {
    // The inner scope ends this painter before the base class paints, as only one painter may be
    // active on a widget at a time. The background has to come first or it would cover the text.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, barColor(theme_->style().field, this));
  }
  QLineEdit::paintEvent(event);
}

}  // namespace nv
