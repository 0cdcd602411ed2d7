#include "Editor/documents/ImageAssets.h"

namespace nv::ImageAssets {

const QSet<QString>& imageExtensions() {
  static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("bmp"),
                                        QStringLiteral("svg")};
  return extensions;
}

}  // namespace nv::ImageAssets
