// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/LocalImageProvider.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>

#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/ImagePreviewDecoder.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/PercentEncoding.h"

namespace nv {

namespace {

// Qt refuses images above a process-wide allocation limit (256 MB by
// default); raised as for the image preview, so that every image within
// the pixel limit (up to 8 bytes a pixel) decodes.
constexpr int localImageAllocationLimitMb = 1024;

bool localImageWithinPixelLimit(QSize size) {
  if (size.width() < 1 || size.height() < 1) return false;
  return qint64(size.width()) * size.height() <= ImagePreviewDecoder::maxPixelCount;
}

}  // namespace

platform::PictureRef LocalImageProvider::image(const EmbeddedImageRequest& request) {
  const QString name = platform::percent::decoded(request.name).value_or(request.name);
  if (name.startsWith(QLatin1StringView("http://")) || name.startsWith(QLatin1StringView("https://"))) return nullptr;
  // No file has a NUL in its path; the system would cut the path there.
  if (name.contains(QChar(u'\0'))) return nullptr;
  if (name.startsWith(u'/')) return loadPicture(name);
  if (!directory) return nullptr;
  return loadPicture(*directory + u'/' + name);
}

ServiceFingerprint LocalImageProvider::fingerprint() { return qHash(directory.value_or(QString()), 0); }

std::optional<QString> LocalImageProvider::fileURL(const EmbeddedImageRequest& request) {
  return ImageAssets::file(request.name, directory);
}

platform::PictureRef LocalImageProvider::loadPicture(const QString& path) {
  // Never blocks in open: a FIFO without a writer opens at once and is
  // refused below, like every file that is not a regular one.
  int error = 0;
  const platform::posix::UniqueFd fd = platform::posix::openFile(path, O_RDONLY | O_NONBLOCK, 0, error);
  if (!fd) return nullptr;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  if (quint64(status.st_size) > ImagePreviewDecoder::maxFileSize) return nullptr;

  QFile file;
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return nullptr;
  QImageReader reader(&file);
  reader.setAutoTransform(true);
  // The size from the header, before anything is decoded.
  const QSize declared = reader.size();
  if (declared.isValid() && !localImageWithinPixelLimit(declared)) return nullptr;
  if (QImageReader::allocationLimit() < localImageAllocationLimitMb)
    QImageReader::setAllocationLimit(localImageAllocationLimitMb);
  QImage decoded = reader.read();
  if (decoded.isNull() || !localImageWithinPixelLimit(decoded.size())) return nullptr;
  return platform::Picture::fromImage(std::move(decoded));
}

}  // namespace nv
