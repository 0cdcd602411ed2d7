#pragma once
// Images pasted or dropped into a document: stored where the settings say
// ("attachmentLocation", "attachmentSubfolder", "attachmentSharedFolder" of
// the standard suite) and answered as the Markdown references to insert.
// Main thread only.
#include <QString>
#include <optional>

#include "Editor/documents/ImageAssetLocation.h"
#include "Platform/files/FileError.h"

class QMimeData;

namespace nv::platform {
class UserDefaults;
}

namespace nv::ImageInsertion {

enum class StorageChoice { assets, besideDocument, documentSubfolder, customSubfolder, sharedFolder };

// The choice stored under "attachmentLocation"; anything else is `assets`.
StorageChoice storageChoice(const platform::UserDefaults& defaults);
// Where the settings put images. A shared folder that is missing or not
// absolute fails with fileNoSuchFile.
platform::FileResult<ImageAssetLocation> storageLocation(const platform::UserDefaults& defaults);

// The Markdown for the images on `mime`, for the document at `documentPath`;
// nothing when `mime` holds no image, without a document path, or when the
// images cannot be stored. Image files that all lie inside the document's
// folder are referenced where they are; anything else is stored at the
// settings' location.
std::optional<QString> insertFromPasteboard(const QMimeData& mime, const std::optional<QString>& documentPath,
                                            const platform::UserDefaults& defaults);
std::optional<QString> insertFromPasteboard(const QMimeData& mime, const std::optional<QString>& documentPath);

}  // namespace nv::ImageInsertion
