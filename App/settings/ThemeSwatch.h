// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A theme drawn as a small window for the theme grid: a 170 × 100 card with
// a sidebar of four bars, a hairline and an editor area showing "Aa" and
// three lines of text in the theme's own colours, a ring around it while
// selected, and the theme's name below. The card's border, the ring and
// the caption take the colours of `chrome`, the settings window's own style.
// Main thread only.
#include <QRectF>
#include <QWidget>

#include "App/appearance/WindowStyle.h"
#include "Editor/documents/ThemeFile.h"

namespace nv {

class ThemeSwatch : public QWidget {
 public:
  static constexpr double cardWidth = 170;
  static constexpr double cardHeight = 100;
  static constexpr double cardRadius = 8;
  static constexpr double ringMargin = 4;
  static constexpr double ringRadius = 11;
  static constexpr double ringWidth = 1.5;
  static constexpr double spacing = 8;
  static constexpr double captionPixels = 12;

  ThemeSwatch(ThemeFile theme, bool isSelected, const WindowStyle& chrome, QWidget* parent = nullptr);

  // The theme's name, translated with the name as the key.
  static QString displayName(const ThemeFile& theme);

  const ThemeFile& theme() const { return theme_; }
  bool isSelected() const { return selected_; }
  const WindowStyle& chrome() const { return chrome_; }
  void setSelected(bool selected);
  void setChrome(const WindowStyle& chrome);

  // In the swatch's coordinates: the ring's outer edge, the card inside it,
  // the caption below.
  QRectF ringRect() const;
  QRectF cardRect() const;
  QRectF captionRect() const;
  // The second sidebar bar, the one that marks the selected row, in the card.
  static QRectF selectedBar();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintCard(QPainter& painter, const QRectF& card) const;
  double captionHeight() const;

  ThemeFile theme_;
  bool selected_;
  WindowStyle chrome_;
};

}  // namespace nv
