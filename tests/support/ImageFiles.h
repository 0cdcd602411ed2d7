// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Image files in a temporary folder and a provider that finds them by
// reference and counts what it was asked.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "MarkdownEngine/services/EditorServices.h"

namespace nv::testing {

class FolderImageProvider final : public EmbeddedImageProvider {
 public:
  explicit FolderImageProvider(QString folder) : folder_(std::move(folder)) {}

  platform::PictureRef image(const EmbeddedImageRequest&) override { return nullptr; }
  ServiceFingerprint fingerprint() override { return 0; }
  // Every reference names a file in the folder, whether it exists or not;
  // "nowhere" names none.
  std::optional<QString> fileURL(const EmbeddedImageRequest& request) override {
    asked << request.name;
    if (request.name == QLatin1String("nowhere")) return std::nullopt;
    return QDir(folder_).filePath(request.name);
  }

  QStringList asked;

 private:
  QString folder_;
};

class ImageFiles {
 public:
  ImageFiles() : provider(std::make_shared<FolderImageProvider>(dir.path())) {}

  // A sparse file of `size` zero bytes.
  QString sized(const QString& name, qint64 size) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return file.fileName();
  }

  // A small PNG picture; returns its bytes.
  QByteArray png(const QString& name, QColor color = Qt::red) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return bytes;
  }

  QString path(const QString& name) const { return QDir(dir.path()).canonicalPath() + QLatin1Char('/') + name; }

  QTemporaryDir dir;
  std::shared_ptr<FolderImageProvider> provider;
};

}  // namespace nv::testing
