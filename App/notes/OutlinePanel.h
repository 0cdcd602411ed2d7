// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headings of the shown document in the side column: the outline list,
// themed from the current theme's window colours, or "No Headings" while
// the document has none (or has not reported any yet). Moving the list's
// selection with the keys reveals each heading while the list keeps the
// keyboard; a click reveals it and hands the keyboard to the editor.
// Main thread only.
#include <QWidget>
#include <functional>
#include <memory>

#include "MarkdownEngine/commands/MarkdownOutlineView.h"

class QStackedLayout;

namespace nv {

class ContentUnavailableView;
class CurrentTheme;
class OutlineModel;

class OutlinePanel : public QWidget {
 public:
  // Moves the editor to the heading `id`; `focusEditor` asks the editor to
  // take the keyboard.
  using Reveal = std::function<void(int id, bool focusEditor)>;

  // `model` outlives the panel; `theme` null: the appearance suite's.
  OutlinePanel(OutlineModel& model, Reveal reveal, CurrentTheme* theme = nullptr, QWidget* parent = nullptr);
  ~OutlinePanel() override;

  bool isShowingPlaceholder() const;
  ContentUnavailableView* placeholder() const { return placeholder_; }
  // The outline list; hidden while the placeholder shows.
  QWidget* outlineView() const { return outlineView_; }
  MarkdownOutlineView::Controller* controller() const { return controller_.get(); }

 private:
  MarkdownOutlineView view() const;
  void refresh();
  void applyTheme();

  OutlineModel& model_;
  Reveal reveal_;
  CurrentTheme* theme_;
  std::optional<MarkdownOutlineStyle> style_;
  std::unique_ptr<MarkdownOutlineView::Controller> controller_;
  QStackedLayout* stack_ = nullptr;
  ContentUnavailableView* placeholder_ = nullptr;
  QWidget* outlineView_ = nullptr;
};

}  // namespace nv
