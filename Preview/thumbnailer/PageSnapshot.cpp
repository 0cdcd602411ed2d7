// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview/thumbnailer/PageSnapshot.h"

#include <QTimer>
#include <QWidget>
#include <cmath>

#include "Platform/webloader/WebEngineLoader.h"

namespace nv::thumbnailer {

namespace {

constexpr int grabIntervalMilliseconds = 100;

// A picture the compositor has not drawn into: every pixel the same.
bool isUnpainted(const QImage& image) {
  if (image.isNull()) return true;
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb first = pixels.pixel(0, 0);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      if (line[x] != first) return false;
    }
  }
  return true;
}

}  // namespace

// The page, then a grab every interval until two painted grabs agree or
// the wait is over.
class PageSnapshot::Run : public QObject {
 public:
  Run() : page_(platform::WebEngineLoader::makePage(QSize(800, 900))) {
    tick_.setInterval(grabIntervalMilliseconds);
    connect(&tick_, &QTimer::timeout, this, [this] { grab(); });
  }

  void load(const QByteArray& html, QSize viewSize, std::function<void(std::optional<QImage>)> done) {
    done_ = std::move(done);
    if (!page_) {
      finish(std::nullopt);
      return;
    }
    page_->view()->resize(viewSize);
    page_->load(html, [this](const std::optional<platform::WebPage::LoadFailure>& failure) {
      if (failure) {
        finish(std::nullopt);
        return;
      }
      // A thumbnail shows the page, not the view's scroll bars: the page
      // does not scroll.
      page_->evaluate(QStringLiteral("document.documentElement.style.overflow = 'hidden'"), [this](const QVariant&) {
        // Shown but never mapped: the compositor draws into the view.
        page_->view()->show();
        tick_.start();
      });
    });
  }

 private:
  void grab() {
    QImage image = page_->view()->grab().toImage();
    waited_ += grabIntervalMilliseconds;
    const bool settled = !isUnpainted(image) && image == last_;
    if (settled || waited_ >= paintWaitMilliseconds) {
      finish(image.isNull() ? std::nullopt : std::optional<QImage>(image));
      return;
    }
    last_ = std::move(image);
  }

  void finish(std::optional<QImage> image) {
    tick_.stop();
    if (auto done = std::exchange(done_, nullptr)) done(std::move(image));
  }

  std::unique_ptr<platform::WebPage> page_;  // none when the web engine could not be loaded
  QTimer tick_;
  QImage last_;
  int waited_ = 0;
  std::function<void(std::optional<QImage>)> done_;
};

PageSnapshot::PageSnapshot() : run_(new Run) {}

// The run goes on a later turn: `done` may be running inside it.
PageSnapshot::~PageSnapshot() { run_->deleteLater(); }

void PageSnapshot::draw(const QByteArray& html, QSize viewSize, std::function<void(std::optional<QImage>)> done) {
  run_->load(html, viewSize, std::move(done));
}

QSize thumbnailSize(QSize pageSize, int size) {
  if (pageSize.isEmpty()) return {};
  const double scale = std::min(double(size) / pageSize.width(), double(size) / pageSize.height());
  return {std::max(1, int(std::lround(pageSize.width() * scale))),
          std::max(1, int(std::lround(pageSize.height() * scale)))};
}

QImage fitThumbnail(const QImage& page, int size) {
  return page.scaled(thumbnailSize(page.size(), size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace nv::thumbnailer
