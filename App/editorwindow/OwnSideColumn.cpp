#include "App/editorwindow/OwnSideColumn.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "App/editorwindow/EditorSide.h"
#include "App/findnotes/BacklinksModel.h"
#include "App/findnotes/OutlineModel.h"
#include "MarkdownEngine/commands/MarkdownOutlineViewController.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"

namespace nv {

namespace {

MarkdownOutlineView outlineOf(EditorSide& side) {
  MarkdownOutlineView view;
  view.items = side.outline().items();
  view.current = side.outline().current();
  view.documentID = side.outline().documentID();
  // Through the proxy: the side outlives no editor it reveals in.
  view.onSelect = [proxy = side.sharedProxy()](int id) { proxy->revealHeading(id); };
  return view;
}

}  // namespace

OwnSideColumn::OwnSideColumn(EditorSide& side, QWidget* parent) : QWidget(parent), side_(side) {
  setObjectName(QStringLiteral("ownSideColumn"));
  setMinimumWidth(minimumWidth);
  setMaximumWidth(maximumWidth);
  resize(defaultWidth, height());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const MarkdownOutlineView view = outlineOf(side_);
  controller_ = view.makeCoordinator();
  outlineView_ = view.makeNSView({controller_.get()});
  layout->addWidget(outlineView_, 3);
  layout->addWidget(new QLabel(tr("Backlinks"), this));
  backlinks_ = new QListWidget(this);
  backlinks_->setObjectName(QStringLiteral("backlinksList"));
  layout->addWidget(backlinks_, 1);
  connect(&side_.outline(), &platform::ObservableObject::didChange, this, [this] { refreshOutline(); });
  connect(&side_.backlinks(), &platform::ObservableObject::didChange, this, [this] { refreshBacklinks(); });
  refreshOutline();
  refreshBacklinks();
}

OwnSideColumn::~OwnSideColumn() {
  // The view calls its controller: it goes first.
  delete outlineView_;
  outlineView_ = nullptr;
}

void OwnSideColumn::refreshOutline() { outlineOf(side_).updateNSView(outlineView_, {controller_.get()}); }

void OwnSideColumn::refreshBacklinks() {
  backlinks_->clear();
  for (const WorkspaceSearch::FileResult& result : side_.backlinks().results()) backlinks_->addItem(result.file.name());
}

}  // namespace nv
