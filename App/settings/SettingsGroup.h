// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A group of a settings page: an optional title at 13 semibold, a rounded
// box in the theme's surface colour outlined in its line colour that stacks
// the rows with a divider inset 14 between two rows, and an optional footer
// at 11 in the secondary text colour. Follows the current theme. Main
// thread only.
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace nv {

class CurrentTheme;

class SettingsGroup : public QWidget {
 public:
  static constexpr int spacing = 8;
  static constexpr int textInset = 2;
  static constexpr int dividerInset = 14;
  static constexpr double titlePixels = 13;
  static constexpr double footerPixels = 11;

  // An empty `title` shows none; the group takes `footer`.
  explicit SettingsGroup(const QString& title = {}, QWidget* footer = nullptr, QWidget* parent = nullptr);
  // A footer of text, wrapped to the group's width.
  static QLabel* footerText(const QString& text);

  // Takes `row`, below the others.
  void addRow(QWidget* row);
  // Takes `row` out with the divider that set it apart, and deletes it on
  // the next turn of the event loop.
  void removeRow(QWidget* row);
  // Replaces the footer (deleting the old one); none removes it.
  void setFooter(QWidget* footer);

  QLabel* title() const { return title_; }
  QWidget* box() const { return box_; }
  QWidget* footer() const { return footer_; }
  const QList<QWidget*>& rows() const { return rows_; }
  // The dividers between rows, in order.
  QList<QWidget*> dividers() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void applyTheme();

  CurrentTheme* theme_;
  QLabel* title_ = nullptr;
  QWidget* box_;
  QVBoxLayout* boxLayout_;
  QWidget* footerHolder_;
  QPointer<QWidget> footer_;
  QList<QWidget*> rows_;
  QList<QWidget*> dividers_;
};

}  // namespace nv
