// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of an editor window's side column: the outline of the shown
// document taking the remaining height, a divider, and its backlinks below,
// never taller than their content nor than 280 points; the theme's sidebar
// colour behind. A heading chosen in the outline moves the side's editor
// there; a backlink opens its document at the link through the side's
// navigation. Neither acts while the front window holds no editable
// document. Main thread only.
#include <QWidget>
#include <functional>

#include "App/appearance/WindowStyle.h"
#include "Editor/workspace/WorkspaceSearch.h"

namespace nv {

class BacklinksPanel;
class CurrentTheme;
class EditorSide;
class OutlinePanel;
class ThemedDivider;

class SideColumn : public QWidget {
 public:
  // Whether a heading or backlink click may act now.
  using Gate = std::function<bool()>;

  static constexpr int backlinksMaximumHeight = 280;

  // `side` outlives the column. `theme` null: the appearance suite's; `gate`
  // empty: hasEditableDocument().
  explicit SideColumn(EditorSide& side, CurrentTheme* theme = nullptr, Gate gate = {}, QWidget* parent = nullptr);

  OutlinePanel* outlinePanel() const { return outline_; }
  BacklinksPanel* backlinksPanel() const { return backlinks_; }

  // Moves the side's editor to heading `id`, handing it the keyboard when
  // `focusEditor`.
  static void revealHeading(EditorSide& side, int id, bool focusEditor, const Gate& gate);
  // Opens `hit` of `file` through the side's navigation once the side's
  // backlinks confirm it; dropped when the side is gone, moved to another
  // document meanwhile or has no navigation.
  static void openBacklink(EditorSide& side, const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation,
                           const Gate& gate);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CurrentTheme* theme_;
  WindowStyle style_;
  OutlinePanel* outline_;
  ThemedDivider* divider_;
  BacklinksPanel* backlinks_;
};

}  // namespace nv
