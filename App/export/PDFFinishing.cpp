// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/PDFFinishing.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <cmath>

#include "App/look/ThemeLook.h"
#include "App/shell/DefaultFolder.h"
#include "Platform/files/FileCoordinator.h"
#include "Platform/files/FileWriting.h"
#include "Platform/pdf/PdfFile.h"
#include "Platform/pdf/PdfRaster.h"

namespace nv {

using platform::Color;
using platform::FileError;
using platform::FileErrorCode;
using platform::FileResult;
using platform::PdfFile;
using platform::PdfRaster;

namespace {

// Text showing, XObjects, inline images, shadings, strokes and fill-and-stroke.
bool isPDFPaintOperator(QByteArrayView name) {
  // Plain fills are left out, because a filled area may be nothing but the page's background.
  static constexpr const char* paints[] = {"Tj", "TJ", "'", "\"", "Do", "EI", "sh", "S", "s", "B", "B*", "b", "b*"};
  for (const char* paint : paints) {
    if (name == paint) return true;
  }
  return false;
}

// These operators alone do not prove content; pdfHasVisibleContent follows them up with the pixel
// test.
bool isPDFFillOperator(QByteArrayView name) { return name == "f" || name == "F" || name == "f*"; }

// A number in content-stream syntax: no exponent, at most six decimals.
QByteArray pdfNumberText(double value) {
  // The fixed format always has a point, so trimming zeros stops there: 612 goes from "612.000000"
  // through "612." to "612", and 0.5 ends as "0.5".
  QByteArray text = QByteArray::number(value, 'f', 6);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0", which is
  // written as "0".
  return text == "-0" ? QByteArray("0") : text;
}

// The page's background: its media box filled in `color`, the graphics
// state kept.
QByteArray pdfBackgroundContent(const QRectF& box, const QColor& color) {
  // White on a 612 by 792 page gives "q 1 1 1 rg 0 0 612 792 re f Q". The q and Q restore the fill
  // colour for what follows, and the newline separates it from the next operator.
  return "q " + pdfNumberText(color.redF()) + ' ' + pdfNumberText(color.greenF()) + ' ' + pdfNumberText(color.blueF()) +
         " rg " + pdfNumberText(box.x()) + ' ' + pdfNumberText(box.y()) + ' ' + pdfNumberText(box.width()) + ' ' +
         pdfNumberText(box.height()) + " re f Q\n";
}

}  // namespace

QString PDFExportError::description() const {
  switch (value_) {
    case load:
      return QCoreApplication::translate("PDFExportError", "The document could not be prepared for printing.");
    case emptyOutput:
      return QCoreApplication::translate("PDFExportError", "The PDF export did not produce any document content.");
  }
  return {};
}

QString failureDescription(const PDFExportFailure& failure) {
  if (const auto* own = std::get_if<PDFExportError>(&failure)) return own->description();
  return std::get<FileError>(failure).localizedDescription();
}

std::optional<QSize> pdfPixelTestSize(const QRectF& mediaBox) {
  const double longer = std::max(mediaBox.width(), mediaBox.height());
  // Written as !(x > 0) so that NaN is rejected along with zero and negative sides.
  if (!std::isfinite(longer) || longer <= 0 || !(mediaBox.width() > 0) || !(mediaBox.height() > 0)) return std::nullopt;
  // The longer side becomes 400 pixels: 612 by 792 gives 309.09 and 400, so 310 by 400. Rounding
  // up keeps a very narrow page at least one pixel wide.
  return QSize(int(std::ceil(mediaBox.width() / longer * 400)), int(std::ceil(mediaBox.height() / longer * 400)));
}

bool pageHasForegroundPixels(const PdfFile& file, PdfRaster& raster, int page, const Color& background) {
  const std::optional<QRectF> box = file.mediaBox(page);
  const std::optional<QSize> size = box ? pdfPixelTestSize(*box) : std::nullopt;
  // A page without a usable box, or one the raster does not have, counts as having no foreground.
  if (!size || page >= raster.pageCount()) return false;
  const QImage picture = raster.render(page, *size);
  if (picture.isNull()) return false;

  const QColor reference = background.toQColor().toRgb();
  const int red = int(std::round(reference.redF() * 255));
  const int green = int(std::round(reference.greenF() * 255));
  const int blue = int(std::round(reference.blueF() * 255));
  for (int y = 0; y < picture.height(); ++y) {
    // Reads four bytes per pixel with red, green and blue first, so render must deliver that
    // layout.
    const uchar* pixel = picture.constScanLine(y);
    for (int x = 0; x < picture.width(); ++x, pixel += 4) {
      // Near-white pixels count as bare paper whatever the background colour is.
      if (pixel[0] >= 252 && pixel[1] >= 252 && pixel[2] >= 252) continue;
      // One channel more than 3 away from the background is enough: against 30, values from 27 to
      // 33 still match and 34 is foreground.
      if (std::abs(pixel[0] - red) > 3 || std::abs(pixel[1] - green) > 3 || std::abs(pixel[2] - blue) > 3) return true;
    }
  }
  return false;
}

// Scans each page's operators first and renders only pages that have fills but no other painting.
// The first page with content ends the search.
bool pdfHasVisibleContent(PdfFile& file, const Color& background) {
  std::unique_ptr<PdfRaster> raster;  // loaded for the first page that needs the pixel test
  bool rasterTried = false;
  for (int page = 0; page < file.pageCount(); ++page) {
    bool painted = false;
    bool filled = false;
    const bool scanned = file.scanOperators(page, [&](QByteArrayView name) {
      if (isPDFPaintOperator(name)) painted = true;
      if (isPDFFillOperator(name)) filled = true;
    });
    // A page whose operators cannot be scanned does not count as content.
    if (!scanned) continue;
    if (painted) return true;
    if (!filled) continue;
    // Remembers the attempt, not the result, so a file the raster cannot open is not tried again
    // for every page.
    if (!rasterTried) {
      raster = PdfRaster::open(file.path());
      rasterTried = true;
    }
    if (raster && pageHasForegroundPixels(file, *raster, page, background)) return true;
  }
  return false;
}

PDFDocumentInfo pdfDocumentInfo(const QString& title) {
  QString author;
  if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_gecos) {
    // The account's comment field is a comma-separated list that starts with the full name: "Full
    // Name,Room 12" gives "Full Name". The text is copied at once, as getpwuid may reuse its
    // storage.
    author = QString::fromLocal8Bit(account->pw_gecos).section(u',', 0, 0).trimmed();
  }
  return {title.trimmed(), author, DefaultFolder::appName()};
}

FileResult<void> writePDFDocumentInfo(const QString& path, const PDFDocumentInfo& info) {
  std::unique_ptr<PdfFile> file = PdfFile::open(path);
  // The information is optional: a file that does not open, or an entry that is refused, leaves
  // the file on disk unchanged and still counts as success. Only a failed write is an error.
  if (!file) return {};
  const std::pair<QByteArray, QString> entries[] = {
      {"/Title", info.title}, {"/Author", info.author}, {"/Creator", info.creator}};
  for (const auto& [key, value] : entries) {
    // Empty values are skipped, so an account without a name adds no author.
    if (!value.isEmpty() && !file->setInformation(key, value)) return {};
  }
  if (!file->write(path)) return FileError::file(FileErrorCode::fileWriteUnknown, QString());
  return {};
}

FileResult<void> paintPDFBackground(const QString& path, const Color& color, const PDFRewrite& rewrite) {
  std::unique_ptr<PdfFile> file = PdfFile::open(path);
  if (!file || file->pageCount() == 0) return {};
  const QColor fill = color.toQColor().toRgb();
  for (int page = 0; page < file->pageCount(); ++page) {
    const std::optional<QRectF> box = file->mediaBox(page);
    if (!box) continue;
    // Put before the page's own content so that it is painted underneath. A refusal returns before
    // anything is written, so the file never gets only some of its pages filled.
    if (!file->prependContent(page, pdfBackgroundContent(*box, fill))) return {};
  }
  // A given rewrite takes the place of the plain write and receives the changed document; its
  // failure is reported as the same general write error.
  const FileResult<void> written = rewrite ? rewrite(*file, path) : file->write(path);
  if (!written) return FileError::file(FileErrorCode::fileWriteUnknown, QString());
  return {};
}

platform::Result<void, PDFExportFailure> finishPDFExport(const QString& from, const QString& to,
                                                         const std::optional<Color>& background, bool expectContent,
                                                         platform::FileCoordinator& coordinator) {
  {
    // The inner block closes this document before paintPDFBackground opens and rewrites the same
    // path.
    std::unique_ptr<PdfFile> file = PdfFile::open(from);
    if (!file || file->pageCount() == 0) return PDFExportFailure(PDFExportError::emptyOutput);
    // Without a background the pixel test compares with white.
    if (expectContent && !pdfHasVisibleContent(*file, background.value_or(Color::whiteColor())))
      return PDFExportFailure(PDFExportError::emptyOutput);
  }
  // White needs no fill, so the file is left as it came.
  if (background && hexString(*background) != QLatin1String("#FFFFFF")) {
    const FileResult<void> painted = paintPDFBackground(from, *background);
    if (!painted) return PDFExportFailure(painted.error());
  }
  // Read only after the painting, so that the bytes include the background.
  FileResult<QByteArray> bytes = platform::readWholeFile(from, true);
  if (!bytes) return PDFExportFailure(bytes.error());

  // The coordinator's result covers the coordination; a failed write inside the callback has to be
  // carried out through this variable.
  std::optional<FileError> writeError;
  const FileResult<void> coordinated = coordinator.coordinateWriting(
      to, platform::FileCoordinatorWritingOptions::forReplacing, [&](const QString& path) {
        // Writes to the path the coordinator hands in, which need not be the one asked for.
        const FileResult<void> written = platform::writeAtomically(path, bytes.value());
        if (!written) writeError = written.error();
      });
  if (!coordinated) return PDFExportFailure(coordinated.error());
  if (writeError) return PDFExportFailure(*writeError);
  return {};
}

platform::Result<void, PDFExportFailure> finishPDFExport(const QString& from, const QString& to,
                                                         const std::optional<Color>& background, bool expectContent) {
  return finishPDFExport(from, to, background, expectContent, platform::FileCoordinator::defaultCoordinator());
}

}  // namespace nv
