// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video of a workspace preview on screen: a video view that keeps the
// picture's aspect ratio, with inline controls (play and pause, a position
// slider, the time) and a full-screen toggle. It shows a player it does not
// own: the preview owns it. Main thread only.
//
// updatePlayer attaches a different player (pausing and detaching the one
// before) and leaves the same one alone, so playback goes on across
// redraws; dismantle, also run when the view is destroyed, pauses and
// detaches.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace nv {

class WorkspaceVideoPlayer : public QWidget {
 public:
  explicit WorkspaceVideoPlayer(QWidget* parent = nullptr);
  ~WorkspaceVideoPlayer() override;

  void updatePlayer(QMediaPlayer* player, const QString& name);
  void dismantle();

  // The attached player; null once it was destroyed.
  QMediaPlayer* player() const { return playerAlive_ ? player_ : nullptr; }
  QVideoWidget* videoWidget() const { return video_; }
  QToolButton* playButton() const { return play_; }
  QSlider* positionSlider() const { return position_; }
  QLabel* timeLabel() const { return time_; }
  QToolButton* fullScreenButton() const { return fullScreen_; }

 private:
  void attach(QMediaPlayer* player);
  void detach();
  void showState();
  void showPosition();

  QMediaPlayer* player_ = nullptr;
  QPointer<QObject> playerAlive_;
  QVideoWidget* video_;
  QToolButton* play_;
  QSlider* position_;
  QLabel* time_;
  QToolButton* fullScreen_;
  QList<QMetaObject::Connection> connections_;
};

}  // namespace nv
