// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's document windows as the shared library sees them: open
// a file as a document and show it, the documents held, and per document
// its file, unsaved changes and closing. The application installs its
// controller; until then there is none. Main thread only.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace nv::platform {

class SceneWindow;

class DocumentController {
 public:
  class Document {
   public:
    virtual ~Document() = default;
    // The file, or nothing for an untitled document never saved.
    virtual std::optional<QString> fileURL() const = 0;
    virtual bool hasUnsavedChanges() const = 0;
    virtual void close() = 0;
  };

  // Reports the opened document (also one that was open already), or null
  // when the file could not be opened; always later, on the main thread.
  using OpenCompletion = std::function<void(Document* opened)>;
  // The same, also telling whether the document was open before the request.
  using OpenReply = std::function<void(Document* opened, bool wasAlreadyOpen)>;

  virtual ~DocumentController() = default;
  virtual void openDocument(const QString& path, bool display, OpenCompletion completion) = 0;
  // The same, for the controller's own entry points (dropped files, files
  // handed to the application): a failure is also shown to the user. By
  // default, openDocument.
  virtual void openDocumentPresentingError(const QString& path, bool display, OpenCompletion completion);
  // openDocument, answering whether the document was open already. By
  // default, whether it was among the documents held when asked.
  virtual void openDocumentReplying(const QString& path, bool display, OpenReply reply);
  // Every document held now, in no particular order.
  virtual QList<Document*> documents() const = 0;

  // The windows showing `document`, in order; none by default.
  virtual QList<SceneWindow*> windows(Document& document) const;
  // Makes the document's windows when it has none; nothing by default.
  virtual void makeWindows(Document& document);
  // Shows the document's windows; nothing by default.
  virtual void showWindows(Document& document);
  // The files opened lately, newest first; none by default.
  virtual QList<QString> recentDocumentURLs() const;

  // The installed controller, or null.
  static DocumentController* shared();
  // Installs `controller` (null removes it); the caller keeps ownership.
  static void setShared(DocumentController* controller);
};

}  // namespace nv::platform
