// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a plugin's tool view shows, in the application's own look: a
// vertically scrolling stack, inset 14 with 12 between items, of the title
// (when shown) and then each section in order: a selectable plain text, a
// table that scrolls sideways, or a flat bar button that hands its action's
// id to the owner. Every plugin text is shown literally. The colours follow
// the "editorTheme" setting. Main thread only.
#include <QScrollArea>
#include <functional>

#include "Editor/plugins/PluginToolView.h"

namespace nv {

class CurrentTheme;

class PluginToolContent : public QScrollArea {
  Q_OBJECT

 public:
  using ActionHandler = std::function<void(const QString& actionId)>;

  static constexpr int spacing = 12;
  static constexpr int inset = 14;

  // `theme` null: one of its own, reading the appearance suite. A given
  // theme outlives the content.
  PluginToolContent(PluginToolView tool, bool showsTitle, ActionHandler onAction, CurrentTheme* theme = nullptr,
                    QWidget* parent = nullptr);

  const PluginToolView& tool() const { return tool_; }
  bool showsTitle() const { return showsTitle_; }
  // The stack of items, in order.
  QWidget* stack() const { return stack_; }

 private:
  void addSection(const PluginToolView::Section& section);
  void applyStyle();

  PluginToolView tool_;
  bool showsTitle_;
  ActionHandler onAction_;
  CurrentTheme* theme_;
  QWidget* stack_;
};

}  // namespace nv
