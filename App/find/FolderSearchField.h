// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search field at the top of a workspace window's sidebar: a magnifying
// glass, the text field bound to the model's query and, while there is a
// query, a clear button, on a rounded field-coloured background whose border
// shows focus. A click anywhere on the background focuses the text field;
// Escape clears the query, and on an empty query leaves the field. The
// colours follow the current theme. Main thread only.
#include <QWidget>

#include "App/appearance/WindowStyle.h"

class QLineEdit;
class QToolButton;

namespace nv {

class CurrentTheme;
class FolderSearchModel;

class FolderSearchField : public QWidget {
  Q_OBJECT

 public:
  // `theme` null: one of the field's own. The model and a given theme
  // outlive the field.
  explicit FolderSearchField(FolderSearchModel& model, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  FolderSearchModel& model() const { return model_; }
  QLineEdit* textField() const { return text_; }
  QToolButton* clearButton() const { return clear_; }

  // Whether the text field has the keyboard focus; setting it moves the
  // focus into the text field or out of it.
  bool isFocused() const;
  void setFocused(bool focused);

  // The style the field draws with now.
  const WindowStyle& style() const { return style_; }

  QSize sizeHint() const override;

 signals:
  void focusedChanged(bool focused);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyStyle();
  void showQuery();
  QRectF backgroundRect() const;

  FolderSearchModel& model_;
  CurrentTheme* theme_;
  WindowStyle style_;
  QLineEdit* text_;
  QToolButton* clear_;
};

}  // namespace nv
