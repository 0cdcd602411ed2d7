// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/ImageInsertion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <algorithm>

#include "App/chrome/ErrorAlert.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/editorwindow/SettingsVocabulary.h"
#include "App/editorwindow/WindowSessionLookup.h"
#include "Editor/documents/ImageAssets.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "Platform/files/Paths.h"
#include "Platform/runtime/ActionRouter.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/Dialogs.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"

namespace nv::ImageInsertion {

namespace {

// Puts a chosen, pasted or dropped image into a document as Markdown. The panel path runs from
// chooseImages through a deferred turn to insertChosenImage, which gets its link from
// imageReference and sends a format command to the editor; the pasteboard path,
// insertFromPasteboard, returns the Markdown to its caller instead. Both turn a document without a
// URL away through askToSave, and both ask storageLocation where a file from outside the
// document's folder goes. Nothing is cached between calls: settings are read when a file has to be
// stored, and edit permission is asked again after each step that could change it.
platform::SceneWindow* keyWindow() { return platform::WindowEnvironment::shared().keyWindow(); }

// A sheet on `window`, else on the key window, else application-modal.
void showErrorAlert(const platform::FileError& error, QWidget* window) {
  const platform::AlertSpec alert = makeErrorAlert(error);
  if (QWidget* sheetOn = window ? window : keyWindow()) {
    platform::Dialogs::shared().beginAlert(sheetOn, alert, {});
  } else {
    platform::Dialogs::shared().runAlert(alert);
  }
}

// Every image type the application can read.
QStringList imageMimeTypes() {
  QStringList types;
  for (const QByteArray& type : QImageReader::supportedMimeTypes()) types.append(QString::fromLatin1(type));
  return types;
}

// The image files among the local files of `mime`, in order.
QStringList imageFiles(const QMimeData& mime) {
  QStringList images;
  for (const QUrl& url : mime.urls()) {
    // Web links among the URLs have no local path to test, so they are passed over.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    // Judged by the extension alone, lowercased first, so "Photo.PNG" is looked up as "png"; the
    // file is not opened.
    if (ImageAssets::imageExtensions().contains(platform::paths::pathExtension(path).toLower())) images.append(path);
  }
  return images;
}

}  // namespace

const std::array<StorageChoice, 5>& allStorageChoices() {
  static constexpr std::array<StorageChoice, 5> choices{StorageChoice::assets, StorageChoice::besideDocument,
                                                        StorageChoice::documentSubfolder,
                                                        StorageChoice::customSubfolder, StorageChoice::sharedFolder};
  return choices;
}

// These strings are the stored form of the setting: after a rename here, a value saved earlier is
// no longer recognised and reads as the fallback.
QString rawValue(StorageChoice choice) {
  switch (choice) {
    case StorageChoice::assets:
      return QStringLiteral("assets");
    case StorageChoice::besideDocument:
      return QStringLiteral("besideDocument");
    case StorageChoice::documentSubfolder:
      return QStringLiteral("documentSubfolder");
    case StorageChoice::customSubfolder:
      return QStringLiteral("customSubfolder");
    case StorageChoice::sharedFolder:
      return QStringLiteral("sharedFolder");
  }
  return QStringLiteral("assets");
}

std::optional<StorageChoice> storageChoice(const QString& raw) {
  // Inverts rawValue by trying each listed choice, so a choice left out of allStorageChoices could
  // be written but not read back. The match is exact: "Assets" finds nothing.
  for (StorageChoice choice : allStorageChoices())
    if (rawValue(choice) == raw) return choice;
  return std::nullopt;
}

StorageChoice storageChoice(const platform::UserDefaults& defaults) {
  const std::optional<QString> raw = defaults.string(settingskeys::attachmentLocation().key());
  return raw ? storageChoice(*raw).value_or(settingskeys::attachmentLocation().fallback)
             : settingskeys::attachmentLocation().fallback;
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
      return ImageAssetLocation::namedSubfolder(defaults.string(settingskeys::attachmentSubfolder().key())
                                                    .value_or(settingskeys::attachmentSubfolder().fallback));
    case StorageChoice::sharedFolder:
      // The one choice that can fail leaves the switch, to have its path checked below.
      break;
  }
  const std::optional<QString> shared = defaults.string(settingskeys::attachmentSharedFolder().key());
  // "/srv/pictures" passes, while "pictures" or an empty text fails. Whether the folder exists is
  // not looked at here.
  if (!shared || !shared->startsWith(QLatin1Char('/')))
    return platform::FileError::file(platform::FileErrorCode::fileNoSuchFile, QString());
  return ImageAssetLocation::sharedFolder(QUrl::fromLocalFile(*shared));
}

void chooseImages(const std::optional<QString>& documentURL, std::function<bool()> canEdit,
                  const platform::UserDefaults& defaults) {
  // An empty std::function throws when called, so it is tested before it is asked.
  if (!canEdit || !canEdit() || !hasEditableDocument()) return;
  platform::OpenPanelSpec panel;
  panel.canChooseFiles = true;
  panel.canChooseDirectories = false;
  panel.allowsMultipleSelection = false;
  if (documentURL) panel.directory = platform::paths::deletingLastComponent(*documentURL);
  panel.allowedMimeTypes = imageMimeTypes();
  // Taken before the panel runs, since the key window may be another one afterwards. The QPointer
  // turns null if the window is destroyed meanwhile.
  const QPointer<platform::SceneWindow> window = keyWindow();
  const QStringList chosen = platform::Dialogs::shared().runOpenPanel(panel);
  if (chosen.isEmpty()) return;
  // After the panel has gone: the window comes to the front and takes the command.
  const QPointer<const platform::UserDefaults> store = &defaults;
  // The lambda outlives this call, so it holds its own copies of the file, the URL and the
  // callback. A window that has gone arrives as null and ends the insertion; a suite that has gone
  // is replaced by the standard one.
  platform::Scheduler::instance().performNextTurn(
      platform::RunMode::common, [file = chosen.first(), canEdit = std::move(canEdit), window, documentURL, store] {
        insertChosenImage(file, canEdit, window.data(), documentURL,
                          store ? *store : platform::UserDefaults::standard());
      });
}

void insertChosenImage(const QString& file, const std::function<bool()>& canEdit, platform::SceneWindow* window,
                       const std::optional<QString>& documentURL, const platform::UserDefaults& defaults) {
  if (!window || !canEdit || !canEdit()) return;
  if (!window->isVisible()) return;
  // The user may have switched notes since the panel opened. This comes before imageReference,
  // which can store a copy, so no file is placed for a document no longer shown. A window without
  // a session skips the test.
  if (const WorkspaceSession* session = windowSession(window); session && !sessionShowsDocument(*session, documentURL))
    return;
  const std::optional<QString> path = imageReference(file, documentURL, window, defaults);
  if (!path) return;
  // Escaped as a pasted image's is, so that "]" in a file name keeps the link whole.
  const QString alt =
      ImageAssets::escapedAlternativeText(platform::paths::deletingExtension(platform::paths::lastComponent(file)));
  // Asked again because storing the file came in between; a refusal here leaves the window where
  // it is.
  if (!canEdit()) return;
  // The request below names no window, so the intended one has to be in front before it is sent.
  window->makeKeyAndOrderFront();
  if (canEdit() && hasEditableDocument()) MarkdownFormatRequest::send(MarkdownFormatCommand::image(*path, alt));
}

std::optional<QString> imageReference(const QString& file, const std::optional<QString>& documentURL,
                                      platform::SceneWindow* window, const platform::UserDefaults& defaults) {
  if (!documentURL) {
    askToSave();
    return std::nullopt;
  }
  const QString folder = platform::paths::deletingLastComponent(*documentURL);
  // A file already in the folder needs no copy, so the storage settings are not read and cannot
  // fail it.
  if (ImageAssets::isInsideDocumentFolder(file, *documentURL)) return ImageAssets::reference(file, folder);
  const platform::FileResult<ImageAssetLocation> location = storageLocation(defaults);
  const platform::FileResult<QString> placed =
      location ? ImageAssets::place(file, *documentURL, location.value()) : location.error();
  if (!placed) {
    showErrorAlert(placed.error(), window);
    return std::nullopt;
  }
  return ImageAssets::reference(placed.value(), folder);
}

std::optional<QString> insertFromPasteboard(const QMimeData& mime, const std::optional<QString>& documentURL,
                                            const platform::UserDefaults& defaults) {
  // Tested before the URL, so that pasting plain text into an untitled document raises no save
  // alert.
  if (!ImageAssets::pasteIsImage(mime)) return std::nullopt;
  if (!documentURL) {
    askToSave();
    return std::nullopt;
  }

  const QStringList images = imageFiles(mime);
  // all_of is true for an empty list, so without the first test a pasted bitmap with no file
  // behind it would count as inside and give an empty text.
  const bool allInside = !images.isEmpty() && std::all_of(images.begin(), images.end(), [&](const QString& path) {
    return ImageAssets::isInsideDocumentFolder(path, *documentURL);
  });
  // All or nothing: with two files inside and one outside, the whole pasteboard goes to embed
  // below.
  if (allInside) {
    const QString folder = platform::paths::deletingLastComponent(*documentURL);
    QStringList texts;
    for (const QString& path : images) texts.append(ImageAssets::markdown(path, folder));
    // A blank line between images makes each its own Markdown paragraph; a single image gets none.
    return texts.join(QStringLiteral("\n\n"));
  }

  const platform::FileResult<ImageAssetLocation> location = storageLocation(defaults);
  const platform::FileResult<std::optional<QString>> embedded =
      location ? ImageAssets::embed(mime, *documentURL, location.value(), QDateTime::currentDateTime())
               : location.error();
  if (!embedded) {
    showErrorAlert(embedded.error(), nullptr);
    return std::nullopt;
  }
  // Can still be empty without an alert, when embed succeeds but has nothing to insert.
  return embedded.value();
}

// Only offers to save: the callers return nothing at once, and the image is not inserted after the
// save, so the user has to add it again.
void askToSave() {
  platform::AlertSpec alert;
  alert.messageText = QCoreApplication::translate("ImageInsertion", "Save the document before adding images");
  alert.informativeText = QCoreApplication::translate(
      "ImageInsertion", "Save the document first so image references have a location on disk.");
  alert.buttons = {QCoreApplication::translate("ImageInsertion", "Save\u2026"),
                   QCoreApplication::translate("ImageInsertion", "Cancel")};
  // Buttons count from zero, so Escape answers as Cancel; the handler below acts on 0 alone.
  alert.escapeButton = 1;
  // Captures nothing, so it can run after this function has returned, as it does for a sheet.
  const auto answered = [](int button) {
    if (button != 0) return;
    // Once the alert has gone, so that the focus is back in the document's window.
    platform::Scheduler::instance().performNextTurn(platform::RunMode::common,
                                                    [] { platform::actionrouter::send(saveDocumentAction()); });
  };
  if (platform::SceneWindow* window = keyWindow()) {
    platform::Dialogs::shared().beginAlert(window, alert, answered);
  } else {
    answered(platform::Dialogs::shared().runAlert(alert));
  }
}

bool sessionShowsDocument(const WorkspaceSession& session, const std::optional<QString>& documentURL) {
  if (!session.isShowingWorkingDocument()) return false;
  const WorkspaceDocument* document = session.document();
  // With one side absent the answer is false, with both absent true. Past this line both are
  // present, which the dereferences below rely on.
  if (!document || !documentURL) return !document && !documentURL;
  // Compared as files: links resolved, paths standardised.
  return platform::paths::canonical(document->url()) == platform::paths::canonical(*documentURL);
}

}  // namespace nv::ImageInsertion
