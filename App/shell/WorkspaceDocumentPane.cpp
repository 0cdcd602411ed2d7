// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/shell/WorkspaceDocumentPane.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include "App/find/FindModel.h"
#include "App/shell/CloudVersionsView.h"
#include "App/shell/WindowStyleSource.h"
#include "App/shell/WorkspaceBanner.h"
#include "Editor/workspace/DirectoryWatcher.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Platform/runtime/Observation.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"

namespace nv {

// Stacks four banners above an editor and keeps them in step with the current document. State
// flows one way: evaluate reads the document under observation tracking, sets the banners from
// what it read, and a change to any value read schedules another evaluation. The banner buttons
// act on the document directly; a failed disk answer is kept in diskFailure_ for the next
// evaluation to show. The editor gets its inputs from editorInputs, which wraps the document in
// guarded closures, both at construction and whenever setInputs swaps the document. The versions
// sheet runs beside this, tied to cloudConflict_.
WorkspaceDocumentPane::WorkspaceDocumentPane(Inputs inputs, EditorSide& side, MarkdownEditorPane::Suites suites,
                                             QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      side_(side),
      suites_(suites),
      find_(std::make_unique<FindModel>(side.proxy(), [this] { return inputs_.canEdit && inputs_.canEdit(); })),
      styles_(new WindowStyleSource(suites.appearance, this)),
      errorBanner_(new WorkspaceBanner(
          QStringLiteral("exclamationmark.icloud"), QCoreApplication::translate("WorkspaceDocumentPane", "Retry"),
          [this] { retry(); }, this)),
      conflictBanner_(new WorkspaceBanner(
          QStringLiteral("exclamationmark.icloud"),
          QCoreApplication::translate("WorkspaceDocumentPane", "View Versions…"), [this] { viewVersions(); }, this)),
      diskBanner_(new WorkspaceBanner(
          QStringLiteral("exclamationmark.triangle"),
          QCoreApplication::translate("WorkspaceDocumentPane", "Keep My Version"), [this] { keepMine(); }, this)),
      takeTheirsButton_(diskBanner_->addButton(
          QCoreApplication::translate("WorkspaceDocumentPane", "Revert to the File"), [this] { takeTheirs(); })),
      pollingBanner_(new WorkspaceBanner(
          QStringLiteral("exclamationmark.bubble"), QCoreApplication::translate("WorkspaceDocumentPane", "OK"),
          [this] { pollingBanner_->hide(); }, this)) {
  Q_ASSERT(inputs_.index);
  errorBanner_->setObjectName(QStringLiteral("cloudErrorBanner"));
  conflictBanner_->setObjectName(QStringLiteral("cloudConflictBanner"));
  conflictBanner_->setText(QCoreApplication::translate("WorkspaceDocumentPane", "Sync Conflict"));
  diskBanner_->setObjectName(QStringLiteral("diskConflictBanner"));
  pollingBanner_->setObjectName(QStringLiteral("pollingBanner"));
  pollingBanner_->setText(
      QCoreApplication::translate("WorkspaceDocumentPane",
                                  "Changes other programs make to your notes are checked every two seconds, because "
                                  "the system can’t report them right now."));
  static bool pollingNoticeGiven = false;
  pollingBanner_->setVisible(!pollingNoticeGiven && DirectoryWatcher::pollsInstead());
  // Asks whether the banner would show within this pane, since the pane itself is not on screen
  // yet and isVisible would be false. With that test the flag would stay unset and later panes
  // would repeat the notice.
  if (pollingBanner_->isVisibleTo(this)) pollingNoticeGiven = true;
  decideLaterButton_ = diskBanner_->addButton(QCoreApplication::translate("WorkspaceDocumentPane", "Decide Later"),
                                              [this] { decideLater(); });
  // The editor comes after the find model, whose pointer it receives, and before evaluate, which
  // reads the editor's inputs.
  editor_ = std::make_unique<MarkdownEditorPane>(editorInputs(), suites_, this);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(errorBanner_);
  stack->addWidget(conflictBanner_);
  stack->addWidget(diskBanner_);
  stack->addWidget(pollingBanner_);
  // The stretch factor gives the editor all the height the visible banners leave.
  stack->addWidget(editor_.get(), 1);
  connect(styles_, &WindowStyleSource::changed, this, &WorkspaceDocumentPane::scheduleEvaluation);
  // Evaluates directly, not on the next turn, so the banners are right before the pane first
  // appears and the first observation is in place.
  evaluate();
}

WorkspaceDocumentPane::~WorkspaceDocumentPane() {
  // Moving the generation on makes the last registered observation stale, so a change during
  // teardown schedules nothing.
  ++tracking_;
  // The sheet's parent is the window, not this pane, so it would otherwise outlive the pane. If it
  // has already closed, the pointer is null and the delete does nothing.
  delete versionsView_;
  // The editor goes before the find model that searches it.
  editor_.reset();
}

// The editor switches to the new document at once, while the banners follow on the next turn.
void WorkspaceDocumentPane::setInputs(Inputs inputs) {
  Q_ASSERT(inputs.index);
  inputs_ = std::move(inputs);
  editor_->setInputs(editorInputs());
  scheduleEvaluation();
}

// The closures hold the document through a QPointer, so an editor that outlasts its document reads
// empty text and its writes are dropped. Without a document the file URL and undo manager keep
// their defaults.
MarkdownEditorPane::Inputs WorkspaceDocumentPane::editorInputs() const {
  MarkdownEditorPane::Inputs in;
  const QPointer<WorkspaceDocument> document = inputs_.document;
  in.text.get = [document] { return document ? document->text() : QString(); };
  // Only a different text is an edit: an equal one would mark the
  // document dirty and re-arm its autosave.
  in.text.set = [document](const QString& text) {
    if (document && document->text() != text) document->setText(text);
  };
  if (document) {
    in.fileURL = document->url();
    in.undoManager = &document->undoManager();
  }
  in.documentID = inputs_.editorID;
  in.isActive = inputs_.isActive;
  in.canEdit = inputs_.canEdit;
  in.index = inputs_.index;
  in.openLinked = inputs_.open;
  // Assigned only when given, so that an empty function does not replace the default navigation.
  if (inputs_.navigate) in.navigate = inputs_.navigate;
  in.side = &side_;
  in.ownSide = &side_;
  in.find = find_.get();
  return in;
}

void WorkspaceDocumentPane::retry() {
  WorkspaceDocument* document = inputs_.document;
  if (!document) return;
  // A failure stays in the document's error, which keeps the banner up.
  if (document->isDirty()) {
    (void)document->save();
  } else {
    (void)document->reloadIfChangedOnDisk();
  }
}

void WorkspaceDocumentPane::keepMine() {
  WorkspaceDocument* document = inputs_.document;
  if (!document) return;
  // Reads the conflict again, because the banner can be a turn behind the document. The branches
  // match the button captions set in evaluate: a refused save is retried, a missing file is saved
  // again, a changed one goes through the document's keepMine.
  const DiskConflict conflict = document->diskConflict();
  if (conflict == DiskConflict::none) {
    if (document->saveFailure()) retry();
    return;
  }
  if (conflict == DiskConflict::missing) {
    if (const auto saved = document->saveAgain(); !saved) diskFailure_ = localizedDescription(saved.error());
  } else if (const auto kept = document->keepMine(); !kept) {
    diskFailure_ = localizedDescription(kept.error());
  }
  // diskFailure_ is not an observed value, so without this call a failed answer might never reach
  // the banner.
  scheduleEvaluation();
}

void WorkspaceDocumentPane::takeTheirs() {
  WorkspaceDocument* document = inputs_.document;
  if (!document || document->diskConflict() != DiskConflict::changedOnDisk) return;
  if (const auto kept = document->takeTheirs(); !kept) diskFailure_ = localizedDescription(kept.error());
  scheduleEvaluation();
}

void WorkspaceDocumentPane::decideLater() {
  if (WorkspaceDocument* document = inputs_.document) document->deferConflict();
  // An earlier answer's failure must not stand in for the text of the next conflict.
  diskFailure_.reset();
}

void WorkspaceDocumentPane::viewVersions() {
  WorkspaceDocument* document = inputs_.document;
  if (!document) return;
  const QList<CloudDocumentVersion> versions = document->cloudVersions();
  // The count may have dropped since the banner appeared; two is the same threshold evaluate uses
  // to show it.
  if (versions.size() < 2) return;
  cloudConflict_ = CloudConflict{QUuid::createUuid(), document->url(), versions};
  presentVersions();
}

CloudVersionsView* WorkspaceDocumentPane::versionsView() const { return versionsView_; }

void WorkspaceDocumentPane::presentVersions() {
  if (versionsView_) {
    // A new conflict is a new presentation.
    versionsView_->disconnect(this);
    // The old sheet is destroyed on a later pass of the event loop. Because it was disconnected
    // first, its closing cannot reset the conflict just stored for the new sheet.
    versionsView_->deleteLater();
  }
  Q_ASSERT(cloudConflict_);
  auto* view = new CloudVersionsView(*cloudConflict_, suites_.appearance, window());
  // A closed sheet deletes itself, which turns versionsView_ null without further bookkeeping.
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowModality(Qt::WindowModal);
  versionsView_ = view;
  // Dismissed in any way, the sheet takes the request with it.
  connect(view, &QDialog::finished, this, [this, view] {
    if (versionsView_ == view) cloudConflict_.reset();
  });
  view->open();
}

// Merges requests: three changes in one turn set the flag once and lead to a single evaluation.
void WorkspaceDocumentPane::scheduleEvaluation() {
  if (evaluationScheduled_) return;
  evaluationScheduled_ = true;
  platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [self = QPointer(this)] {
    // The flag is checked again because a direct evaluate in between clears it, and the queued
    // call then has nothing left to do.
    if (self && self->evaluationScheduled_) self->evaluate();
  });
}

void WorkspaceDocumentPane::evaluate() {
  evaluationScheduled_ = false;
  // Each evaluation registers a new observation, and only the newest may schedule. If number 5
  // fires after number 6 has run, its generation no longer matches and it is ignored.
  const quint64 generation = ++tracking_;
  std::optional<QString> error;
  bool conflicted = false;
  std::optional<QString> url;
  DiskConflict disk = DiskConflict::none;
  std::optional<QString> diskMessage;
  bool refused = false;
  platform::withObservationTracking(
      [&] {
        WorkspaceDocument* document = inputs_.document;
        if (!document) return;
        disk = document->diskConflict();
        // A deferred conflict leaves the message empty, which hides the banner, but `disk` still
        // holds the conflict.
        if (disk != DiskConflict::none && !document->isConflictDeferred()) {
          diskMessage = localizedDescription(DiskConflictError{disk, document->url()});
        }
        // Reading `error` and `isDirty` registers the reads; cloudError() keeps to the store's.
        (void)document->error();
        (void)document->isDirty();
        // A conflict outranks a refused save: while one exists, deferred or not, the save failure
        // is not shown here.
        if (const auto failure = document->saveFailure(); failure && disk == DiskConflict::none) {
          refused = true;
          diskMessage = failure->localizedDescription() + u' ' +
                        QCoreApplication::translate("WorkspaceDocumentPane",
                                                    "Your text is kept here and saved as soon as the disk takes it.");
        }
        if (const auto cloudError = document->cloudError()) error = localizedDescription(*cloudError);
        conflicted = document->cloudVersions().size() >= 2;
        url = document->url();
      },
      [self = QPointer(this), generation] {
        if (self && self->tracking_ == generation) self->scheduleEvaluation();
      });
  // A moved file reaches the editor.
  if (url && editor_->inputs().fileURL != url) editor_->setInputs(editorInputs());
  const WindowStyle style = styles_->style();
  errorBanner_->applyStyle(style);
  conflictBanner_->applyStyle(style);
  // The error's own words, not looked up for translation.
  if (error) errorBanner_->setText(*error);
  errorBanner_->setVisible(inputs_.isActive && error.has_value());
  conflictBanner_->setVisible(inputs_.isActive && conflicted);
  diskBanner_->applyStyle(style);
  pollingBanner_->applyStyle(style);
  // A failed answer replaces the conflict's own text for as long as there is something to report,
  // and is dropped once there is not.
  if (!diskMessage) diskFailure_.reset();
  if (diskMessage) diskBanner_->setText(diskFailure_ ? *diskFailure_ : *diskMessage);
  // These captions must agree with the branches of keepMine, which this one button runs in all
  // three cases.
  diskBanner_->button()->setText(refused ? QCoreApplication::translate("WorkspaceDocumentPane", "Retry")
                                 : disk == DiskConflict::missing
                                     ? QCoreApplication::translate("WorkspaceDocumentPane", "Save Again")
                                     : QCoreApplication::translate("WorkspaceDocumentPane", "Keep My Version"));
  takeTheirsButton_->setVisible(disk == DiskConflict::changedOnDisk);
  // Only a conflict can be put off; a refused save offers just the retry.
  decideLaterButton_->setVisible(!refused);
  diskBanner_->setVisible(inputs_.isActive && diskMessage.has_value());
}

}  // namespace nv
