// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small capsule at the bottom of the editor with the word count of the
// document or the selection. A click toggles the presentation's
// `showsWordCountDetails`; while it is on, a popup anchored to the badge
// (below it, above when the screen has no room) shows words, characters and
// reading time, and closing the popup turns it off. Main thread only.
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include "App/chrome/FloatingChrome.h"
#include "App/editorwindow/MenuAnchor.h"

namespace nv {

class EditorPresentation;
class StatisticsModel;
struct MarkdownTextStatistics;

class WordCountBadge : public FloatingChrome {
 public:
  WordCountBadge(StatisticsModel& model, EditorPresentation& presentation, MenuAnchor::Box& region,
                 QWidget* parent = nullptr);
  ~WordCountBadge() override;

  // "1 word", "N words", "Selected: 1 word" or "Selected: N words".
  static QString countText(const MarkdownTextStatistics& statistics);
  QString text() const { return label_->text(); }
  bool isHovered() const { return hovered_; }
  // The open details popup; null while closed.
  QFrame* detailsPopup() const { return popup_; }
  void refresh();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showLabelColour();
  void showDetails();

  StatisticsModel& model_;
  EditorPresentation& presentation_;
  MenuAnchor* anchor_;
  QLabel* label_;
  QPointer<QFrame> popup_;
  bool hovered_ = false;
};

}  // namespace nv
