// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/view/MarkdownLayoutManagerDelegate.h"

#include "MarkdownEngine/styling/BaseStyle.h"
#include "MarkdownEngine/view/MarkdownTextLayoutFragment.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {

using platform::AttrKey;

// Creates the fragment for one paragraph and, when the layout belongs to an editor view, gives it
// the attributes of the extra line. These come from the view's font and configuration at the time
// of the call, so a fragment made earlier keeps the values it was given.
std::unique_ptr<platform::LayoutFragment> MarkdownLayoutManagerDelegate::makeFragment(
    const platform::TextElement& element, platform::LayoutManager& manager) {
  auto fragment = std::make_unique<MarkdownTextLayoutFragment>(element, &manager);
  const auto* view = qobject_cast<const NativeTextView*>(manager.textContainer().textView());
  // A layout without an editor view has no configuration to read, so its fragment goes back
  // without these attributes.
  if (!view) return fragment;
  const QFont& font = view->baseFont;
  const MarkdownEditorConfiguration& configuration = view->configuration();
  // Line height and spacing are derived from both the font's natural line height and its point
  // size.
  const auto metrics = configuration.paragraph.metrics(naturalLineHeight(font), font.pointSizeF());
  platform::ParagraphStyle style;
  style.minimumLineHeight = metrics.lineHeight;
  style.paragraphSpacing = metrics.spacing;
  style.paragraphSpacingBefore = 0;
  fragment->setExtraLineFragmentAttributes(
      {{AttrKey::font, QVariant::fromValue(font)},
       {AttrKey::foregroundColor, QVariant::fromValue(configuration.theme.bodyText)},
       {AttrKey::paragraphStyle, QVariant::fromValue(style)}});
  return fragment;
}

}  // namespace nv
