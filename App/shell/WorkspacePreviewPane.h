// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a workspace window shows in place of its note while an image or a
// video is chosen: a header with the kind of preview and "Back to Note",
// and below it a progress indicator, the picture fitted to the pane, the
// video player, or why nothing can be shown.
//
// The pane holds no state of its own: an evaluation rebuilds the content
// from the display (reading the display and a video's phase under
// observation), and a change of either, of the theme setting or of the
// appearance schedules one evaluation on the next main turn. The video
// player is kept while the display stays a ready video, so playback goes
// on across redraws. Main thread only.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "Editor/workspace/WorkspaceDisplay.h"

class QLabel;
class QPushButton;

namespace nv {

namespace platform {
class UserDefaults;
}
class WindowStyleSource;
class WorkspaceVideoPlayer;

class WorkspacePreviewPane : public QWidget {
 public:
  // Reads the display, observed (the session's `display`).
  using DisplaySource = std::function<WorkspaceDisplay()>;

  // `suite` (null: the appearance suite) names the theme.
  WorkspacePreviewPane(DisplaySource display, std::function<void()> returnToNote,
                       platform::UserDefaults* suite = nullptr, QWidget* parent = nullptr);
  ~WorkspacePreviewPane() override;

  QLabel* titleLabel() const { return title_; }
  QPushButton* backButton() const { return back_; }
  // The content below the header: null for the working document.
  QWidget* content() const { return content_; }
  WorkspaceVideoPlayer* videoPlayer() const;

  void evaluate();
  void scheduleEvaluation();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setContent(QWidget* content);
  QWidget* makeContent(const WorkspaceDisplay& display);
  void applyStyle();

  DisplaySource display_;
  std::function<void()> returnToNote_;
  WindowStyleSource* styles_;
  QLabel* title_;
  QPushButton* back_;
  QWidget* content_ = nullptr;
  QColor surface_;
  bool evaluationScheduled_ = false;
  quint64 tracking_ = 0;
};

}  // namespace nv
