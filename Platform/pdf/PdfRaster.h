// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PDF pages drawn into pictures with QtPdf. Main thread only.
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace nv::platform {

class PdfRaster {
 public:
  // The file at `path`; none when QtPdf cannot load it.
  static std::unique_ptr<PdfRaster> open(const QString& path);
  ~PdfRaster();
  PdfRaster(const PdfRaster&) = delete;
  PdfRaster& operator=(const PdfRaster&) = delete;

  int pageCount() const;

  // The page (counted from 0) drawn to fill `size` with text, images and
  // paths aliased, over opaque white, as RGBA8888; a null image when it
  // cannot be drawn. Annotations are not drawn.
  QImage render(int page, QSize size) const;

 private:
  struct Data;
  explicit PdfRaster(std::unique_ptr<Data> data);
  std::unique_ptr<Data> d_;
};

}  // namespace nv::platform
