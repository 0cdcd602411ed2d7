// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchEditor.h"

#include <QCoreApplication>
#include <QFont>

#include "MarkdownEngine/view/NativeTextViewContainer.h"

namespace nv::bench {

namespace {

// Assembles a working editor for benchmarks: view, container and scroll area are joined first,
// then the coordinator is attached and builds the document. The font here matches the family and
// size given to the coordinator.
QFont benchEditorFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  return font;
}

}  // namespace

BenchEditor::BenchEditor(const QString& text)
    : coordinator_(Binding<QString>::to(hostText_), QStringLiteral("DejaVu Sans"), 16,
                   Binding<bool>::to(wikiLinkActive_), nullptr, nullptr),
      view_(new NativeTextView) {
  const QFont font = benchEditorFont();
  view_->baseFont = font;
  view_->setTypingAttributes(platform::AttributeDict{{platform::AttrKey::font, font}});
  scroll_.setViewportWidget(view_);
  auto* container = new NativeTextViewContainer;
  container->setTextView(view_);
  scroll_.setDocumentView(container);
  scroll_.resize(900, 700);
  scroll_.show();
  container->setFrameSize(QSizeF(scroll_.viewport()->width(), 700));
  view_->setDelegate(&coordinator_);
  coordinator_.setTextView(view_);
  coordinator_.rebuildDocument(text, view_, true, false, std::nullopt, false);
  // Delivers events already posted by showing and building, so they do not fall into a
  // measurement.
  QCoreApplication::processEvents();
}

// Runs before the members are destroyed, so the view no longer calls the coordinator during
// teardown.
BenchEditor::~BenchEditor() { view_->setDelegate(nullptr); }

}  // namespace nv::bench
