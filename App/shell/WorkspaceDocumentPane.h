// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open document of a workspace window: the sync error banner, the sync
// conflict banner and the disk banner (each only while the pane is active;
// the disk banner while another program's change or removal of the file
// holds the unsaved text back and the choice was not put off, or while the
// disk refuses the document's saves) and the one-time notice that changes
// on disk are looked for by polling, above the same
// editor pane a document window shows, given the workspace's inputs. It
// owns the sheet that shows the conflicting versions.
//
// The workspace keeps one pane while a document is open and hands it the
// next document through setInputs, so its view state (the editor's, the
// versions request) lives on. The banners follow the document: an
// evaluation reads the observed error, versions and url, and a change of
// any of them, of the theme setting or of the appearance schedules one
// evaluation on the next main turn. Main thread only.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/notes/EditorSide.h"
#include "App/shell/CloudConflict.h"

class QPushButton;

namespace nv {

class CloudVersionsView;
class DocumentIndex;
class FindModel;
class WindowStyleSource;
class WorkspaceBanner;
class WorkspaceDocument;

class WorkspaceDocumentPane : public QWidget {
 public:
  struct Inputs {
    QPointer<WorkspaceDocument> document;  // kept alive by the session
    QString editorID;                      // the session's identity of this editor
    bool isActive = true;                  // false while a preview covers the pane
    std::function<bool()> canEdit;         // the session's edit validity for the document
    DocumentIndex* index = nullptr;
    EditorSide::Navigate navigate;
    std::function<void(const QString& url)> open;  // opens a linked document in this window
  };

  // `side` is the window's, for every document the pane shows; it and the
  // index outlive the pane.
  WorkspaceDocumentPane(Inputs inputs, EditorSide& side, MarkdownEditorPane::Suites suites = {},
                        QWidget* parent = nullptr);
  ~WorkspaceDocumentPane() override;

  const Inputs& inputs() const { return inputs_; }
  void setInputs(Inputs inputs);

  MarkdownEditorPane& editor() const { return *editor_; }
  FindModel& find() const { return *find_; }
  WorkspaceBanner* errorBanner() const { return errorBanner_; }
  WorkspaceBanner* conflictBanner() const { return conflictBanner_; }
  WorkspaceBanner* diskBanner() const { return diskBanner_; }
  // Once per process, in the first pane made after a folder watch had to
  // poll for want of inotify: changes made elsewhere show up later. "OK"
  // hides it.
  WorkspaceBanner* pollingBanner() const { return pollingBanner_; }

  // The disk banner's answers: keep my version (the other one goes to a
  // numbered copy beside the file), take theirs (mine goes to that copy),
  // decide later; a removed file is saved again, a refused save is tried
  // again. A failure shows in the error banner's place through the disk
  // banner's text.
  void keepMine();
  void takeTheirs();
  void decideLater();

  // "Retry": saves a dirty document, reloads a clean one; a failure shows
  // through the document's error.
  void retry();
  // "View Versions…": asks the document for its versions afresh and shows
  // two or more in a new sheet; fewer show nothing.
  void viewVersions();
  const std::optional<CloudConflict>& cloudConflict() const { return cloudConflict_; }
  // The sheet while `cloudConflict` holds a conflict.
  CloudVersionsView* versionsView() const;

  void evaluate();
  void scheduleEvaluation();

 private:
  MarkdownEditorPane::Inputs editorInputs() const;
  void presentVersions();

  Inputs inputs_;
  EditorSide& side_;
  MarkdownEditorPane::Suites suites_;
  std::unique_ptr<FindModel> find_;
  WindowStyleSource* styles_;
  WorkspaceBanner* errorBanner_;
  WorkspaceBanner* conflictBanner_;
  WorkspaceBanner* diskBanner_;
  QPushButton* takeTheirsButton_;
  WorkspaceBanner* pollingBanner_;
  QPushButton* decideLaterButton_ = nullptr;
  std::optional<QString> diskFailure_;  // the last answer's failure, until the next evaluation of another conflict
  std::unique_ptr<MarkdownEditorPane> editor_;
  std::optional<CloudConflict> cloudConflict_;
  QPointer<CloudVersionsView> versionsView_;
  bool evaluationScheduled_ = false;
  quint64 tracking_ = 0;
};

}  // namespace nv
