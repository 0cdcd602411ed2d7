// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/EditorScreen.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/appearance/ThemedWindow.h"
#include "App/editorwindow/EditorWindowAttachment.h"
#include "App/find/FindModel.h"
#include "App/find/QuickOpenFiles.h"
#include "App/find/QuickOpenOverlay.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorSide.h"
#include "Editor/workspace/QuickOpenModel.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/Uuid.h"

namespace nv {

// Hosts one Markdown pane for a document window and hands it all its state as a single Inputs
// value. The constructor only stores what it is given; the first show event runs make(), which
// creates the models, then the pane and window helpers that use them, and last points the index at
// the document's folder. A later change of file, undo manager or loading flag is dropped when
// equal, otherwise stored and sent on by rebuilding the whole Inputs value. Before the first show
// the setters only store, and make() picks the values up.
EditorScreen::EditorScreen(Binding<QString> text, std::optional<QString> fileURL, platform::UndoManager* undoManager,
                           Binding<QString> savedIdentity, Binding<QString> savedGroup,
                           MarkdownEditorPane::Suites suites, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      fileURL_(std::move(fileURL)),
      undoManager_(undoManager),
      savedIdentity_(std::move(savedIdentity)),
      savedGroup_(std::move(savedGroup)),
      suites_(suites) {
  Q_ASSERT(platform::isMainThread());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

EditorScreen::~EditorScreen() {
  // Qt would drop this connection by itself only in ~QObject, after index_ is already destroyed,
  // and the handler uses index_.
  QObject::disconnect(becameActive_);
  // The pane and the overlay hold the models: they go first.
  delete overlay_;
  // As child widgets they would otherwise be deleted by ~QWidget, which runs after the members of
  // this class are gone. If the screen was never shown these pointers are null and the deletes do
  // nothing.
  delete pane_;
  delete attachment_;
}

void EditorScreen::openDisplayed(const QString& path) {
  if (platform::DocumentController* controller = platform::DocumentController::shared()) {
    controller->openDocument(path, true, [](platform::DocumentController::Document*) {});
  }
}

void EditorScreen::addNotice(QWidget* notice) {
  // As tall as its text; the pane takes the rest.
  notice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Index 0 puts the newest notice on top. A notice added before the first show also ends up above
  // the pane, since make() appends the pane at the end.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, notice);
}

QUuid EditorScreen::identity() const {
  if (const std::optional<QUuid> saved = parseStrictUuid(savedIdentity_.get ? savedIdentity_() : QString())) {
    return *saved;
  }
  return provisionalIdentity_.value_or(QUuid());
}

void EditorScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events come again after each hide; everything in make() must be built only once.
  if (!isMade()) make();
}

void EditorScreen::make() {
  Q_ASSERT(platform::isMainThread());
  documentID_ = uuidString(QUuid::createUuid());
  // Starts with an empty file list; fileURLChanged() at the end of make() installs the real one.
  quickOpen_ = std::make_unique<QuickOpenModel>([] { return QList<WorkspaceFile>(); }, &EditorScreen::openDisplayed);
  index_ = std::make_unique<DocumentIndex>();
  side_ = std::make_shared<EditorSide>();
  provisionalIdentity_ = QUuid::createUuid();
  // Needs side_ to exist, and paneInputs() below needs find_, so this order must stay.
  find_ = std::make_unique<FindModel>(side_->proxy(), [] { return true; });

  // Behind the pane: it takes no click and draws nothing.
  attachment_ = new EditorWindowAttachment(this);
  attachment_->setGeometry(0, 0, 0, 0);
  pane_ = new MarkdownEditorPane(paneInputs(), suites_, this);
  static_cast<QVBoxLayout*>(layout())->addWidget(pane_, 1);
  pane_->show();
  attachment_->lower();
  themed_ = new ThemedWindow(suites_.appearance, nullptr, this);
  themed_->setGeometry(0, 0, 0, 0);
  themed_->lower();
  overlay_ = new QuickOpenOverlay(*quickOpen_, *this, new CurrentTheme(suites_.appearance, nullptr, this));

  appear();
  updateAttachment();
  attachment_->show();
  themed_->show();
  themed_->apply();
  fileURLChanged();
  becameActive_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && index_) index_->refresh();
  });
}

MarkdownEditorPane::Inputs EditorScreen::paneInputs() const {
  MarkdownEditorPane::Inputs inputs;
  inputs.text = text_;
  inputs.textLoading = textLoading_;
  inputs.fileURL = fileURL_;
  inputs.documentID = documentID_;
  inputs.undoManager = undoManager_;
  inputs.isActive = true;
  inputs.canEdit = [] { return true; };
  // The index, side and find pointers are borrowed from members here, which is why the destructor
  // removes the pane first.
  inputs.index = index_.get();
  inputs.openLinked = &EditorScreen::openDisplayed;
  inputs.side = nullptr;
  inputs.ownSide = side_.get();
  inputs.find = find_.get();
  return inputs;
}

void EditorScreen::appear() {
  // Only an empty text is replaced. A stored text that is not a UUID stays as it is, and
  // identity() then answers with the provisional one.
  if (savedIdentity_.get && savedIdentity_().isEmpty() && savedIdentity_.set) {
    savedIdentity_(uuidString(*provisionalIdentity_));
  }
}

void EditorScreen::updateAttachment() { attachment_->update(side_, fileURL_, identity(), savedGroup_); }

void EditorScreen::setFileURL(const std::optional<QString>& fileURL) {
  Q_ASSERT(platform::isMainThread());
  if (fileURL == fileURL_) return;
  fileURL_ = fileURL;
  if (!isMade()) return;
  pane_->setInputs(paneInputs());
  updateAttachment();
  fileURLChanged();
}

void EditorScreen::setUndoManager(platform::UndoManager* undoManager) {
  if (undoManager == undoManager_) return;
  undoManager_ = undoManager;
  if (isMade()) pane_->setInputs(paneInputs());
}

void EditorScreen::setTextLoading(bool loading) {
  if (loading == textLoading_) return;
  textLoading_ = loading;
  if (isMade()) pane_->setInputs(paneInputs());
}

void EditorScreen::fileURLChanged() {
  platform::DocumentController* controller = platform::DocumentController::shared();
  const QList<QString> recent = controller ? controller->recentDocumentURLs() : QList<QString>();
  // The lister holds copies of the file and the recent list, so it needs neither this screen nor
  // the controller when it runs.
  quickOpen_->setListFiles([document = fileURL_, recent] { return quickOpenFiles(document, recent); });
  std::optional<QString> folder;
  if (fileURL_) {
    const qsizetype slash = fileURL_->lastIndexOf(u'/');
    // "/home/a/note.md" has its last slash at 7 and gives "/home/a"; "/note.md" has it at 0 and
    // gives "/", where left(0) would give an empty path.
    folder = slash > 0 ? fileURL_->left(slash) : QStringLiteral("/");
  }
  index_->watch(folder, DocumentIndex::documentWindowLimit);
}

bool EditorScreen::respondsToAction(const QString& action) const {
  return save_ && action == QStringLiteral("saveDocument");
}

void EditorScreen::performAction(const QString& action, QObject*) {
  // Asking again keeps an unset save_ from being called, which would throw.
  if (respondsToAction(action)) save_();
}

}  // namespace nv
