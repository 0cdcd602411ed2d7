#pragma once
// Images placed next to documents.
#include <QSet>
#include <QString>

namespace nv::ImageAssets {

// The lower-case extensions, without the dot, of the files that count as
// images: png, jpg, jpeg, gif, webp, heic, tiff, tif, bmp, svg.
const QSet<QString>& imageExtensions();

}  // namespace nv::ImageAssets
