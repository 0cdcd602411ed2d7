// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/pluginpanels/PluginPanelParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <utility>

namespace nv {

// Builds the labels, buttons and button rows that the panel's views are put together from; labels
// and buttons belong to the given parent, while a row has no parent until the caller adds it to a
// layout.
QLabel* makePanelLabel(const QString& text, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  label->setFont(font);
  label->setText(text);
  return label;
}

void setPanelLabelColor(QLabel& label, const QColor& color) {
  // Changes a copy of the label's own palette, so its other roles keep their colours.
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
}

QPushButton* makePanelButton(const QString& title, QWidget* parent, std::function<void()> pressed) {
  auto* button = new QPushButton(title, parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  // The callback lives as long as the button. It is called without a check, so `pressed` must not
  // be empty.
  QObject::connect(button, &QPushButton::clicked, button, [pressed = std::move(pressed)] { pressed(); });
  return button;
}

QHBoxLayout* makePanelButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

}  // namespace nv
