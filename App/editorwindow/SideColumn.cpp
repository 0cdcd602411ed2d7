// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/editorwindow/SideColumn.h"

#include <QPainter>
#include <QVBoxLayout>

#include "App/appearance/CurrentTheme.h"
#include "App/chrome/BarColor.h"
#include "App/chrome/ThemedDivider.h"
#include "App/editorwindow/EditorWindowState.h"
#include "App/notes/BacklinksModel.h"
#include "App/notes/BacklinksPanel.h"
#include "App/notes/EditorSide.h"
#include "App/notes/OutlinePanel.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"

namespace nv {

namespace {

// Stacks the outline above the backlinks and turns clicks in either into moves of the side's
// editor. Both panels call back into static functions that first ask this gate: the one given, or
// hasEditableDocument() when it is empty. A heading goes straight to the editor's proxy, while a
// backlink waits for the side's backlinks to confirm it and then checks that the side still lives
// and has not navigated since.
bool sideColumnMayAct(const SideColumn::Gate& gate) { return gate ? gate() : hasEditableDocument(); }

}  // namespace

// theme_ is declared before style_ and so is set first, which style_ needs as it reads from it. A
// theme made here has the column as parent and is deleted with it.
SideColumn::SideColumn(EditorSide& side, CurrentTheme* theme, Gate gate, QWidget* parent)
    : QWidget(parent), theme_(theme ? theme : new CurrentTheme(nullptr, nullptr, this)), style_(theme_->style()) {
  setObjectName(QStringLiteral("sideColumn"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The callbacks outlive this constructor, so they hold the side by pointer and the gate by copy.
  EditorSide* held = &side;
  outline_ = new OutlinePanel(
      side.outline(), [held, gate](int id, bool focusEditor) { revealHeading(*held, id, focusEditor, gate); }, theme_,
      this);
  column->addWidget(outline_, 1);
  divider_ = new ThemedDivider(false, theme_, this);
  column->addWidget(divider_);
  backlinks_ = new BacklinksPanel(
      side.backlinks(),
      [held, gate](const WorkspaceFile& file, const WorkspaceSearch::Hit& hit, int generation) {
        openBacklink(*held, file, hit, generation, gate);
      },
      theme_, this);
  backlinks_->setMaximumHeight(backlinksMaximumHeight);
  column->addWidget(backlinks_, 0, Qt::AlignTop);
  connect(theme_, &CurrentTheme::changed, this, [this] {
    // style_ is a copy: without this refresh the repaint would use the old sidebar colour.
    style_ = theme_->style();
    update();
  });
}

void SideColumn::revealHeading(EditorSide& side, int id, bool focusEditor, const Gate& gate) {
  if (!sideColumnMayAct(gate)) return;
  side.proxy().revealHeading(id, focusEditor);
}

void SideColumn::openBacklink(EditorSide& side, const WorkspaceFile& file, const WorkspaceSearch::Hit& hit,
                              int generation, const Gate& gate) {
  if (!sideColumnMayAct(gate)) return;
  // The window may close, or its editor move on, before the check returns.
  const std::weak_ptr<EditorSide> weakSide = side.weak_from_this();
  const int navigationGeneration = side.navigationGeneration;
  side.backlinks().open(file, hit, generation,
                        [weakSide, navigationGeneration](const QString& url, const QString& text, int line) {
                          // The lock keeps the side alive while it navigates. If the side had
                          // moved from generation 4 to 5 during the check, the numbers differ and
                          // the hit is dropped.
                          const std::shared_ptr<EditorSide> current = weakSide.lock();
                          if (!current || current->navigationGeneration != navigationGeneration || !current->navigate)
                            return;
                          current->navigate(url, EditorReveal::find(text, line), MarkdownLinkOpenTarget::currentTab);
                        });
}

void SideColumn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), barColor(style_.sidebar, this));
}

}  // namespace nv
