// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/LineMarker.h"

#include <algorithm>

#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// Reads a line's leading markers from left to right: indentation, one quote marker, then a
// heading, list or to-do marker. lineMarkers applies this to each line a range touches, and
// targetLines filters its result. The ends never run backwards: indentEnd, quoteEnd and markerEnd
// follow one another within the content.
bool lineMarkerIsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

LineMarker lineMarker(QStringView text, platform::Range line) {
  const qsizetype start = line.location;
  qsizetype contentEnd = line.end();
  // For "ab\r\n" at 0 the content is 0 to 2; the later checks stop at contentEnd, so a terminator
  // is never taken for part of a marker.
  while (contentEnd > start) {
    const char16_t c = text[contentEnd - 1].unicode();
    if (c != u'\r' && c != u'\n' && c != 0x2029) break;
    --contentEnd;
  }
  LineMarker marker;
  marker.content = platform::Range::fromBounds(start, contentEnd);
  marker.indentEnd = marker.quoteEnd = marker.markerEnd = start;
  if (contentEnd == start) return marker;
  // A unit at `i` inside the content.
  const auto at = [&](qsizetype i, char16_t c) { return i < contentEnd && text[i] == c; };

  qsizetype indentEnd = start;
  while (indentEnd < contentEnd && (text[indentEnd] == u' ' || text[indentEnd] == u'\t')) ++indentEnd;
  marker.indentEnd = indentEnd;
  qsizetype quoteEnd = indentEnd;
  // One level only: in ">> a" the second ">" is left as content.
  if (at(quoteEnd, u'>')) {
    ++quoteEnd;
    if (at(quoteEnd, u' ')) ++quoteEnd;
  }
  marker.quoteEnd = marker.markerEnd = quoteEnd;
  const qsizetype c = quoteEnd;

  // Counting up to seven tells seven hashes from six, so "#######" is no heading.
  qsizetype hashes = 0;
  while (hashes < 7 && at(c + hashes, u'#')) ++hashes;
  if (hashes >= 1 && hashes <= 6) {
    if (at(c + hashes, u' ')) {
      marker.kind = LineMarker::Kind::heading(int(hashes));
      marker.markerEnd = c + hashes + 1;
      return marker;
    }
    if (c + hashes == contentEnd) {
      marker.kind = LineMarker::Kind::heading(int(hashes));
      marker.markerEnd = contentEnd;
      return marker;
    }
  }

  if ((at(c, u'-') || at(c, u'*') || at(c, u'+')) && at(c + 1, u' ')) {
    // The box is tested before settling for a bullet: "- [x] a" is a checked to-do with markerEnd
    // 6, while "- [x]a" is a bullet with markerEnd 2.
    if (at(c + 2, u'[') && (at(c + 3, u' ') || at(c + 3, u'x') || at(c + 3, u'X')) && at(c + 4, u']') &&
        (c + 5 == contentEnd || at(c + 5, u' '))) {
      marker.kind = LineMarker::Kind::todo(!at(c + 3, u' '));
      // With nothing after the box there is no space to include, so "- [x]" ends at 5.
      marker.markerEnd = std::min(c + 6, contentEnd);
    } else {
      marker.kind = LineMarker::Kind::bullet();
      marker.markerEnd = c + 2;
    }
    return marker;
  }

  // The count may reach ten so that a ten-digit number is refused rather than cut to nine. For
  // "12. a" digitsEnd is 2 and markerEnd 4.
  qsizetype digitsEnd = c;
  while (digitsEnd < contentEnd && digitsEnd - c < 10 && lineMarkerIsDigit(text[digitsEnd])) ++digitsEnd;
  const qsizetype digits = digitsEnd - c;
  if (digits >= 1 && digits <= 9 && digitsEnd < contentEnd && (at(digitsEnd, u'.') || at(digitsEnd, u')')) &&
      at(digitsEnd + 1, u' ')) {
    marker.kind = LineMarker::Kind::ordered();
    marker.markerEnd = digitsEnd + 2;
  }
  return marker;
}

std::vector<LineMarker> lineMarkers(QStringView text, platform::Range range) {
  const platform::Range span = platform::textutil::lineRange(text, range);
  std::vector<LineMarker> markers;
  qsizetype position = span.location;
  // The body runs before the test, so even an empty text yields one marker, which targetLines
  // needs for lines.front().
  do {
    const platform::Range line = platform::textutil::lineRange(text, platform::Range(position, 0));
    markers.push_back(lineMarker(text, line));
    if (line.end() <= position) break;
    position = line.end();
  } while (position < span.end());
  return markers;
}

std::vector<LineMarker> targetLines(QStringView text, platform::Range range) {
  std::vector<LineMarker> lines = lineMarkers(text, range);
  std::vector<LineMarker> targets;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(targets),
               [](const LineMarker& line) { return !line.isBlank(); });
  if (targets.empty()) targets.push_back(lines.front());
  return targets;
}

}  // namespace nv
