// SPDX-License-Identifier: GPL-3.0-or-later
// The detail column and its layers: the document pane or the "No Document
// Open" view, an image or video preview laid over it (the document layer
// then hidden from the pointer and from assistive technology), the side
// column beside it and the focus gate over it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "App/chrome/ContentUnavailableView.h"
#include "App/editorwindow/EditorFocusGate.h"
#include "App/editorwindow/SideColumnInspector.h"
#include "App/notes/DocumentIndex.h"
#include "App/shell/WorkspaceContent.h"
#include "App/shell/WorkspaceDocumentPane.h"
#include "App/shell/WorkspacePreviewPane.h"
#include "Editor/workspace/WorkspaceDocument.h"
#include "Editor/workspace/WorkspaceSession.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "Platform/files/UserDefaults.h"

namespace nv {

namespace {

// Builds the detail column and keeps its layers in step with the session. buildDetailColumn()
// makes the lasting frame and must run first; each evaluation then calls applyDocumentLayer(),
// which holds either a pane or the empty view, and applyPreview(), which makes or deletes the
// preview on top. The document layer stays alive under a preview and carries a property saying it
// is covered. The accessibility class reads that property and finds the layer by the object name
// given here.
QString documentLayerName() { return QStringLiteral("workspaceDocumentLayer"); }

// Set on the document layer while a preview covers it.
const char* coveredProperty() { return "norvelCovered"; }

// The document layer as assistive technology sees it: invisible while covered.
class CoveredLayerAccessible : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
  // The property is read on every query, so the same interface object stays right as previews come
  // and go.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (widget()->property(coveredProperty()).toBool()) state.invisible = true;
    return state;
  }
};

// The layer is a plain QWidget, so it is recognised by object name, not by class. Returning null
// leaves other objects to Qt's remaining factories.
QAccessibleInterface* coveredLayerFactory(const QString&, QObject* object) {
  if (object && object->isWidgetType() && object->objectName() == documentLayerName()) {
    return new CoveredLayerAccessible(static_cast<QWidget*>(object));
  }
  return nullptr;
}

void installCoveredLayerFactory() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&coveredLayerFactory);
}

}  // namespace

void WorkspaceContent::buildDetailColumn() {
  // Done before the layer exists, because Qt keeps the interface it first creates for an object
  // and would not ask a factory added later.
  installCoveredLayerFactory();
  detailColumn_ = new QWidget(splitter_);
  detailColumn_->setObjectName(QStringLiteral("workspaceDetailColumn"));
  auto* row = new QHBoxLayout(detailColumn_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The side's column is the trailing pane beside the document.
  auto* columns = new QSplitter(Qt::Horizontal, detailColumn_);
  columns->setObjectName(QStringLiteral("workspaceDetailSplitter"));
  columns->setChildrenCollapsible(false);
  row->addWidget(columns);
  layers_ = new QWidget(columns);
  layersLayout_ = new QStackedLayout(layers_);
  // The default mode shows only the current widget; StackAll keeps the document layer in place
  // beneath the preview.
  layersLayout_->setStackingMode(QStackedLayout::StackAll);
  documentLayer_ = new QWidget(layers_);
  documentLayer_->setObjectName(documentLayerName());
  auto* documentLayout = new QVBoxLayout(documentLayer_);
  documentLayout->setContentsMargins(0, 0, 0, 0);
  layersLayout_->addWidget(documentLayer_);
  columns->addWidget(layers_);
  // Index 0 is the layers widget, added first, so it takes the extra width when the column grows.
  columns->setStretchFactor(0, 1);
  inspector_ =
      new SideColumnInspector(*side_, *columns, SideColumnInspector::outlineVisible(*suites_.standard), theme_, this);
  gate_ = new EditorFocusGate(detailColumn_);
  gate_->placeOver(*layers_);
  splitter_->addWidget(detailColumn_);
}

void WorkspaceContent::applyDocumentLayer(const Seen& seen) {
  WorkspaceSession& session = *inputs_.session;
  WorkspaceDocument* document = session.document();
  if (document) {
    WorkspaceDocumentPane::Inputs in;
    in.document = document;
    in.editorID = session.editorID();
    in.isActive = seen.showingDocument;
    in.canEdit = session.editingValidity(*document);
    in.index = index_.get();
    // The pane's callbacks hold a guarded pointer, so one that runs after the content is gone does
    // nothing.
    const QPointer<WorkspaceContent> self(this);
    in.navigate = [self](const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target) {
      if (self) self->navigate(url, reveal, target);
    };
    in.open = [self](const QString& url) {
      if (self) self->open(url);
    };
    if (!pane_) {
      delete empty_;
      empty_ = nullptr;
      pane_ = new WorkspaceDocumentPane(std::move(in), *side_, {suites_.standard, suites_.appearance}, documentLayer_);
      pane_->editor().onEditorMade = [self] {
        if (self) self->followEditor();
      };
      // The pane may already have made its editor in its constructor, before onEditorMade was set,
      // so that case is followed here.
      if (pane_->editor().coordinator()) followEditor();
      documentLayer_->layout()->addWidget(pane_);
      pane_->show();
    } else if (pane_->inputs().document != document || pane_->inputs().editorID != in.editorID ||
               pane_->inputs().isActive != in.isActive) {
      // The inputs are built at every evaluation but handed to an existing pane only when the
      // document, editor ID or active state differs.
      pane_->setInputs(std::move(in));
    }
    // A wish for text focus that is still open is tried again at each evaluation, but not while a
    // preview covers the note.
    if (textFocusWanted_ && seen.showingDocument) focusTextWhenShown();
    return;
  }
  // The pointer is nulled as well as deleted, since later evaluations test it to decide whether to
  // build a new pane.
  if (pane_) {
    delete pane_;
    pane_ = nullptr;
  }
  if (!empty_) {
    empty_ = new ContentUnavailableView(
        QCoreApplication::translate("WorkspaceContent", "No Document Open"), QStringLiteral("doc.text"),
        QCoreApplication::translate("WorkspaceContent", "Choose a document on the left, or create one."),
        documentLayer_);
    const std::weak_ptr<WorkspaceSession> weakSession = inputs_.session;
    empty_->addButton(QCoreApplication::translate("WorkspaceContent", "New Document"), [weakSession] {
      if (const auto session = weakSession.lock()) (void)session->newDocument();
    });
    documentLayer_->layout()->addWidget(empty_);
    empty_->show();
    // The empty view is made anew each time the document goes away, so it needs the style applied
    // again.
    applyStyle();
  }
}

void WorkspaceContent::applyPreview(const Seen& seen) {
  const bool covered = !seen.showingDocument;
  if (covered && !preview_) {
    WorkspaceSession* session = inputs_.session.get();
    preview_ = new WorkspacePreviewPane([session] { return session->display(); },
                                        [session] { session->returnToDocument(); }, suites_.appearance, layers_);
    layersLayout_->addWidget(preview_);
    preview_->show();
    // Adding to the stack leaves the document layer current, so the preview is raised explicitly
    // to lie on top.
    preview_->raise();
  } else if (!covered && preview_) {
    delete preview_;
    preview_ = nullptr;
  }
  // An unset property reads as false, so an uncovered layer at the start returns here; the rest
  // runs only when the state flips.
  if (documentLayer_->property(coveredProperty()).toBool() == covered) return;
  documentLayer_->setProperty(coveredProperty(), covered);
  documentLayer_->setAttribute(Qt::WA_TransparentForMouseEvents, covered);
  if (covered) {
    // Zero opacity instead of hiding keeps the layer laid out and its pane intact. The widget owns
    // the effect, and setting null later deletes it.
    auto* effect = new QGraphicsOpacityEffect(documentLayer_);
    effect->setOpacity(0);
    documentLayer_->setGraphicsEffect(effect);
  } else {
    documentLayer_->setGraphicsEffect(nullptr);
  }
  // Assistive tools read which states changed from the event.
  QAccessible::State changed;
  // The bit says which state changed, not its new value, so it is true when covering and
  // uncovering alike. The new value comes from the property, which is therefore set before the
  // event is sent.
  changed.invisible = true;
  QAccessibleStateChangeEvent event(documentLayer_, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace nv
