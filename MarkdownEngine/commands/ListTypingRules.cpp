// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/ListTypingRules.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/configuration/MarkdownListHandler.h"
#include "MarkdownEngine/syntax/scan/BlockLineRules.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextUtil.h"
#include "Platform/textview/TextView.h"

namespace nv::MarkdownListHandler {

using platform::Range;

namespace {

// Unicode properties, so that \s, \d and \w take their Unicode meaning.
QRegularExpression listRulePattern(const char* pattern) {
  QRegularExpression expression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
  Q_ASSERT(expression.isValid());
  return expression;
}

// 1: the marker with its task box and the white space after it; 2: an ordered marker's digits.
const QRegularExpression& listRuleItem() {
  static const QRegularExpression pattern = listRulePattern("^\\s*((?:(\\d+)\\.|[-•*+])(?:\\s+\\[[ xX]\\])?\\s+)");
  return pattern;
}
// 1: up to three leading spaces; 2: the quote markers, nested ones included.
const QRegularExpression& listRuleQuote() { return quotePrefixPattern(); }
const QRegularExpression& listRuleDashStart() {
  static const QRegularExpression pattern = listRulePattern("^\\s*-(?!\\s)");
  return pattern;
}
const QRegularExpression& listRuleIndentation() {
  static const QRegularExpression pattern = listRulePattern("^\\s*");
  return pattern;
}
// A line the block scanner opens a code block with, once its indentation
// is set aside: "```" and whatever info string follows, attributes such as
// "{.python}" or "title=demo" included.
bool listRuleIsOpeningFence(QStringView line) {
  return BlockLineRules::isCodeFenceLine(platform::textutil::trimmedWhitespaceAndNewlines(line));
}
const QRegularExpression& listRuleCheckbox() {
  static const QRegularExpression pattern = listRulePattern("\\[[ xX]\\]");
  return pattern;
}

constexpr QStringView listRuleFence = u"```";

// The rule's own edit through the view's text insertion, as one undo step;
// the caret goes to `caret` when given, else stays after the inserted text.
void listRuleInsert(platform::TextView& view, EditOwner& owner, Range range, const QString& text,
                    std::optional<qsizetype> caret = std::nullopt) {
  owner.beginOwnEdit();
  view.breakUndoCoalescing();
  // A composition would take the insertion for its commit.
  if (view.hasMarkedText())
    view.replaceCharacters(range, text);
  else
    view.insertText(text, range);
  view.breakUndoCoalescing();
  owner.endOwnEdit();
  if (caret) view.setSelectedRange(Range(std::clamp<qsizetype>(*caret, 0, view.string().size()), 0));
}

qsizetype listRuleContentEnd(QStringView text, Range line) {
  qsizetype end = line.end();
  if (end > line.location && text[end - 1] == u'\n') --end;
  if (end > line.location && text[end - 1] == u'\r') --end;
  return end;
}

qsizetype listRuleFenceCount(QStringView text) {
  qsizetype count = 0;
  for (qsizetype at = text.indexOf(listRuleFence); at >= 0; at = text.indexOf(listRuleFence, at + 3)) ++count;
  return count;
}

// The closers the pair rule inserted in a view and the user has not stepped
// over yet, each as its distance from the end of the text: typing inside the
// pair keeps that distance, so a closer is known again where it now stands.
// Kept on the view itself, which takes them along when it goes.
constexpr char listRuleClosersProperty[] = "nv.pairRuleClosers";

QList<qsizetype> listRuleClosers(const platform::TextView& view) {
  QList<qsizetype> closers;
  for (const QVariant& distance : view.property(listRuleClosersProperty).toList())
    closers.append(distance.toLongLong());
  return closers;
}

void listRuleSetClosers(platform::TextView& view, const QList<qsizetype>& closers) {
  QVariantList stored;
  for (const qsizetype distance : closers) stored.append(qlonglong(distance));
  view.setProperty(listRuleClosersProperty, stored.isEmpty() ? QVariant() : QVariant(stored));
}

// Remembers the closer the pair rule just put at `closerAt`.
void listRuleRememberCloser(platform::TextView& view, qsizetype closerAt) {
  QList<qsizetype> closers = listRuleClosers(view);
  const qsizetype distance = view.string().size() - closerAt;
  if (closers.contains(distance)) return;
  closers.append(distance);
  listRuleSetClosers(view, closers);
}

// Forgets the closers the caret at `location` of a text of `size` has left:
// those before it, and any that no longer stand where remembered.
void listRuleForgetLeftClosers(platform::TextView& view, QStringView text, qsizetype location) {
  QList<qsizetype> closers = listRuleClosers(view);
  if (closers.isEmpty()) return;
  const qsizetype size = text.size();
  closers.removeIf([&](qsizetype distance) {
    const qsizetype at = size - distance;
    return at < location || at < 0 || at >= size || !QStringView(u")]}").contains(text[at]);
  });
  listRuleSetClosers(view, closers);
}

// A closer typed right before the same closer steps over it only when the
// pair rule inserted that one: a closer typed on purpose is always written.
bool listRuleStepsOverCloser(platform::TextView& view, QStringView text, qsizetype location, QChar closer) {
  if (location >= text.size() || text[location] != closer) return false;
  QList<qsizetype> closers = listRuleClosers(view);
  if (!closers.removeOne(text.size() - location)) return false;
  listRuleSetClosers(view, closers);
  return true;
}

// The fence the fence rule closed an open block with, when the backtick
// typed at `location` completes a closing fence of that block just above it:
// the line so far is two backticks after its indentation, nothing follows
// the caret on the line, the next line is a bare fence, and no fence marker
// comes after it. The range runs from the caret to the end of that fence.
std::optional<Range> listRuleAbsorbedFence(QStringView text, Range line, qsizetype location, qsizetype length) {
  const qsizetype contentEnd = listRuleContentEnd(text, line);
  if (length != 0 || location != contentEnd || line.end() >= text.size()) return std::nullopt;
  if (text.sliced(line.location, location - line.location).trimmed() != u"``") return std::nullopt;
  if (listRuleFenceCount(text.first(line.location)) % 2 == 0) return std::nullopt;
  const Range next = platform::textutil::lineRange(text, Range(line.end(), 0));
  const qsizetype nextEnd = listRuleContentEnd(text, next);
  if (text.sliced(next.location, nextEnd - next.location).trimmed() != listRuleFence) return std::nullopt;
  if (text.indexOf(listRuleFence, nextEnd) >= 0) return std::nullopt;
  return Range(location, nextEnd - location);
}

// The marker that continues an item after Return.
QString listRuleNextMarker(const QRegularExpressionMatch& item) {
  const QString marker = item.captured(1).trimmed();
  const bool task = listRuleCheckbox().match(marker).hasMatch();
  if (item.capturedLength(2) > 0) {
    const QString digits = item.captured(2);
    bool fits = false;
    const qint64 number = digits.toLongLong(&fits);
    // A number at or past the largest one is carried on as written.
    const QString next = fits && number < std::numeric_limits<qint64>::max() ? QString::number(number + 1) : digits;
    return next + (task ? QStringLiteral(". [ ] ") : QStringLiteral(". "));
  }
  const QString bullet = marker.at(0) == u'•' ? QStringLiteral("-") : QString(marker.at(0));
  return bullet + (task ? QStringLiteral(" [ ] ") : QStringLiteral(" "));
}

}  // namespace

bool handleTextInput(platform::TextView& view, EditOwner& owner, const ListStyle& lists, qsizetype location,
                     qsizetype length, const std::optional<QString>& text, std::optional<bool> isInCode) {
  if (!text) return true;
  const QString& typed = *text;
  if (length == 0 && !listRuleClosers(view).isEmpty()) listRuleForgetLeftClosers(view, view.string(), location);
  if (typed.size() == 1 && !QStringView(u">[({)]}`\t\n").contains(typed.at(0))) return true;
  const QString document = view.string();
  const qsizetype size = document.size();
  if (location < 0 || length < 0 || location + length > size) return true;
  // Tokenising the document is only for callers without a parse at hand.
  const bool inCode = isInCode
                          ? *isInCode
                          : document.contains(u'`') && rangeIsInCode(Range(location, 0), document, ExtensionRegistry());
  const Range line = platform::textutil::lineRange(document, Range(location, 0));
  const QString lineText = document.mid(line.location, line.length);
  const QString lineEnd = lineEndAt(document, location);
  const Range range(location, length);
  const QChar before = location > 0 ? document.at(location - 1) : QChar();

  if (typed == u">" && length == 0 && !inCode && before == u'-') {
    listRuleInsert(view, owner, Range(location - 1, 1), QStringLiteral("→"), location);
    return false;
  }
  if (typed == u"[") {
    if (!lists.autoClosePairsEnabled) return true;
    const QChar after = range.end() < size ? document.at(range.end()) : QChar();
    if (before == u'[' && after == u']') {
      listRuleInsert(view, owner, Range(location - 1, length + 2), QStringLiteral("[[]]"), location + 1);
      listRuleRememberCloser(view, location + 2);
      listRuleRememberCloser(view, location + 1);
    } else {
      listRuleInsert(view, owner, range, before == u'[' ? QStringLiteral("[]]") : QStringLiteral("[]"), location + 1);
      if (before == u'[') listRuleRememberCloser(view, location + 2);
      listRuleRememberCloser(view, location + 1);
    }
    return false;
  }
  if (typed == u"(" || typed == u"{") {
    if (!lists.autoClosePairsEnabled) return true;
    listRuleInsert(view, owner, range, typed == u"(" ? QStringLiteral("()") : QStringLiteral("{}"), location + 1);
    listRuleRememberCloser(view, location + 1);
    return false;
  }
  if (typed == u")" || typed == u"]" || typed == u"}") {
    if (!lists.autoClosePairsEnabled || length != 0 || !listRuleStepsOverCloser(view, document, location, typed.at(0)))
      return true;
    view.setSelectedRange(Range(location + 1, 0));
    return false;
  }
  if (typed == u"`") {
    const std::optional<Range> closer = listRuleAbsorbedFence(document, line, location, length);
    if (!closer) return true;
    listRuleInsert(view, owner, Range(location, closer->end() - location), typed, location + 1);
    return false;
  }
  if (typed == u"\t") {
    if (inCode || !lists.helpersEnabled) return true;
    if (!listRuleItem().match(lineText).hasMatch() && !listRuleDashStart().match(lineText).hasMatch()) return true;
    const qsizetype level = indentLevel(listRuleIndentation().match(lineText).captured(0));
    if (level >= MarkdownEditorConfiguration::defaults().lists.maximumNestingLevel) return false;
    listRuleInsert(view, owner, Range(line.location, 0), QStringLiteral("\t"), location + 1);
    return false;
  }
  if (typed != u"\n") return true;

  const qsizetype contentEnd = listRuleContentEnd(document, line);
  if (listRuleIsOpeningFence(lineText) && listRuleFenceCount(QStringView(document).first(line.location)) % 2 == 0 &&
      document.indexOf(listRuleFence, line.end()) < 0 && location >= contentEnd) {
    listRuleInsert(view, owner, range, lineEnd + lineEnd + listRuleFence.toString(), location + lineEnd.size());
    return false;
  }
  if (!lists.helpersEnabled || inCode) return true;

  if (const QRegularExpressionMatch quote = listRuleQuote().match(lineText); quote.hasMatch()) {
    if (lineText.mid(quote.capturedEnd(0)).trimmed().isEmpty())
      removeItemMarker(view, owner, line.location, line.length, quote.capturedLength(0));
    else
      listRuleInsert(view, owner, range, lineEnd + quote.captured(1) + quote.captured(2) + u' ');
    return false;
  }
  if (const QRegularExpressionMatch item = listRuleItem().match(lineText); item.hasMatch()) {
    if (lineText.mid(item.capturedEnd(0)).trimmed().isEmpty()) {
      removeItemMarker(view, owner, line.location, line.length, item.capturedEnd(0));
    } else {
      const QString indent = listRuleIndentation().match(lineText).captured(0);
      listRuleInsert(view, owner, range, lineEnd + indent + listRuleNextMarker(item));
    }
    return false;
  }
  return true;
}

bool insertTextBesideRenderedBlock(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
                                   const std::optional<QString>& text, const QList<MarkdownToken>& tokens) {
  if (!text || text->isEmpty() || *text == u"\n") return false;
  const auto token = std::find_if(tokens.cbegin(), tokens.cend(), [location](const MarkdownToken& candidate) {
    return candidate.range.location == location || candidate.range.end() == location;
  });
  if (token == tokens.cend()) return false;
  const QString document = view.string();
  const QString lineEnd = lineEndAt(document, location);
  const QString converted = convertLineEndings(*text, lineEnd);
  if (token->range.end() == location) {
    if (const qsizetype lineBreak = lineBreakLengthAt(document, location); lineBreak > 0) {
      const qsizetype at = location + lineBreak;
      listRuleInsert(view, owner, Range(at, 0), converted, at + converted.size());
    } else {
      const QString inserted = lineEnd + converted;
      listRuleInsert(view, owner, Range(location, length), inserted, location + inserted.size());
    }
    return true;
  }
  if (location > 0 && document.at(location - 1) == u'\n') {
    const qsizetype at = location - lineBreakLengthEndingAt(document, location);
    listRuleInsert(view, owner, Range(at, 0), converted, at + converted.size());
  } else {
    listRuleInsert(view, owner, Range(location, length), converted + lineEnd, location + converted.size());
  }
  return true;
}

bool insertLineBreakInCell(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
                           const std::optional<QString>& text, const QList<MarkdownToken>& tableTokens) {
  if (!text || *text != u"\n") return false;
  const bool inside = std::any_of(tableTokens.cbegin(), tableTokens.cend(), [&](const MarkdownToken& table) {
    return table.range.location < location && table.range.end() > location + length;
  });
  if (!inside) return false;
  listRuleInsert(view, owner, Range(location, length), QStringLiteral("<br>"), location + 4);
  return true;
}

bool insertRespectingUndo(platform::TextView& view, EditOwner& owner, QStringView document, qsizetype location,
                          qsizetype length, const std::optional<QString>& text) {
  if (!text || !text->contains(u'\n')) return false;
  if (platform::UndoManager* undo = view.undoManager(); undo && (undo->isUndoing() || undo->isRedoing())) return false;
  if (location < 0 || length < 0 || location + length > document.size()) return false;
  const QString converted = convertLineEndings(*text, lineEndAt(document, location));
  if (converted == *text) return false;
  listRuleInsert(view, owner, Range(location, length), converted, location + converted.size());
  return true;
}

void replace(platform::TextView& view, EditOwner& owner, qsizetype location, qsizetype length,
             const QString& replacement) {
  const qsizetype size = view.string().size();
  const qsizetype at = std::clamp<qsizetype>(location, 0, size);
  const Range range(at, std::clamp<qsizetype>(length, 0, size - at));
  owner.beginOwnEdit();
  view.replaceCharacters(range, replacement);
  owner.endOwnEdit();
}

void removeItemMarker(platform::TextView& view, EditOwner& owner, qsizetype lineStart, qsizetype lineLength,
                      qsizetype markerLength) {
  const QString document = view.string();
  const Range line(std::clamp<qsizetype>(lineStart, 0, document.size()), 0);
  const Range whole(line.location, std::clamp<qsizetype>(lineLength, 0, document.size() - line.location));
  const qsizetype content = listRuleContentEnd(document, whole) - whole.location;
  const QString removed = document.mid(whole.location, std::clamp<qsizetype>(markerLength, 0, content));
  replace(view, owner, whole.location, removed.size(), QString());
  view.setSelectedRange(Range(whole.location, 0));
  if (!removed.isEmpty()) owner.rememberRemovedText(whole.location, removed);
}

}  // namespace nv::MarkdownListHandler
