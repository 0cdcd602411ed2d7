// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/pdf/PdfRaster.h"

#include <QPainter>
#include <QPdfDocument>

namespace nv::platform {

struct PdfRaster::Data {
  QPdfDocument document;
};

PdfRaster::PdfRaster(std::unique_ptr<Data> data) : d_(std::move(data)) {}
PdfRaster::~PdfRaster() = default;

std::unique_ptr<PdfRaster> PdfRaster::open(const QString& path) {
  auto data = std::make_unique<Data>();
  // A PdfRaster exists only around a loaded document, so pageCount and render need no check for
  // that.
  if (data->document.load(path) != QPdfDocument::Error::None) return nullptr;
  return std::unique_ptr<PdfRaster>(new PdfRaster(std::move(data)));
}

int PdfRaster::pageCount() const { return d_->document.pageCount(); }

QImage PdfRaster::render(int page, QSize size) const {
  Q_ASSERT(page >= 0 && page < pageCount());
  QPdfDocumentRenderOptions options;
  options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::TextAliased |
                         QPdfDocumentRenderOptions::RenderFlag::ImageAliased |
                         QPdfDocumentRenderOptions::RenderFlag::PathAliased);
  const QImage drawn = d_->document.render(page, size, options);
  // A picture of another size counts as a failure, so the caller gets exactly `size` or a null
  // image.
  if (drawn.isNull() || drawn.size() != size) return {};
  // QtPdf draws onto a transparent picture.
  QImage picture(size, QImage::Format_RGBA8888);
  // A new QImage has uninitialised pixels, so it must be filled before drawing. Transparent parts
  // of the page then show opaque white.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawImage(0, 0, drawn);
  // The painter must let go of the picture before it is returned, since the return takes place
  // before the painter's destructor runs.
  painter.end();
  return picture;
}

}  // namespace nv::platform
