// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The themes to choose from: one row of swatches (ThemeSwatch) that never
// wraps, centred, 20 apart with 18 above and below, one for each entry that
// has a theme, in the entries' order. Each is a flat button: a press writes
// the entry's id to the selection; screen readers hear the theme's name,
// and the swatch of the selected id is "selected". The ring and caption
// colours are the current theme's window style. refresh() reads the
// selection and the current theme again; the grid also does so whenever the
// current theme changes. Main thread only.
#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "Editor/documents/ThemeEntry.h"
#include "Platform/runtime/Binding.h"

namespace nv {

class CurrentTheme;
class ThemeSwatch;

// One swatch as a button, carrying its entry's id.
class ThemeGridItem : public QAbstractButton {
 public:
  ThemeGridItem(QString id, ThemeSwatch* swatch, QWidget* parent = nullptr);

  const QString& id() const { return id_; }
  ThemeSwatch* swatch() const { return swatch_; }
  bool isSelected() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  QString id_;
  ThemeSwatch* swatch_;
};

class ThemeGrid : public QWidget {
 public:
  static constexpr int spacing = 20;
  static constexpr int verticalMargin = 18;

  // `current` outlives the grid.
  ThemeGrid(const QList<ThemeEntry>& entries, Binding<QString> selection, CurrentTheme& current,
            QWidget* parent = nullptr);

  const QList<ThemeGridItem*>& items() const { return items_; }
  void refresh();

 private:
  Binding<QString> selection_;
  CurrentTheme& current_;
  QList<ThemeGridItem*> items_;
};

}  // namespace nv
