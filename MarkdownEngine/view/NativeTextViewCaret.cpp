// SPDX-License-Identifier: GPL-3.0-or-later
// Caret alignment: the platform sizes the caret to the line box, which line
// spacing and paragraph spacing make taller than the glyphs; the caret is
// moved so that its middle sits on the middle of the glyphs of its line.
#include <QFontMetricsF>
#include <cmath>

#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "MarkdownEngine/view/WideTableOverlay.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/text/TextUtil.h"

namespace nv {

using platform::AttrKey;
using platform::LayoutManager;
using platform::Range;

namespace {

// Compares frame edges with half a unit of tolerance, so rounding noise doesn't cause a caret to
// be placed again. Exactly half counts as a difference: 10.0 and 10.4 are the same place, 10.0 and
// 10.5 are not.
bool differs(qreal a, qreal b) { return std::abs(a - b) >= 0.5; }

// The first standard segment at `location`, in text container coordinates.
std::optional<QRectF> firstSegment(LayoutManager& layout, qsizetype location, platform::Affinity affinity) {
  LayoutManager::SegmentOptions options(LayoutManager::SegmentOption::rangeNotRequired);
  if (affinity == platform::Affinity::upstream) options |= LayoutManager::SegmentOption::upstreamAffinity;
  std::optional<QRectF> segment;
  // Segments come from finished layout, so the position is laid out before it is asked for.
  layout.ensureLayout(Range(location, 0));
  layout.enumerateSegments(Range(location, 0), LayoutManager::SegmentType::standard, options,
                           [&](Range, QRectF frame, qreal) {
                             segment = frame;
                             // Returning false ends the enumeration, which keeps the first frame.
                             // If the callback never runs, the result stays empty and callers
                             // leave the caret as it is.
                             return false;
                           });
  return segment;
}

bool endsWithLineFeed(const QString& text) { return !text.isEmpty() && text.back() == u'\n'; }

}  // namespace

// The platform places its carets first; the refresh then corrects those frames. In the other order
// the platform's placement would overwrite the correction.
void NativeTextView::updateInsertionPointState() {
  platform::TextView::updateInsertionPointState();
  refreshCaretIndicators();
}

// A caret in a table is finished by updateTableCaret, and the line rules must not touch it.
// Otherwise centring runs before the blank line height, because the latter sets both top and
// height and has the last word.
void NativeTextView::didChangeText() {
  platform::TextView::didChangeText();
  if (updateTableCaret()) return;
  alignCaretIndicators(insertionIndicators());
  applyBlankLineCaretHeight(insertionIndicators());
}

// Returns true when the caret belongs to a table and has been dealt with, which tells callers to
// skip their own placement. The in-text controls are refreshed before any early return, so they
// are updated even when the answer is false.
bool NativeTextView::updateTableCaret() {
  refreshInTextControls();
  const Range selection = selectedRange();
  const std::vector<platform::CaretIndicator*>& indicators = insertionIndicators();
  if (selectedRanges().size() != 1 || !selection.isEmpty() || indicators.empty()) return false;
  const std::optional<TableCaretRect> placement = tableCaretRect(selection.location);
  if (!placement) return false;
  if (!placement->rect) {
    // The overlay of the wide table draws this caret.
    for (platform::CaretIndicator* indicator : indicators) indicator->setHidden(true);
    redisplayWideTableOverlays();
    return true;
  }
  const QRectF r = *placement->rect;
  for (platform::CaretIndicator* indicator : indicators) {
    const QRectF frame = indicator->frame();
    // The platform's caret width is kept but never falls below 1, so a frame of width 0 still
    // gives a visible bar.
    const QRectF target(r.left(), r.top(), std::max<qreal>(1, frame.width()), r.height());
    if (differs(frame.left(), target.left()) || differs(frame.top(), target.top()) ||
        differs(frame.height(), target.height())) {
      // The flag is up exactly while setFrame runs, so code reached from that call can tell this
      // move from one by the platform. Each place here that sets a caret frame brackets it the
      // same way, and a new one has to as well.
      isApplyingCaretShift = true;
      indicator->setFrame(target);
      isApplyingCaretShift = false;
    }
    // The caret may have been hidden while an overlay drew it, so it is shown again here. In a
    // view that can't be edited its visibility is left alone.
    if (isEditable()) indicator->setHidden(false);
  }
  return true;
}

// Decides whether the carets show at all, then places them in steps that build on each other:
// block picture, centring, blank line height, and last the top after a final line feed. Later
// steps overwrite what earlier ones set.
void NativeTextView::refreshCaretIndicators() {
  const std::vector<platform::CaretIndicator*> indicators = insertionIndicators();
  if (indicators.empty() || updateTableCaret()) return;
  // Reached only when the caret is not in a table. The overlays are redrawn so that one which was
  // drawing the caret can drop it.
  redisplayWideTableOverlays();

  const Range selection = selectedRange();
  const qsizetype length = textStorage().length();
  bool hidden = !isEditable() || selectedRanges().size() != 1 || !selection.isEmpty() || selection.location > length;
  bool overBlockPicture = false;
  // At the very end of the text there is no character to examine, so the search for block pictures
  // is skipped there.
  if (!hidden && selection.location < length) {
    const Range paragraph = platform::textutil::paragraphRange(string(), Range(selection.location, 0));
    textStorage().enumerateAttribute(attr::latexIsBlock(), paragraph, {},
                                     [&](const QVariant* value, Range run, bool& stop) {
                                       if (!value || !value->toBool()) return;
                                       // A block run with a vertical offset stands beside text,
                                       // where a caret still makes sense. One without an offset
                                       // leaves no text line for it, so the caret is hidden and
                                       // the search stops. If a paragraph has both kinds, hiding
                                       // wins.
                                       if (attr::latexBlockOffsetYIn(textStorage().attributesAt(run.location))) {
                                         overBlockPicture = true;
                                       } else {
                                         hidden = true;
                                         stop = true;
                                       }
                                     });
  }

  for (platform::CaretIndicator* indicator : indicators) {
    if (!hidden && overBlockPicture) {
      // Beside a block picture the line box is the picture's: the caret keeps to the text.
      const std::optional<QRectF> segment = firstSegment(layoutManager(), selection.location, selectionAffinity());
      const QRectF frame = indicator->frame();
      // Only a caret clearly taller than its text segment is cut down. With a segment 20 high, a
      // frame of 21 stays and a frame of 120 becomes 20.
      if (segment && segment->height() > 0 && frame.height() > segment->height() + 1) {
        isApplyingCaretShift = true;
        // Segments are in container coordinates and caret frames in view coordinates, hence the
        // added origin. The horizontal position stays the platform's.
        indicator->setFrame(
            QRectF(frame.left(), segment->top() + textContainerOrigin().y(), frame.width(), segment->height()));
        isApplyingCaretShift = false;
      }
    }
    // A null frame has neither width nor height, meaning the caret has no place yet; showing it
    // would be pointless.
    indicator->setHidden(hidden || indicator->frame().isNull());
  }
  if (hidden) return;
  // Beside a block picture the loop above has already set the position, and centring would replace
  // it.
  if (!overBlockPicture) alignCaretIndicators(indicators);
  applyBlankLineCaretHeight(indicators);

  // Runs last because it corrects only the top and keeps whatever height the earlier steps left.
  if (const std::optional<qreal> top = trailingLineFeedCaretTop()) {
    for (platform::CaretIndicator* indicator : indicators) {
      const QRectF frame = indicator->frame();
      if (!differs(frame.top(), *top)) continue;
      isApplyingCaretShift = true;
      indicator->setFrame(QRectF(frame.left(), *top, frame.width(), frame.height()));
      isApplyingCaretShift = false;
    }
  }
}

// Gives the caret on a blank line the height stored in the text's attributes, centred on the
// line's segment. It only ever enlarges: a segment already that high or higher ends the method.
void NativeTextView::applyBlankLineCaretHeight(const std::vector<platform::CaretIndicator*>& indicators) {
  const Range selection = selectedRange();
  if (selectedRanges().size() != 1 || !selection.isEmpty()) return;
  const QString& text = string();
  // The caret after a final line feed has its own placement.
  if (selection.location == text.size() && endsWithLineFeed(text)) return;
  const std::optional<qreal> h = blankLineCaretHeight(selection.location);
  if (!h) return;
  const std::optional<QRectF> segment = firstSegment(layoutManager(), selection.location, selectionAffinity());
  if (!segment || segment->height() >= *h) return;
  // Segment centre in view coordinates, minus half the new height. A segment from 100 to 110 with
  // an origin of 5 has its centre at 110; a height of 18 then puts the top at 101 and the bottom
  // at 119.
  const qreal y = segment->center().y() + textContainerOrigin().y() - *h / 2;
  for (platform::CaretIndicator* indicator : indicators) {
    const QRectF frame = indicator->frame();
    if (!differs(frame.top(), y) && !differs(frame.height(), *h)) continue;
    isApplyingCaretShift = true;
    indicator->setFrame(QRectF(frame.left(), y, frame.width(), *h));
    isApplyingCaretShift = false;
  }
}

// A caret at the end of the text has no character after it, so the last character's attributes are
// used: with length 5, location 5 reads index 4. Empty text and locations out of range give no
// height.
std::optional<qreal> NativeTextView::blankLineCaretHeight(qsizetype location) const {
  const qsizetype length = textStorage().length();
  if (length == 0 || location < 0 || location > length) return std::nullopt;
  const std::optional<double> height =
      attr::blankLineCaretHeightIn(textStorage().attributesAt(std::min(location, length - 1)));
  if (!height) return std::nullopt;
  return *height;
}

// Answers only for a single caret directly after a final line feed, where no character marks the
// new line. Its top is worked out from the line that the feed ends.
std::optional<qreal> NativeTextView::trailingLineFeedCaretTop() {
  const Range selection = selectedRange();
  const QString& text = string();
  if (selectedRanges().size() != 1 || !selection.isEmpty() || selection.location != text.size() ||
      !endsWithLineFeed(text))
    return std::nullopt;
  const qsizetype last = text.size() - 1;
  layoutManager().ensureLayout(Range(last, 1));
  const platform::LayoutFragment* fragment = layoutManager().fragmentForLocation(last);
  if (!fragment) return std::nullopt;
  const std::vector<platform::LineFragment>& lines = fragment->textLineFragments();
  if (lines.empty()) return std::nullopt;
  const platform::LineFragment* line = &lines.back();
  // Walks back to the last line that holds characters, since an empty line at the end would put
  // the caret one line too low. If no line has characters, the last one is used.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->characterRange().length > 0) {
      line = &*it;
      break;
    }
  }
  const auto style = textStorage().attributeValue<platform::ParagraphStyle>(AttrKey::paragraphStyle, last);
  // The new line starts below the old one plus its paragraph spacing. With an inset of 8, a
  // fragment top of 100, a line bottom of 20 and a spacing of 6, the top is 134.
  return textContainerInset().height() + fragment->layoutFragmentFrame().top() + line->typographicBounds().bottom() +
         (style ? style->paragraphSpacing : 0);
}

// Moves the carets vertically so that they sit on the middle of the glyphs. It does nothing for
// several selections, a selected range or text still being composed by an input method.
void NativeTextView::alignCaretIndicators(const std::vector<platform::CaretIndicator*>& indicators) {
  const Range selection = selectedRange();
  if (selectedRanges().size() != 1 || !selection.isEmpty() || hasMarkedText()) return;
  qsizetype location = selection.location;
  bool upstream = selectionAffinity() == platform::Affinity::upstream;
  const QString text = string();
  const qsizetype length = text.size();
  // At the end of a text without a final line break the caret belongs to the last character's line.
  if (location == length && length > 0 && !platform::charset::isNewline(text.at(length - 1).unicode())) {
    // Steps to the start of a whole composed character, so a surrogate pair isn't split: in a text
    // of one letter and one emoji (length 3), location 3 becomes 1. The location now lies inside
    // the line, so the upstream step back must not be applied too.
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
                                      // centeredCaretRect returns its input when it can't centre.
                                      // An equal rectangle therefore leaves the target empty, and
                                      // the carets stay where they are.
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

// Finds the line that holds the location and returns the proposed rectangle moved to the middle of
// its glyphs, with the height unchanged. Every case it can't judge returns the proposal as it
// came.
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
  // A line's range excludes its end, so the position after the last character is in no line and is
  // given to the last one.
  if (!line && !lines.empty() && lines.back().characterRange().end() == offset) line = &lines.back();
  if (!line) return proposed;

  const platform::AttributedString& paragraph = line->attributedString();
  const Range lineRange = line->characterRange().intersection(Range(0, paragraph.length()));
  // A line of white space has no glyphs to centre on.
  if (platform::textutil::trimmedWhitespaceAndNewlines(
          QStringView(paragraph.string()).mid(lineRange.location, lineRange.length))
          .isEmpty())
    return proposed;
  // The glyph extent of the line: the largest ascent and descent of its fonts.
  bool hasAttachment = false;
  qreal ascent = 0;
  qreal descent = 0;
  paragraph.enumerateAttributes(lineRange, {}, [&](const platform::AttributeDict& attributes, Range, bool& stop) {
    // An attachment's size isn't described by font metrics, so one attachment anywhere in the line
    // cancels the centring.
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

  // The baseline, shifted by half the difference of ascent and descent. With the baseline at 50,
  // an ascent of 12 and a descent of 4, the glyphs span 38 to 54 and the centre is 46; a caret 30
  // high then starts at 31.
  const qreal centre = fragment->layoutFragmentFrame().top() + line->typographicBounds().top() +
                       line->glyphOrigin().y() - (ascent - descent) * 0.5;
  QRectF centred = proposed;
  centred.moveTop(centre - proposed.height() / 2);
  return centred;
}

}  // namespace nv
