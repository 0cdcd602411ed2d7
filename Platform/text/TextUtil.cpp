#include "Platform/text/TextUtil.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace nv::platform::textutil {

bool isLineTerminator(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

bool isParagraphTerminator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }

qsizetype lineBreakLength(QStringView text, qsizetype index) {
  if (index < 0 || index >= text.size() || !isLineTerminator(text[index].unicode())) return 0;
  if (text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') return 2;
  return 1;
}

namespace {

template <typename IsTerminator>
LineBounds bounds(QStringView text, Range range, IsTerminator isTerminator) {
  const qsizetype n = text.size();
  const qsizetype first = std::clamp<qsizetype>(range.location, 0, n);
  const qsizetype last = std::clamp<qsizetype>(range.length > 0 ? range.end() - 1 : first, 0, n);

  // Back from `first` to the unit after the previous terminator. The LF of a
  // CR LF pair belongs to the line its CR ends.
  qsizetype start = first;
  if (start < n && start > 0 && text[start] == u'\n' && text[start - 1] == u'\r') --start;
  while (start > 0 && !isTerminator(text[start - 1].unicode())) --start;

  // Forward from `last` to the end of its terminator.
  qsizetype contentsEnd = last;
  if (contentsEnd > 0 && contentsEnd < n && text[contentsEnd] == u'\n' && text[contentsEnd - 1] == u'\r') {
    --contentsEnd;
  }
  while (contentsEnd < n && !isTerminator(text[contentsEnd].unicode())) ++contentsEnd;
  qsizetype end = contentsEnd;
  if (end < n) {
    end += (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1;
  }
  return {start, end, contentsEnd};
}

}  // namespace

LineBounds lineStartEndContentsEnd(QStringView text, Range range) {
  return bounds(text, range, isLineTerminator);
}

LineBounds paragraphStartEndContentsEnd(QStringView text, Range range) {
  return bounds(text, range, isParagraphTerminator);
}

Range lineRange(QStringView text, Range range) {
  const LineBounds b = lineStartEndContentsEnd(text, range);
  return Range::fromBounds(b.start, b.end);
}

Range paragraphRange(QStringView text, Range range) {
  const LineBounds b = paragraphStartEndContentsEnd(text, range);
  return Range::fromBounds(b.start, b.end);
}

qsizetype nextGraphemeBoundary(QStringView text, qsizetype index) {
  if (index >= text.size()) return text.size();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  finder.setPosition(std::max<qsizetype>(index, 0));
  const qsizetype next = finder.toNextBoundary();
  return next < 0 ? text.size() : next;
}

qsizetype previousGraphemeBoundary(QStringView text, qsizetype index) {
  if (index <= 0) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  finder.setPosition(std::min(index, text.size()));
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? 0 : previous;
}

Range composedCharacterRange(QStringView text, qsizetype index) {
  if (text.isEmpty()) return Range(0, 0);
  index = std::clamp<qsizetype>(index, 0, text.size() - 1);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  finder.setPosition(index);
  qsizetype start = index;
  if (!finder.isAtBoundary()) {
    start = finder.toPreviousBoundary();
    if (start < 0) start = 0;
    finder.setPosition(start);
  }
  qsizetype end = finder.toNextBoundary();
  if (end < 0) end = text.size();
  return Range::fromBounds(start, end);
}

qsizetype graphemeCount(QStringView text) {
  if (text.isEmpty()) return 0;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace nv::platform::textutil
