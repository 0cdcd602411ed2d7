// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A page's picture: the HTML loaded into an off-screen web page of a given
// size (screen media, scripts off, nothing loaded from outside), grabbed
// once it has painted, and the picture scaled to a thumbnail. Main thread
// only.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

namespace nv::thumbnailer {

// How long a loaded page may take to paint before it is grabbed as it is.
inline constexpr int paintWaitMilliseconds = 3000;

// One picture of a page. Made before its HTML is known, so that the web
// engine starts while the HTML is still being made.
class PageSnapshot {
 public:
  PageSnapshot();
  ~PageSnapshot();
  PageSnapshot(const PageSnapshot&) = delete;
  PageSnapshot& operator=(const PageSnapshot&) = delete;

  // Loads `html` into the page, `viewSize` pixels large, and calls `done`
  // once with its picture, or with none when the page did not load or
  // could not be grabbed. Once only; the event loop must run. The snapshot
  // must live until `done` has been called.
  void draw(const QByteArray& html, QSize viewSize, std::function<void(std::optional<QImage>)> done);

 private:
  class Run;
  Run* run_;
};

// `page` scaled to fit `size` × `size` with its aspect kept (each side
// rounded, at least 1 pixel).
QImage fitThumbnail(const QImage& page, int size);
// The thumbnail's size: `pageSize` scaled to fit `size` × `size`.
QSize thumbnailSize(QSize pageSize, int size);

}  // namespace nv::thumbnailer
