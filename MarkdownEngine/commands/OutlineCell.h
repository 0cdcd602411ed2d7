// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of one outline row: the title, indented by depth and cut at
// its tail when too long, and the chevron of a heading with subheadings.
// With x0 = 14 × indent + 14, the chevron is 24 wide at x0 − 6 and the title
// starts at x0 + 18 and keeps 12 clear on the right.
#include <QString>
#include <QWidget>

#include "Platform/graphics/Color.h"

namespace nv {

class OutlineDisclosureButton;

// A one-line label elided at its tail.
class OutlineCellLabel : public QWidget {
 public:
  explicit OutlineCellLabel(QWidget* parent = nullptr);
  const QString& text() const { return text_; }
  void setText(const QString& text);
  const platform::Color& color() const { return color_; }
  void setColor(const platform::Color& color);
  // The text as drawn at the current width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  platform::Color color_;
};

class OutlineCell : public QWidget {
 public:
  explicit OutlineCell(QWidget* parent = nullptr);

  OutlineCellLabel& label() const { return *label_; }
  int indent() const { return indent_; }
  void setIndent(int indent);
  // None until a row with subheadings needs one.
  OutlineDisclosureButton* disclosureButton() const { return disclosureButton_; }
  OutlineDisclosureButton& ensureDisclosureButton();
  // Places the chevron and the label for the current size and indent.
  void layoutContents();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  OutlineCellLabel* label_;
  int indent_ = 0;
  OutlineDisclosureButton* disclosureButton_ = nullptr;
};

}  // namespace nv
