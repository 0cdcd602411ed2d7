// Caret alignment: the platform sizes the caret to the line box, which line
// spacing and paragraph spacing make taller than the glyphs; the caret is
// moved so that its middle sits on the middle of the glyphs of its line.
#include <QFontMetricsF>
#include <cmath>

#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::AttrKey;
using platform::LayoutManager;
using platform::Range;

void NativeTextView::updateInsertionPointState() {
  platform::TextView::updateInsertionPointState();
  alignCaretIndicators(insertionIndicators());
}

void NativeTextView::alignCaretIndicators(const std::vector<platform::CaretIndicator*>& indicators) {
  const Range selection = selectedRange();
  if (selectedRanges().size() != 1 || !selection.isEmpty() || hasMarkedText()) return;
  qsizetype location = selection.location;
  bool upstream = selectionAffinity() == platform::Affinity::upstream;
  const QString text = string();
  const qsizetype length = text.size();
  // At the end of a text without a final line break the caret belongs to the last character's line.
  if (location == length && length > 0 && !platform::charset::isNewline(text.at(length - 1).unicode())) {
    location = platform::textutil::composedCharacterRange(text, length - 1).location;
    upstream = false;
  }

  LayoutManager::SegmentOptions options(LayoutManager::SegmentOption::rangeNotRequired);
  if (selectionAffinity() == platform::Affinity::upstream) options |= LayoutManager::SegmentOption::upstreamAffinity;
  std::optional<QRectF> target;
  layoutManager().ensureLayout(Range(location, 0));
  layoutManager().enumerateSegments(Range(location, 0), LayoutManager::SegmentType::standard, options,
                                    [&](Range, QRectF frame, qreal) {
                                      const QRectF centred = centeredCaretRect(location, upstream, frame);
                                      if (centred != frame) target = centred.translated(textContainerOrigin());
                                      return false;
                                    });
  if (!target) return;
  for (platform::CaretIndicator* indicator : indicators) {
    const QRectF frame = indicator->frame();
    if (std::abs(frame.top() - target->top()) < 0.5 && std::abs(frame.height() - target->height()) < 0.5) continue;
    isApplyingCaretShift = true;
    indicator->setFrame(QRectF(frame.left(), target->top(), frame.width(), target->height()));
    isApplyingCaretShift = false;
  }
}

QRectF NativeTextView::centeredCaretRect(qsizetype location, bool upstream, const QRectF& proposed) {
  const platform::LayoutFragment* fragment = layoutManager().fragmentForLocation(location);
  if (!fragment || fragment->state() != platform::LayoutFragment::State::layoutAvailable) return proposed;
  qsizetype offset = location - fragment->rangeInElement().location;
  if (upstream && offset > 0 && location <= textStorage().length()) {
    const char16_t before = string().at(location - 1).unicode();
    if (before != u'\n' && before != u'\r' && before != u'\u2028' && before != u'\u2029') --offset;
  }

  const std::vector<platform::LineFragment>& lines = fragment->textLineFragments();
  const platform::LineFragment* line = nullptr;
  for (const platform::LineFragment& candidate : lines) {
    if (candidate.characterRange().contains(offset)) {
      line = &candidate;
      break;
    }
  }
  if (!line && !lines.empty() && lines.back().characterRange().end() == offset) line = &lines.back();
  if (!line) return proposed;

  const platform::AttributedString& paragraph = line->attributedString();
  const Range lineRange = line->characterRange().intersection(Range(0, paragraph.length()));
  if (platform::textutil::trimmedWhitespaceAndNewlines(
          QStringView(paragraph.string()).mid(lineRange.location, lineRange.length))
          .isEmpty())
    return proposed;
  // The glyph extent of the line: the largest ascent and descent of its fonts.
  bool hasAttachment = false;
  qreal ascent = 0;
  qreal descent = 0;
  paragraph.enumerateAttributes(lineRange, {}, [&](const platform::AttributeDict& attributes, Range, bool& stop) {
    if (attributes.contains(AttrKey::attachment)) {
      hasAttachment = true;
      stop = true;
      return;
    }
    const QFontMetricsF metrics(attributes.get<QFont>(AttrKey::font).value_or(QFont()));
    ascent = std::max(ascent, metrics.ascent());
    descent = std::max(descent, metrics.descent());
  });
  if (hasAttachment || ascent + descent <= 0) return proposed;

  const qreal centre = fragment->layoutFragmentFrame().top() + line->typographicBounds().top() +
                       line->glyphOrigin().y() - (ascent - descent) * 0.5;
  QRectF centred = proposed;
  centred.moveTop(centre - proposed.height() / 2);
  return centred;
}

}  // namespace nv
