// SPDX-License-Identifier: GPL-3.0-or-later
// How the look of a live editor changes: which configuration members decide
// it, how they reach the coordinator's and the view's copies, and the
// restyle in place that follows a new font or typography.
#include <QVariant>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/view/ClampedScrollView.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/ViewportLayout.h"
#include "Platform/text/TextStorage.h"

namespace nv {

namespace {

// Longer texts are restyled in deferred slices, unless the editor fits its content.
constexpr qsizetype typographyFullRestyleLimit = 100000;

// Two highlighter objects with the same background count as equal, so swapping one for the other
// does not by itself trigger a restyle. Without a highlighter the answer is nullopt.
std::optional<platform::Color> typographyHighlighterBackground(const MarkdownEditorConfiguration& configuration) {
  const std::shared_ptr<SyntaxHighlighter>& highlighter = configuration.services.syntaxHighlighter;
  if (!highlighter) return std::nullopt;
  return highlighter->backgroundColor();
}

}  // namespace

bool NativeTextViewWrapper::typographyDiffers(const MarkdownEditorConfiguration& next,
                                              const MarkdownEditorConfiguration& current) {
  if (!(next.theme == current.theme) || !(next.paragraph == current.paragraph) ||
      !(next.headings == current.headings) || !(next.codeBlock == current.codeBlock))
    return true;
  // Highlighters are compared by the one thing of theirs that shows.
  return typographyHighlighterBackground(next) != typographyHighlighterBackground(current);
}

// Changes configurations and link attributes only; the text keeps its look until the caller
// restyles it. refreshTypography does so itself, while updateNSView clears didInitialFormatting
// afterwards so that its quiet exit is not taken.
void NativeTextViewWrapper::applyTypography(const MarkdownEditorConfiguration& configuration, NativeTextView& view,
                                            NativeTextViewCoordinator& coordinator) {
  // One member at a time, through both setters, so each runs its side effects.
  const auto replace = [&](const std::function<void(MarkdownEditorConfiguration&)>& assign) {
    copyIntoConfigurations(coordinator, view, assign);
  };
  replace([&](MarkdownEditorConfiguration& c) { c.theme = configuration.theme; });
  replace([&](MarkdownEditorConfiguration& c) { c.headings = configuration.headings; });
  replace([&](MarkdownEditorConfiguration& c) { c.paragraph = configuration.paragraph; });
  replace([&](MarkdownEditorConfiguration& c) { c.codeBlock = configuration.codeBlock; });
  // Only the pointer is copied, so both configurations share one highlighter. The image, wiki link
  // and diagram services are left alone here; updateNSView copies them when their fingerprints or
  // token change.
  replace(
      [&](MarkdownEditorConfiguration& c) { c.services.syntaxHighlighter = configuration.services.syntaxHighlighter; });
  // The view holds these attributes apart from its configuration, so a new theme's link colour has
  // to be set separately.
  view.setLinkTextAttributes(makeLinkTextAttributes(configuration.theme));
}

// Each side is read, changed and written back on its own, because the two configurations may
// differ elsewhere: movesDoneTodosToBottom, for one, is set on the coordinator alone. `assign`
// therefore runs twice and must give the same result both times.
void NativeTextViewWrapper::copyIntoConfigurations(NativeTextViewCoordinator& coordinator, NativeTextView& view,
                                                   const std::function<void(MarkdownEditorConfiguration&)>& assign) {
  MarkdownEditorConfiguration coordinatorCopy = coordinator.configuration();
  assign(coordinatorCopy);
  coordinator.setConfiguration(coordinatorCopy);
  MarkdownEditorConfiguration viewCopy = view.configuration();
  assign(viewCopy);
  view.setConfiguration(viewCopy);
}

platform::AttributeDict NativeTextViewWrapper::makeLinkTextAttributes(const MarkdownEditorTheme& theme) {
  using platform::AttrKey;
  return platform::AttributeDict{{AttrKey::foregroundColor, QVariant::fromValue(theme.link)},
                                 {AttrKey::underlineStyle, 1},
                                 {AttrKey::cursor, int(Qt::PointingHandCursor)}};
}

void NativeTextViewWrapper::refreshTypography(const MarkdownEditorConfiguration& configuration, const QString& fontName,
                                              double fontSize, NativeTextView& view,
                                              NativeTextViewCoordinator& coordinator) {
  // Leaving here records nothing: the coordinator keeps its old font and typography, so a later
  // comparison still finds the difference.
  if (view.hasMarkedText() || view.isUpdatingComposition || coordinator.isRebuildingDocument()) return;
  const QList<platform::Range> selection = view.selectedRanges();
  const platform::Affinity affinity = view.selectionAffinity();
  // While this is set, a nested call returns at the check above. Every path from here must reach
  // the reset at the end, so don't add an early return in between.
  coordinator.setRebuildingDocument(true);
  // Must be computed before the coordinator's font fields are overwritten below, or it would
  // always be false.
  const bool fontChanged = fontName != coordinator.fontName || fontSize != coordinator.fontSize;
  // Has to come before baseParagraphStyle, which reads the coordinator's configuration and would
  // otherwise work from the old paragraph settings.
  applyTypography(configuration, view, coordinator);
  coordinator.fontName = fontName;
  coordinator.fontSize = fontSize;

  const auto [font, paragraphStyle] = baseParagraphStyle(fontName, fontSize, coordinator.configuration());
  view.baseFont = font;
  if (fontChanged) view.setTextFont(font);

  platform::TextStorage& storage = view.textStorage();
  const qsizetype length = storage.length();
  const bool raw = coordinator.configuration().rawSourceMode;
  // A text of 100000 is still restyled at once and one of 100001 is deferred; raw source is never
  // deferred, whatever its length.
  const bool deferred = !raw && length > typographyFullRestyleLimit &&
                        view.configuration().heightBehavior != MarkdownEditorConfiguration::HeightBehavior::fitsContent;
  if (raw) {
    // Raw source has one look throughout, so the same attributes serve typing and the whole text,
    // and no Markdown restyle is needed.
    const platform::AttributeDict base = baseAttributes(font, paragraphStyle, configuration.theme);
    view.setTypingAttributes(base);
    storage.beginEditing();
    storage.setAttributes(base, platform::Range(0, length));
    storage.endEditing();
  } else if (deferred) {
    ++coordinator.parseGeneration;
    // Typing takes the new look at once instead of waiting for the slices.
    view.setTypingAttributes(baseAttributes(font, paragraphStyle, configuration.theme));
    // The whole text waits; it keeps its old look until the slices reach it.
    coordinator.replaceDeferredRanges({platform::Range(0, length)});
    coordinator.scheduleDeferredStyling(0.3);
  } else {
    ++coordinator.parseGeneration;
    coordinator.restyleDocument({platform::Range(0, length)}, std::nullopt);
  }

  // Set again only if the restyle moved it.
  if (!selection.isEmpty() && view.selectedRanges() != selection) view.setSelectedRanges(selection, affinity, false);
  platform::LayoutManager& layout = view.layoutManager();
  // A new font or paragraph style can change any line's height, so the whole document is laid out
  // afresh.
  layout.invalidateLayout(layout.documentRange());
  ViewportLayout& viewport = view.viewportLayout();
  if (deferred) {
    viewport.rebuildHeightIndexKeepingTopParagraph();
  } else {
    viewport.rebuildHeightIndex();
  }
  view.refreshViewportLayout();
  // Overscroll is applied before the clamp, so that the offset is held to the new limits. A view
  // outside a scroll view skips all this.
  if (platform::ScrollView* scroll = view.enclosingScrollView()) {
    view.applyOverscroll(scroll);
    if (auto* clamped = qobject_cast<ClampedScrollView*>(scroll)) clamped->clampScrollOffset();
    scroll->invalidateIntrinsicContentSize();
  }
  coordinator.lastCodeSelKey.reset();
  if (raw) {
    coordinator.reportCodeBlockSelections(&view, nullptr);
  } else {
    // The local shared pointer keeps the parse alive while the report reads it; raw source passes
    // null instead.
    const std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> parsed =
        coordinator.parseDocument(view.string());
    coordinator.reportCodeBlockSelections(&view, parsed.get());
  }
  coordinator.setRebuildingDocument(false);
}

}  // namespace nv
