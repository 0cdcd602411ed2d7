// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The math library's label: a formula with its settings, laid out on demand
// into a display. The text colour set after a layout applies to the display
// that layout made.
#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

#include "MarkdownEngineLatex/MathFontManager.h"

namespace nv {

class MathDisplay;

enum class MathTextAlignment { left, center, right };
// Display style (a block formula) or text style (a formula within a line).
enum class MathLabelMode { display, text };

class MathLabel {
 public:
  MathLabel();
  ~MathLabel();
  MathLabel(const MathLabel&) = delete;
  MathLabel& operator=(const MathLabel&) = delete;

  void setLatex(const QString& latex) { latex_ = latex; }
  // Also the size of the current font.
  void setFontSize(double size);
  void setTextAlignment(MathTextAlignment alignment) { alignment_ = alignment; }
  void setLabelMode(MathLabelMode mode) { mode_ = mode; }
  // The font and its size.
  void setFont(const MathFont& font);
  void setFrame(const QRectF& frame) { frame_ = frame; }
  void setTextColor(const QColor& color);

  const QString& latex() const { return latex_; }
  const MathFont& font() const { return font_; }
  double fontSize() const { return font_.size; }

  // Typesets the formula anew; the display is null when it does not parse.
  // The display's position: its left edge by the alignment within the
  // frame, and the box of max(height, font size / 2) centred vertically in
  // the frame, the baseline at its descent (y upwards from the frame's
  // bottom edge).
  void layout();
  std::shared_ptr<MathDisplay> displayList() const { return display_; }
  // How many layouts this label has made.
  int layoutCount() const { return layouts_; }

 private:
  QString latex_;
  MathFont font_;
  MathTextAlignment alignment_ = MathTextAlignment::left;
  MathLabelMode mode_ = MathLabelMode::display;
  QRectF frame_;
  QColor textColor_ = Qt::black;
  std::shared_ptr<MathDisplay> display_;
  int layouts_ = 0;
};

}  // namespace nv
