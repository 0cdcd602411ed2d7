#include "App/editorwindow/ImageInsertion.h"

#include <QDateTime>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "Editor/documents/ImageAssets.h"
#include "Platform/files/Paths.h"
#include "Platform/files/UserDefaults.h"

namespace nv::ImageInsertion {

StorageChoice storageChoice(const platform::UserDefaults& defaults) {
  const QString raw = defaults.string(QStringLiteral("attachmentLocation")).value_or(QString());
  if (raw == QStringLiteral("besideDocument")) return StorageChoice::besideDocument;
  if (raw == QStringLiteral("documentSubfolder")) return StorageChoice::documentSubfolder;
  if (raw == QStringLiteral("customSubfolder")) return StorageChoice::customSubfolder;
  if (raw == QStringLiteral("sharedFolder")) return StorageChoice::sharedFolder;
  return StorageChoice::assets;
}

platform::FileResult<ImageAssetLocation> storageLocation(const platform::UserDefaults& defaults) {
  switch (storageChoice(defaults)) {
    case StorageChoice::assets:
      return ImageAssetLocation::namedSubfolder(ImageAssets::folderName());
    case StorageChoice::besideDocument:
      return ImageAssetLocation::besideDocument();
    case StorageChoice::documentSubfolder:
      return ImageAssetLocation::documentSubfolder();
    case StorageChoice::customSubfolder:
      return ImageAssetLocation::namedSubfolder(
          defaults.string(QStringLiteral("attachmentSubfolder")).value_or(ImageAssets::folderName()));
    case StorageChoice::sharedFolder:
      break;
  }
  const std::optional<QString> shared = defaults.string(QStringLiteral("attachmentSharedFolder"));
  if (!shared || !shared->startsWith(QLatin1Char('/')))
    return platform::FileError::file(platform::FileErrorCode::fileNoSuchFile, shared.value_or(QString()));
  return ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(*shared));
}

std::optional<QString> insertFromPasteboard(const QMimeData& mime, const std::optional<QString>& documentPath,
                                            const platform::UserDefaults& defaults) {
  if (!ImageAssets::pasteIsImage(mime)) return std::nullopt;
  if (!documentPath) return std::nullopt;

  QStringList images;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (ImageAssets::imageExtensions().contains(platform::paths::pathExtension(path).toLower())) images.append(path);
  }
  const bool allInside = !images.isEmpty() && std::all_of(images.begin(), images.end(), [&](const QString& path) {
    return ImageAssets::isInsideDocumentFolder(path, *documentPath);
  });
  if (allInside) {
    const QString folder = platform::paths::deletingLastComponent(*documentPath);
    QStringList texts;
    for (const QString& path : images) texts.append(ImageAssets::markdown(path, folder));
    return texts.join(QStringLiteral("\n\n"));
  }

  platform::FileResult<ImageAssetLocation> location = storageLocation(defaults);
  if (!location) return std::nullopt;
  platform::FileResult<std::optional<QString>> embedded =
      ImageAssets::embed(mime, *documentPath, location.value(), QDateTime::currentDateTime());
  if (!embedded) return std::nullopt;
  return embedded.value();
}

std::optional<QString> insertFromPasteboard(const QMimeData& mime, const std::optional<QString>& documentPath) {
  return insertFromPasteboard(mime, documentPath, platform::UserDefaults::standard());
}

}  // namespace nv::ImageInsertion
