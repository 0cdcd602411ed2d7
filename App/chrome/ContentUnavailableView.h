// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A centred column telling why there is nothing to show: a symbol of ours,
// a title, a description and optional buttons below. The owner gives the
// colours (the symbol and title in one, the description in another). Main
// thread only.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QHBoxLayout;
class QPushButton;

namespace nv {

class ContentUnavailableView : public QWidget {
 public:
  ContentUnavailableView(const QString& title, const QString& symbol, const QString& description = {},
                         QWidget* parent = nullptr);

  QString title() const;
  QString description() const;
  const QString& symbol() const { return symbol_; }
  QLabel* symbolLabel() const { return symbolLabel_; }

  QPushButton* addButton(const QString& title, std::function<void()> action);
  void setColors(const QColor& text, const QColor& secondaryText);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void drawSymbol();

  QString symbol_;
  QColor symbolColor_;
  QLabel* symbolLabel_;
  QLabel* title_;
  QLabel* description_;
  QHBoxLayout* buttons_;
};

}  // namespace nv
