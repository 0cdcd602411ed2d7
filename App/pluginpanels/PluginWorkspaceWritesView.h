// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review of a plugin's proposed workspace writes: under the title, a
// list 330 points tall that shows, file by file in the given order, the
// path, whether the file is new, and what changes (the diff of a document
// in a box that never lets it be copied; the sizes and thumbnails of an
// image before and after), then "Cancel" and "Apply Changes". The buttons
// send `cancel` and `apply` through the panel model; Escape cancels, Return
// presses nothing. Nothing on disk changes here. Main thread only.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "App/appearance/WindowStyle.h"
#include "App/pluginpanels/PluginNativePanel.h"

class QScrollArea;

namespace nv {

class PluginWorkspaceWritesView : public QWidget {
 public:
  static constexpr int listHeight = 330;
  static constexpr int diffHeight = 144;

  PluginWorkspaceWritesView(const QList<PluginWorkspaceAccess::Review>& reviews, const WindowStyle& style,
                            PluginNativePanel::Model& model, QWidget* parent = nullptr);

  QScrollArea& list() const { return *list_; }

 private:
  void send(PluginNativePanel::Event::Kind kind) const;

  QPointer<PluginNativePanel::Model> model_;
  QScrollArea* list_;
};

}  // namespace nv
