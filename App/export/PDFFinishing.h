// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The last step of a PDF export: the check that the printed file shows
// something, the page colour painted under every page, and the write of the
// chosen file, which keeps its old bytes on every failure. Main thread only.
#include <QHashFunctions>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "Platform/files/FileError.h"
#include "Platform/graphics/Color.h"

namespace nv {

namespace platform {
class FileCoordinator;
class PdfFile;
class PdfRaster;
}  // namespace platform

// The failures of a PDF export of its own making.
class PDFExportError {
 public:
  enum Case { load, emptyOutput };

  PDFExportError(Case value) : value_(value) {}
  Case value() const { return value_; }
  // The sentence for the user, in the current language.
  QString description() const;

  bool operator==(const PDFExportError&) const = default;
  friend size_t qHash(PDFExportError error, size_t seed = 0) { return ::qHash(int(error.value_), seed); }

 private:
  Case value_;
};

// What a PDF export fails with: its own error or a file error.
using PDFExportFailure = std::variant<platform::FileError, PDFExportError>;
QString failureDescription(const PDFExportFailure& failure);

// Checks, paints and writes the printed file `from` to `to`: a file without
// pages, or without visible content when `expectContent` is set, is
// emptyOutput; a background other than "#FFFFFF" is painted under each
// page; then `to` is replaced through the coordinator. `to` is untouched on
// every failure. A background of none counts as white and is not painted.
platform::Result<void, PDFExportFailure> finishPDFExport(const QString& from, const QString& to,
                                                         const std::optional<platform::Color>& background,
                                                         bool expectContent, platform::FileCoordinator& coordinator);
platform::Result<void, PDFExportFailure> finishPDFExport(const QString& from, const QString& to,
                                                         const std::optional<platform::Color>& background,
                                                         bool expectContent);

// Whether any page shows text, an image, a shading or a stroke, or holds a
// fill that draws pixels away from the background. Pages whose content
// cannot be read are passed over.
bool pdfHasVisibleContent(platform::PdfFile& file, const platform::Color& background);

// The size of the pixel test's picture of a page with this media box: the
// longer side 400 pixels, the shorter rounded up; none for a box that is
// empty or not finite.
std::optional<QSize> pdfPixelTestSize(const QRectF& mediaBox);

// Whether the page, drawn on white with its longer side 400 pixels, has a
// pixel that is neither near-white (every channel 252 or more) nor within 3
// per channel of the background. False when its media box is empty or not
// finite, or it cannot be drawn.
bool pageHasForegroundPixels(const platform::PdfFile& file, platform::PdfRaster& raster, int page,
                             const platform::Color& background);

// What an exported or printed PDF says of itself in its document
// information: the title, the author and the program that made it.
struct PDFDocumentInfo {
  QString title;
  QString author;
  QString creator;
};
// The information of a PDF of the page titled `title`: the author is the
// full name of the user's account (its GECOS field up to the first comma),
// the creator the application's name.
PDFDocumentInfo pdfDocumentInfo(const QString& title);
// Writes the non-empty fields of `info` into the file's document
// information. A file that cannot be opened stays as it is, without error;
// a failed write is fileWriteUnknown and leaves the file as it was.
platform::FileResult<void> writePDFDocumentInfo(const QString& path, const PDFDocumentInfo& info);

// Writes the repainted file over its old one.
using PDFRewrite = std::function<platform::FileResult<void>(platform::PdfFile& file, const QString& path)>;

// Paints each page's media box in `color` under the page's own content,
// leaving annotations, document information and the rest as they were. A
// file that cannot be opened or has no pages stays as it is, without error;
// a failed write is fileWriteUnknown and leaves the file as it was.
platform::FileResult<void> paintPDFBackground(const QString& path, const platform::Color& color,
                                              const PDFRewrite& rewrite = {});

}  // namespace nv
