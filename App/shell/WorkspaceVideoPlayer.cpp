// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceVideoPlayer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimediaWidgets/QVideoWidget>

namespace nv {

namespace {

// "m:ss", or "h:mm:ss" from an hour on.
QString clockText(qint64 milliseconds) {
  // A negative time counts as zero, and the division drops the fraction, so 59,999 ms shows as
  // 0:59.
  const qint64 seconds = qMax<qint64>(0, milliseconds) / 1000;
  const qint64 hours = seconds / 3600;
  // Minutes wrap at 60 and are padded only when there are hours: 3,725,000 ms is 3,725 s, one hour
  // and 62 % 60 = 2 minutes, giving 1:02:05, while 65,000 ms gives 1:05.
  const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                        .arg(hours ? (seconds / 60) % 60 : seconds / 60, hours ? 2 : 1, 10, QChar(u'0'))
                                        .arg(seconds % 60, 2, 10, QChar(u'0'));
  return hours ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

}  // namespace

// Starts without a player; the two refreshes at the end therefore leave play and slider disabled
// and the time at 0:00 / 0:00.
WorkspaceVideoPlayer::WorkspaceVideoPlayer(QWidget* parent)
    : QWidget(parent),
      video_(new QVideoWidget(this)),
      play_(new QToolButton(this)),
      position_(new QSlider(Qt::Horizontal, this)),
      time_(new QLabel(this)),
      fullScreen_(new QToolButton(this)) {
  setObjectName(QStringLiteral("workspaceVideoPlayer"));
  video_->setAspectRatioMode(Qt::KeepAspectRatio);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(video_, 1);

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(0, 0, 0, 0);
  play_->setAutoRaise(true);
  play_->setAccessibleName(QCoreApplication::translate("WorkspaceVideoPlayer", "Play"));
  controls->addWidget(play_);
  position_->setAccessibleName(QCoreApplication::translate("WorkspaceVideoPlayer", "Position"));
  position_->setRange(0, 0);
  controls->addWidget(position_, 1);
  controls->addWidget(time_);
  fullScreen_->setAutoRaise(true);
  fullScreen_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  fullScreen_->setAccessibleName(QCoreApplication::translate("WorkspaceVideoPlayer", "Enter Full Screen"));
  fullScreen_->setToolTip(QCoreApplication::translate("WorkspaceVideoPlayer", "Enter Full Screen"));
  controls->addWidget(fullScreen_);
  column->addLayout(controls);

  // The control handlers ask for the player on each use instead of capturing it, so they stay
  // connected for the widget's whole life and follow whichever player is attached.
  connect(play_, &QToolButton::clicked, this, [this] {
    QMediaPlayer* current = player();
    if (!current) return;
    if (current->playbackState() == QMediaPlayer::PlayingState) {
      current->pause();
    } else {
      current->play();
    }
  });
  // sliderMoved comes only from the user's dragging, not from setValue, so the updates in
  // showPosition do not seek the player.
  connect(position_, &QSlider::sliderMoved, this, [this](int value) {
    if (QMediaPlayer* current = player()) current->setPosition(value);
  });
  // Only the picture goes full screen; the controls stay in this widget.
  connect(fullScreen_, &QToolButton::clicked, this, [this] { video_->setFullScreen(!video_->isFullScreen()); });
  showState();
  showPosition();
}

// Runs while the child widgets still exist, so the player, which lives on elsewhere, is not left
// drawing into a deleted video view.
WorkspaceVideoPlayer::~WorkspaceVideoPlayer() { dismantle(); }

// The old player is paused before detach, which clears the pointer to it. A null player just
// detaches, and the name is updated even when the player stays the same.
void WorkspaceVideoPlayer::updatePlayer(QMediaPlayer* player, const QString& name) {
  if (this->player() != player) {
    if (QMediaPlayer* old = this->player()) old->pause();
    detach();
    attach(player);
  }
  setAccessibleName(name);
}

void WorkspaceVideoPlayer::dismantle() {
  if (QMediaPlayer* current = player()) current->pause();
  detach();
}

// Both pointers must be set before the refreshes, because player() returns player_ only while the
// guarded playerAlive_ is non-null.
void WorkspaceVideoPlayer::attach(QMediaPlayer* player) {
  player_ = player;
  playerAlive_ = player;
  if (player) {
    player->setVideoOutput(video_);
    connections_ << connect(player, &QMediaPlayer::playbackStateChanged, this, &WorkspaceVideoPlayer::showState)
                 << connect(player, &QMediaPlayer::positionChanged, this, &WorkspaceVideoPlayer::showPosition)
                 << connect(player, &QMediaPlayer::durationChanged, this, &WorkspaceVideoPlayer::showPosition);
  }
  showState();
  showPosition();
}

void WorkspaceVideoPlayer::detach() {
  // Only the connections to the player are dropped here; those of the widget's own controls are
  // not in this list.
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  // The output is cleared only if it is still this view, so a player that has since been given
  // another output keeps it.
  if (QMediaPlayer* current = player(); current && current->videoOutput() == video_) current->setVideoOutput(nullptr);
  player_ = nullptr;
  playerAlive_ = nullptr;
}

void WorkspaceVideoPlayer::showState() {
  QMediaPlayer* current = player();
  const bool playing = current && current->playbackState() == QMediaPlayer::PlayingState;
  play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  play_->setAccessibleName(playing ? QCoreApplication::translate("WorkspaceVideoPlayer", "Pause")
                                   : QCoreApplication::translate("WorkspaceVideoPlayer", "Play"));
  play_->setEnabled(current != nullptr);
  position_->setEnabled(current != nullptr);
}

void WorkspaceVideoPlayer::showPosition() {
  QMediaPlayer* current = player();
  const qint64 duration = current ? current->duration() : 0;
  const qint64 position = current ? current->position() : 0;
  // The slider takes int milliseconds, so longer times are capped at INT_MAX, about 24.8 days. The
  // range is set before the value because the slider clamps its value to the range.
  position_->setRange(0, int(qMin<qint64>(duration, INT_MAX)));
  // During a drag the handle stays where the user holds it, while the time text goes on following
  // the player.
  if (!position_->isSliderDown()) position_->setValue(int(qMin<qint64>(position, INT_MAX)));
  time_->setText(clockText(position) + QStringLiteral(" / ") + clockText(duration));
}

}  // namespace nv
