// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Images put into a document as links relative to its folder: one chosen in
// the image panel, or those pasted or dropped on the editor. Files inside
// the document's folder are linked where they are; anything else is stored
// where the settings say ("attachmentLocation", "attachmentSubfolder",
// "attachmentSharedFolder" of the standard suite, read at every use). An
// untitled document asks to be saved first; a failure to store shows an
// alert. Main thread only.
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "Editor/documents/ImageAssetLocation.h"
#include "Platform/files/FileError.h"
#include "Platform/files/UserDefaults.h"

class QMimeData;

namespace nv {

class WorkspaceSession;

namespace platform {
class SceneWindow;
}

namespace ImageInsertion {

enum class StorageChoice { assets, besideDocument, documentSubfolder, customSubfolder, sharedFolder };

// In declaration order.
const std::array<StorageChoice, 5>& allStorageChoices();
QString rawValue(StorageChoice choice);
std::optional<StorageChoice> storageChoice(const QString& rawValue);
// The choice stored under "attachmentLocation"; anything else is `assets`.
StorageChoice storageChoice(const platform::UserDefaults& defaults);

// Where the settings put images. A shared folder that is missing or not
// absolute fails with fileNoSuchFile.
platform::FileResult<ImageAssetLocation> storageLocation(
    const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// The image panel for one image file, starting in the document's folder;
// the chosen file is inserted on the next main turn into the window that
// was key when the panel opened. Does nothing unless `canEdit` and the
// front window allow editing.
void chooseImages(const std::optional<QString>& documentURL, std::function<bool()> canEdit,
                  const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// Sends the image command for `file` to `window`'s editor, when the window
// is still shown, editable and (a workspace window) shows that document.
void insertChosenImage(const QString& file, const std::function<bool()>& canEdit, platform::SceneWindow* window,
                       const std::optional<QString>& documentURL,
                       const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// The link path of `file` from the document's folder, storing a copy first
// when it lies outside; nothing after the save-first alert (untitled) or
// the error alert (shown on `window`, else on the key window).
std::optional<QString> imageReference(const QString& file, const std::optional<QString>& documentURL,
                                      platform::SceneWindow* window,
                                      const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// The Markdown for the images on `mime`, for the document at `documentURL`;
// nothing when `mime` holds no image, or after an alert (untitled document,
// images that cannot be stored). Image files that all lie inside the
// document's folder are referenced where they are.
std::optional<QString> insertFromPasteboard(
    const QMimeData& mime, const std::optional<QString>& documentURL,
    const platform::UserDefaults& defaults = platform::UserDefaults::standard());

// "Save the document before adding images": "Save…" sends "saveDocument"
// along the focus chain once the alert is gone.
void askToSave();

// Whether the workspace session shows its working document (no preview)
// and that document is the one at `documentURL` (both absent count as one).
bool sessionShowsDocument(const WorkspaceSession& session, const std::optional<QString>& documentURL);

// The action the save-first alert sends.
inline QString saveDocumentAction() { return QStringLiteral("saveDocument"); }

}  // namespace ImageInsertion
}  // namespace nv
