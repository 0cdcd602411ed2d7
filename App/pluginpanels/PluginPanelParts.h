// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parts the plugin panel's views share: labels that show their text as it
// is (never as rich text, so a plugin's "<img src=…>" stays letters), the
// buttons that answer a run, and the trailing row that holds them. Main
// thread only.
#include <functional>
#include <initializer_list>

class QColor;
class QFont;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace nv {

QLabel* makePanelLabel(const QString& text, const QFont& font, QWidget* parent);
void setPanelLabelColor(QLabel& label, const QColor& color);
// A button that Return never presses: neither default nor auto-default.
QPushButton* makePanelButton(const QString& title, QWidget* parent, std::function<void()> pressed);
// Flexible space, then `buttons` at the trailing edge.
QHBoxLayout* makePanelButtonRow(std::initializer_list<QPushButton*> buttons);

}  // namespace nv
