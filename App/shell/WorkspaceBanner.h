// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One banner row above a workspace document: a symbol and a message, space,
// and its buttons (one, and any added after it); in the application font at
// 12 points on the style's control colour, with a one-point rule along its
// bottom. Main thread only.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "App/appearance/WindowStyle.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace nv {

class WorkspaceBanner : public QWidget {
 public:
  WorkspaceBanner(const QString& symbol, const QString& buttonTitle, std::function<void()> action,
                  QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLabel* label() const { return label_; }
  QPushButton* button() const { return button_; }
  // Another button after the last one.
  QPushButton* addButton(const QString& title, std::function<void()> action);
  // Takes the style's text, control and line colours.
  void applyStyle(const WindowStyle& style);

  // As tall as its message wrapped at the banner's present width: the window
  // is never asked to grow for the message wrapped at no width at all.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void drawSymbol();

  QString symbol_;
  QLabel* icon_;
  QLabel* label_;
  QPushButton* button_;
  QHBoxLayout* row_;
  std::optional<WindowStyle> style_;
};

}  // namespace nv
