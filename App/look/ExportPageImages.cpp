// SPDX-License-Identifier: GPL-3.0-or-later
// The export page's image loaders: every image as a data URL, read from a
// regular file only, so that a device, a FIFO or a huge file named by a
// document never stalls the page.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>

#include "App/look/ExportPage.h"
#include "Editor/documents/ImageAssets.h"
#include "Platform/posix/SystemCalls.h"
#include "Platform/text/PercentEncoding.h"

namespace nv::ExportPage {

namespace {

namespace posix = platform::posix;

// An open regular file and its size, both from the one descriptor; opened
// without blocking, so a FIFO answers at once.
struct ExportPageRegularFile {
  posix::UniqueFd fd;
  qint64 size = 0;
};

std::optional<ExportPageRegularFile> openRegularFile(const QString& path) {
  int error = 0;
  posix::UniqueFd fd = posix::openFile(path, O_RDONLY | O_NONBLOCK, 0, error);
  if (!fd) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return std::nullopt;
  return ExportPageRegularFile{std::move(fd), qint64(status.st_size)};
}

// Exactly `size` bytes from the start of the file; none when it ends sooner
// or a read fails.
std::optional<QByteArray> readExactly(int fd, qint64 size) {
  QByteArray bytes;
  bytes.resize(size);
  qint64 done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes.data() + done, size_t(size - done), done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += got;
  }
  return bytes;
}

// The file mapped when it can be, else read.
std::optional<QByteArray> readMappedOrWhole(ExportPageRegularFile& file) {
  if (file.size == 0) return QByteArray();
  QFile mapped;
  if (mapped.open(file.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    if (uchar* memory = mapped.map(0, file.size)) {
      QByteArray bytes(reinterpret_cast<const char*>(memory), file.size);
      mapped.unmap(memory);
      return bytes;
    }
  }
  return readExactly(file.fd.get(), file.size);
}

}  // namespace

std::optional<QString> imageSource(const QString& source, const std::optional<QString>& base, PreviewBudget* budget) {
  if (!budget) return exportImageSource(source, base);
  return previewImageSource(source, base, *budget).value_or(QString());
}

std::optional<QString> exportImageSource(const QString& source, const std::optional<QString>& base) {
  const QString decoded = platform::percent::decoded(source).value_or(source);
  if (decoded.startsWith(u"http://") || decoded.startsWith(u"https://") || decoded.startsWith(u"data:")) {
    return std::nullopt;
  }
  QString path;
  if (decoded.startsWith(u'/')) {
    path = decoded;
  } else {
    if (!base) return std::nullopt;
    path = base->endsWith(u'/') ? *base + decoded : *base + u'/' + decoded;
  }
  std::optional<ExportPageRegularFile> file = openRegularFile(path);
  if (!file || file->size > exportImageFileLimit) return std::nullopt;
  const std::optional<QByteArray> bytes = readExactly(file->fd.get(), file->size);
  if (!bytes) return std::nullopt;
  return dataURL(path, *bytes);
}

std::optional<QString> previewImageSource(const QString& source, const std::optional<QString>& base,
                                          PreviewBudget& budget) {
  const std::optional<QString> path = ImageAssets::file(source, base);
  if (!path) return std::nullopt;
  std::optional<ExportPageRegularFile> file = openRegularFile(*path);
  if (!file || file->size > PreviewBudget::imageFileLimit) return std::nullopt;
  if (budget.imageBytes + file->size > PreviewBudget::imageBytesLimit) return std::nullopt;
  budget.imageBytes += file->size;
  const std::optional<QByteArray> bytes = readMappedOrWhole(*file);
  if (!bytes) return std::nullopt;
  return dataURL(*path, *bytes);
}

QString dataURL(const QString& path, const QByteArray& bytes) {
  const QMimeDatabase types;
  const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  const QString name = type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
  return QStringLiteral("data:") + name + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace nv::ExportPage
