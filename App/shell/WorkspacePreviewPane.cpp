// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspacePreviewPane.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "App/chrome/ContentUnavailableView.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceVideoPlayer.h"
#include "Editor/workspace/ImagePreviewFailure.h"
#include "Editor/workspace/VideoPreviewFailure.h"
#include "Editor/workspace/WorkspaceVideoPreview.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"

namespace nv {

namespace {

// "Back to Note": the text on a rounded control-coloured plate with a
// hairline inside its edge, the whole plate clickable.
class BackToNoteButton : public QPushButton {
 public:
  // The label font is set here, before a layout asks for a size, because sizeHint() measures the
  // text with it.
  explicit BackToNoteButton(QWidget* parent)
      : QPushButton(QCoreApplication::translate("WorkspacePreviewPane", "Back to Note"), parent) {
    QFont label = font();
    label.setPointSizeF(13);
    label.setWeight(QFont::Medium);
    setFont(label);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
  }
  // applyStyle() fills in the colours and the radius. The pane's constructor reaches it through
  // evaluate(), so they are set before the first paint.
  QColor textColor;
  QColor fill;
  QColor stroke;
  double radius = 10;

  // The button paints itself, so its size comes from the text alone: 10 points on either side and
  // 6 above and below. A text of 90 by 16 asks for 110 by 28.
  QSize sizeHint() const override {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return {text.width() + 20, text.height() + 12};
  }
  // The minimum equals the hint, so a narrow header cannot squeeze the plate below its text.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect());
    // The radius is held to half the height: 10 stays 10 on a plate 28 high and becomes 8 on one
    // 16 high.
    const double corner = qMin(radius, plate.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(plate, corner, corner);
    painter.fillPath(shape, fill);
    // A one-point line inside the plate's edge.
    painter.setPen(QPen(stroke, 1));
    // A pen one point wide straddles its path, so the path moves in by half a point to keep the
    // line within the plate. The corner shrinks by the same half to stay parallel to the edge, and
    // qMax keeps a radius of 0 from turning negative.
    painter.drawRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), qMax(0.0, corner - 0.5), qMax(0.0, corner - 0.5));
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// A decoded image drawn at one image pixel per point, scaled up or down to
// fit inside 20 points of padding, its aspect ratio kept.
class FittedImageView : public QWidget {
 public:
  // With the Ignored policy the image's size has no say in the layout; the view takes what the
  // pane gives and imageRect() fits the picture into it.
  FittedImageView(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("workspaceImagePreview"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }
  // Where the picture lands, centred; empty for a null image or a view no more than 40 points wide
  // or high, which also keeps the division below from a zero size. In a view of 440 by 340 the
  // area is 400 by 300; an image of 800 by 400 takes the smaller of 0.5 and 0.75, is shown at 400
  // by 200 and starts at (20, 70).
  QRectF imageRect() const {
    const QRectF area = QRectF(rect()).adjusted(20, 20, -20, -20);
    if (image_.isNull() || area.width() <= 0 || area.height() <= 0) return {};
    const QSizeF natural = image_.size();
    const double scale = qMin(area.width() / natural.width(), area.height() / natural.height());
    const QSizeF shown = natural * scale;
    return QRectF(area.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const QRectF target = imageRect();
    if (target.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
  }

 private:
  QImage image_;
};

// A URL that is not a local file has an empty local path and so gives an empty name.
QString previewFileName(const QUrl& url) { return QFileInfo(url.toLocalFile()).fileName(); }

}  // namespace

// The display source is called before the constructor returns, because evaluate() runs at its end;
// `display` must be callable by then. `back_` is held as a plain QPushButton but has to stay a
// BackToNoteButton, since applyStyle() casts it down unchecked.
WorkspacePreviewPane::WorkspacePreviewPane(DisplaySource display, std::function<void()> returnToNote,
                                           platform::UserDefaults* suite, QWidget* parent)
    : QWidget(parent),
      display_(std::move(display)),
      returnToNote_(std::move(returnToNote)),
      styles_(new WindowStyleSource(suite, this)),
      title_(new QLabel(this)),
      back_(new BackToNoteButton(this)) {
  setObjectName(QStringLiteral("workspacePreviewPane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 16, 16, 16);
  header->addWidget(title_, 0, Qt::AlignVCenter);
  header->addStretch(1);
  header->addWidget(back_, 0, Qt::AlignVCenter);
  column->addLayout(header);
  // An empty callback is allowed; the click then does nothing.
  connect(back_, &QPushButton::clicked, this, [this] {
    if (returnToNote_) returnToNote_();
  });
  connect(styles_, &WindowStyleSource::changed, this, &WorkspacePreviewPane::scheduleEvaluation);
  evaluate();
}

// Raises the generation, so an observation callback that fires while the members are torn down no
// longer matches and schedules nothing. The QPointer it holds is not yet null at that point.
WorkspacePreviewPane::~WorkspacePreviewPane() { ++tracking_; }

// Looked up in the current content by a recursive search, since the player sits inside a box that
// gives it margins. Null while something else is shown.
WorkspaceVideoPlayer* WorkspacePreviewPane::videoPlayer() const {
  return content_ ? content_->findChild<WorkspaceVideoPlayer*>() : nullptr;
}

// Merges requests: three changes before the next turn lead to one evaluation.
void WorkspacePreviewPane::scheduleEvaluation() {
  if (evaluationScheduled_) return;
  evaluationScheduled_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    // The flag is tested again because a direct evaluate() in the meantime has already cleared it
    // and done the work.
    if (self && self->evaluationScheduled_) self->evaluate();
  });
}

// The flag is cleared first, so a change that arrives during this evaluation can schedule another
// one.
void WorkspacePreviewPane::evaluate() {
  evaluationScheduled_ = false;
  // Each evaluation observes anew. Callbacks left from earlier ones carry an older number and are
  // ignored below.
  const quint64 generation = ++tracking_;
  WorkspaceDisplay display;
  WorkspaceVideoPreview::Phase videoPhase;
  // What should trigger a redraw has to be read inside the first closure. The building of widgets
  // further down stays outside it.
  platform::withObservationTracking(
      [&] {
        display = display_();
        if (display.kind == WorkspaceDisplay::Kind::video && display.video) videoPhase = display.video->phase();
      },
      [self = QPointer(this), generation] {
        // The change is not handled in place, where the model may be halfway through it, but put
        // off to the next turn.
        if (self && self->tracking_ == generation) self->scheduleEvaluation();
      });
  title_->setText(display.kind == WorkspaceDisplay::Kind::video
                      ? QCoreApplication::translate("WorkspacePreviewPane", "Video Preview")
                      : QCoreApplication::translate("WorkspacePreviewPane", "Image Preview"));
  const bool readyVideo = display.kind == WorkspaceDisplay::Kind::video && display.video &&
                          videoPhase.kind == WorkspaceVideoPreview::Phase::Kind::ready;
  // A player already on screen is handed the current player and file name instead of being
  // rebuilt, even when another ready video has taken the first one's place. In other cases the
  // content is made afresh.
  if (WorkspaceVideoPlayer* player = videoPlayer(); player && readyVideo) {
    player->updatePlayer(display.video->player(), previewFileName(display.video->url()));
  } else {
    setContent(makeContent(display));
  }
  // Comes last because fresh content has no colours yet.
  applyStyle();
}

void WorkspacePreviewPane::setContent(QWidget* content) {
  // The player leaving the pane pauses and lets go of its player.
  delete content_;
  content_ = content;
  // The cast holds because the constructor installs a QVBoxLayout. Stretch 1 gives the content the
  // height the header leaves; null content leaves the header alone.
  if (content_) static_cast<QVBoxLayout*>(layout())->addWidget(content_, 1);
}

// Returns a new widget parented to the pane, or null for the working document and for a video
// display without a video. The caller passes it to setContent(), which places it and deletes the
// old one.
QWidget* WorkspacePreviewPane::makeContent(const WorkspaceDisplay& display) {
  using Kind = WorkspaceDisplay::Kind;
  const auto loading = [this](const QString& caption) {
    auto* box = new QWidget(this);
    // applyStyle() recognises the loading box by this name, so the two strings must stay equal.
    box->setObjectName(QStringLiteral("workspacePreviewLoading"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* bar = new QProgressBar(box);
    // An empty range makes Qt show a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    bar->setAccessibleName(caption);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    auto* label = new QLabel(caption, box);
    label->setObjectName(QStringLiteral("workspacePreviewCaption"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
  };
  const auto unavailable = [this](const QString& title, const QString& symbol, const QString& description) {
    auto* view = new ContentUnavailableView(title, symbol, description, this);
    view->setObjectName(QStringLiteral("workspacePreviewUnavailable"));
    return view;
  };
  switch (display.kind) {
    case Kind::image: {
      const auto& phase = display.image.phase;
      switch (phase.kind) {
        case WorkspaceImagePreview::Phase::Kind::loading:
          return loading(QCoreApplication::translate("WorkspacePreviewPane", "Loading Image…"));
        case WorkspaceImagePreview::Phase::Kind::ready: {
          auto* image = new FittedImageView(phase.image, this);
          image->setAccessibleName(previewFileName(display.image.url));
          return image;
        }
        case WorkspaceImagePreview::Phase::Kind::failed:
          return unavailable(QCoreApplication::translate("WorkspacePreviewPane", "Unable to Preview Image"),
                             QStringLiteral("photo"), errorDescription(phase.failure));
      }
      break;
    }
    case Kind::video: {
      if (!display.video) return nullptr;
      const auto& phase = display.video->phase();
      switch (phase.kind) {
        case WorkspaceVideoPreview::Phase::Kind::loading:
          return loading(QCoreApplication::translate("WorkspacePreviewPane", "Loading Video…"));
        case WorkspaceVideoPreview::Phase::Kind::ready: {
          auto* box = new QWidget(this);
          auto* frame = new QVBoxLayout(box);
          // No margin on top: the column's spacing already separates the box from the header.
          frame->setContentsMargins(16, 0, 16, 16);
          auto* player = new WorkspaceVideoPlayer(box);
          frame->addWidget(player);
          player->updatePlayer(display.video->player(), previewFileName(display.video->url()));
          return box;
        }
        case WorkspaceVideoPreview::Phase::Kind::failed:
          return unavailable(QCoreApplication::translate("WorkspacePreviewPane", "Unable to Preview Video"),
                             QStringLiteral("video"), errorDescription(phase.failure));
      }
      break;
    }
    case Kind::workingDocument:
      break;
  }
  return nullptr;
}

// Resolves the theme's colours for this widget and hands them to the title, the button and the
// content. It must run again whenever the content is replaced.
void WorkspacePreviewPane::applyStyle() {
  const WindowStyle style = styles_->style();
  const QColor text = WindowStyleSource::resolved(style.text, this);
  const QColor secondary = WindowStyleSource::resolved(style.secondaryText, this);
  surface_ = WindowStyleSource::resolved(style.surface, this);
  QPalette titleColours = title_->palette();
  titleColours.setColor(QPalette::WindowText, secondary);
  title_->setPalette(titleColours);
  auto* back = static_cast<BackToNoteButton*>(back_);
  back->textColor = text;
  back->fill = WindowStyleSource::resolved(style.control, this);
  back->stroke = WindowStyleSource::resolved(style.line, this);
  back->radius = style.radius;
  back->update();
  // The content may be of several kinds or null; the cast gives null for the others and they are
  // skipped.
  if (auto* unavailable = dynamic_cast<ContentUnavailableView*>(content_)) unavailable->setColors(text, secondary);
  if (content_ && content_->objectName() == u"workspacePreviewLoading") {
    // Set on the box, the palette passes down to its children: WindowText for the caption,
    // Highlight for the bar.
    QPalette colours = content_->palette();
    colours.setColor(QPalette::WindowText, secondary);
    colours.setColor(QPalette::Highlight, secondary);
    content_->setPalette(colours);
  }
  update();
}

void WorkspacePreviewPane::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), surface_);
}

}  // namespace nv
