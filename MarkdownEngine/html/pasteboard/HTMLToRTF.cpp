// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/pasteboard/HTMLToRTF.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <utility>

#include "MarkdownEngine/html/paste/HTMLReader.h"
#include "MarkdownEngine/html/pasteboard/RichTextMarkers.h"
#include "Platform/pasteboard/RTFWriter.h"

namespace nv::htmlrtf {
namespace {

using platform::RTFCharacterStyle;
using platform::RTFParagraphStyle;
using platform::RTFWriter;
namespace markers = richtextmarkers;

// Turns HTML into RTF in a single pass: run() cuts the input into text and tags, enter() and
// leave() adjust the state, and text() gathers characters into runs. A paragraph opens only when
// something has to be written, and block tags close it. Inherited formatting lives in context_,
// which is saved on open_ for each element and restored at its end. List counters, the waiting
// marker and the white space flags carry on across elements.
constexpr int kQuoteIndent = 720;
constexpr int kParagraphSpacing = 120;
constexpr int kHeadingSpacing = 240;

// The start and end tags of these close the open paragraph, except inside a table row, where only
// the end of a "tr" does. "td" and "th" are absent because the cells of a row share a paragraph.
const QSet<QString>& blockElements() {
  static const QSet<QString> names = {
      QStringLiteral("p"),          QStringLiteral("div"),        QStringLiteral("h1"),      QStringLiteral("h2"),
      QStringLiteral("h3"),         QStringLiteral("h4"),         QStringLiteral("h5"),      QStringLiteral("h6"),
      QStringLiteral("pre"),        QStringLiteral("blockquote"), QStringLiteral("ul"),      QStringLiteral("ol"),
      QStringLiteral("li"),         QStringLiteral("table"),      QStringLiteral("thead"),   QStringLiteral("tbody"),
      QStringLiteral("tfoot"),      QStringLiteral("tr"),         QStringLiteral("dl"),      QStringLiteral("dt"),
      QStringLiteral("dd"),         QStringLiteral("section"),    QStringLiteral("article"), QStringLiteral("header"),
      QStringLiteral("footer"),     QStringLiteral("nav"),        QStringLiteral("aside"),   QStringLiteral("figure"),
      QStringLiteral("figcaption"), QStringLiteral("details"),    QStringLiteral("summary"), QStringLiteral("address"),
      QStringLiteral("main"),       QStringLiteral("center"),     QStringLiteral("hr"),      QStringLiteral("caption"),
  };
  return names;
}

// Elements whose content is not shown.
const QSet<QString>& hiddenElements() {
  static const QSet<QString> names = {QStringLiteral("head"), QStringLiteral("script"), QStringLiteral("style"),
                                      QStringLiteral("title"), QStringLiteral("template")};
  return names;
}

// A no-break space does not count, so it is written as text and never collapsed.
bool isHTMLSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Markers of the three unordered levels, repeating deeper down.
QString bullet(int depth) {
  static constexpr char16_t bullets[] = {0x2022, 0x25E6, 0x25AA};
  // Depth 3 gives 3 % 3 = 0, the first bullet again. The depth must not be negative.
  return QString(QChar(bullets[depth % 3]));
}

// What an element's content inherits; restored when the element ends.
struct Context {
  RTFCharacterStyle character;
  int quoteDepth = 0;
  int listDepth = 0;
  bool preformatted = false;
  bool inRow = false;
  bool link = false;
  // Inherited by the whole subtree, where enter(), leave() and text() then return at once.
  bool hidden = false;
};

struct OpenElement {
  QString name;
  Context saved;
};

// Kept apart from Context, because the count must survive the restore at the end of each item.
struct List {
  bool ordered = false;
  qint64 next = 1;
};

// Serves one conversion: run() does not reset the state, and the attachments are held by
// reference, so they must outlive the object.
class Converter {
 public:
  explicit Converter(const std::vector<CopiedFile>& attachments) : attachments_(attachments) {}

  // One forward pass over the HTML, read as the forgiving HTML reader reads
  // it: an end tag closes the innermost open element of its name and every
  // element inside it, and one that matches nothing is ignored; an
  // unterminated comment or declaration drops the rest. No tree is built.
  QByteArray run(QStringView html) {
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
      if (html[i] != u'<') {
        qsizetype next = html.indexOf(u'<', i);
        if (next < 0) next = n;
        // Entities are decoded after the text is cut out, so "&lt;b&gt;" becomes visible text and
        // is not taken for a tag.
        text(htmlpaste::decodeEntities(html.sliced(i, next - i)));
        i = next;
        continue;
      }
      // Tested before the general "<!" case, because a comment may contain ">" and ends only at
      // "-->".
      if (html.sliced(i).startsWith(u"<!--")) {
        const qsizetype close = html.indexOf(u"-->", i + 4);
        if (close < 0) break;
        i = close + 3;
        continue;
      }
      if (i + 1 == n) {
        text(u"<");
        break;
      }
      if (html[i + 1] == u'!' || html[i + 1] == u'?') {
        const qsizetype close = html.indexOf(u'>', i + 2);
        if (close < 0) break;
        i = close + 1;
        continue;
      }
      const qsizetype close = html.indexOf(u'>', i + 1);
      // A tag without its ">" is shown as text up to the end of the input.
      if (close < 0) {
        text(htmlpaste::decodeEntities(html.sliced(i)));
        break;
      }
      if (html[i + 1] == u'/') {
        endTag(htmlpaste::tagName(html.sliced(i + 2, close - i - 2)));
      } else {
        const bool selfClosing = close > i + 1 && html[close - 1] == u'/';
        // For "<br/>" at i = 0, close is 4 and the tag text is the 4 - 0 - 1 - 1 = 2 units "br".
        const QStringView tagText = html.sliced(i + 1, close - i - 1 - (selfClosing ? 1 : 0));
        const QString name = htmlpaste::tagName(tagText);
        // Saved before enter() changes context_, so the end tag brings back the surroundings of
        // the element.
        open_.push_back({name, context_});
        ++openCount_[name];
        enter(name, tagText);
        if (selfClosing || htmlpaste::isVoidElement(name)) endTag(name);
      }
      i = close + 1;
    }
    while (!open_.empty()) endTag(open_.back().name);
    // Text outside any block element leaves its paragraph open until here.
    closeParagraph();
    return out_.finish();
  }

 private:
  void endTag(const QString& name) {
    // The count rejects an unmatched end tag without a walk through the stack.
    if (openCount_.value(name) == 0) return;
    while (!open_.empty()) {
      const OpenElement element = std::move(open_.back());
      open_.pop_back();
      --openCount_[element.name];
      // Must run before the restore, since leave() reads the element's own link and row flags.
      leave(element.name);
      context_ = element.saved;
      if (element.name == name) return;
    }
  }

  static QString attribute(QStringView tagText, const QString& name, const QString& key) {
    return htmlpaste::parseAttributes(tagText, name).value(key);
  }

  void enter(const QString& name, QStringView tagText) {
    if (context_.hidden) return;
    if (hiddenElements().contains(name)) {
      context_.hidden = true;
      return;
    }
    if (blockElements().contains(name) && !context_.inRow) closeParagraph();
    if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
      if (!pendingMarker_.isEmpty()) {  // an item that opens with a list of its own
        // Gives the outer marker a paragraph of its own before the inner item's marker replaces
        // it.
        ensureParagraph();
        closeParagraph();
      }
      List list{name == QLatin1String("ol"), 1};
      bool ok = false;
      // With start="5" the first item is marked "5."; a value that is no int leaves the count at
      // 1.
      const int start = attribute(tagText, name, QStringLiteral("start")).toInt(&ok);
      if (ok) list.next = start;
      lists_.push_back(list);
      ++context_.listDepth;
    } else if (name == QLatin1String("li")) {
      if (lists_.empty() || !lists_.back().ordered) {
        // An "li" outside any list has depth 0, which would give -1, so it is clamped to the first
        // bullet.
        pendingMarker_ = bullet(std::max(context_.listDepth - 1, 0));
      } else {
        pendingMarker_ = QString::number(lists_.back().next++) + QLatin1Char('.');
      }
    } else if (name == QLatin1String("blockquote")) {
      ++context_.quoteDepth;
    } else if (name == QLatin1String("pre")) {
      context_.preformatted = true;
      context_.character.monospace = true;
    } else if (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6') {
      context_.character.headingLevel = name[1].unicode() - u'0';
    } else if (name == QLatin1String("tr")) {
      context_.inRow = true;
      cellsInRow_ = 0;
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
      // Tabs stand between cells, so the first cell writes none and three cells give two.
      if (cellsInRow_++ > 0) {
        ensureParagraph();
        out_.tab();
        atLineStart_ = true;
      }
      if (name == QLatin1String("th")) context_.character.bold = true;
    } else if (name == QLatin1String("br")) {
      ensureParagraph();
      out_.lineBreak();
      // Collapsible white space on both sides of a break disappears: what follows is ignored at a
      // line start, and what came before is cleared below.
      atLineStart_ = true;
      pendingSpace_ = false;
    } else if (name == QLatin1String("a")) {
      // Only the element that began a link ends it, so a link inside
      // another closes its own field.
      const QString href = attribute(tagText, name, QStringLiteral("href"));
      context_.link = !href.isEmpty();
      if (context_.link) {
        ensureParagraph();
        out_.beginLink(href);
        context_.character.underline = true;
      }
    } else if (name == QLatin1String("strong") || name == QLatin1String("b")) {
      context_.character.bold = true;
    } else if (name == QLatin1String("em") || name == QLatin1String("i") || name == QLatin1String("cite") ||
               name == QLatin1String("var") || name == QLatin1String("dfn")) {
      context_.character.italic = true;
    } else if (name == QLatin1String("u") || name == QLatin1String("ins")) {
      context_.character.underline = true;
    } else if (name == QLatin1String("del") || name == QLatin1String("s") || name == QLatin1String("strike")) {
      context_.character.strikeOut = true;
    } else if (name == QLatin1String("code") || name == QLatin1String("kbd") || name == QLatin1String("samp") ||
               name == QLatin1String("tt")) {
      context_.character.monospace = true;
    }
  }

  void leave(const QString& name) {
    if (context_.hidden) return;
    if (name == QLatin1String("a") && context_.link) {
      // Writes a trailing space while the link is still open and its style still applies.
      flushSpace();
      out_.endLink();
    } else if (name == QLatin1String("li") && !pendingMarker_.isEmpty()) {
      ensureParagraph();  // an item with nothing of its own still shows its marker
    } else if ((name == QLatin1String("ul") || name == QLatin1String("ol")) && !lists_.empty()) {
      lists_.pop_back();
    }
    // The row's own context is still in force here, with inRow set, hence the exception for "tr".
    if (blockElements().contains(name) && (!context_.inRow || name == QLatin1String("tr"))) closeParagraph();
  }

  void text(QStringView text) {
    if (context_.hidden) return;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      if (context_.preformatted && (c == u'\n' || c == u'\r')) {
        // CR LF ends one line, not two: the CR is skipped and the LF does the work.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        flushRun();
        // Opens a paragraph even for an empty line, so blank lines in preformatted text are kept.
        ensureParagraph();
        closeParagraph();
      } else if (!context_.preformatted && isHTMLSpace(c)) {
        // The word before goes out first, or the new space would land in front of it. "a  b" is
        // written as "a" and then " b".
        flushRun();
        if (!atLineStart_) pendingSpace_ = true;
      } else if (c == markers::kStart) {
        i = attachment(text, i);
      } else if (c == markers::kEscape && i + 1 < text.size() &&
                 (text[i + 1] == markers::kEscape || text[i + 1] == markers::kEscapedStart)) {
        // An escaped pair yields one literal unit: a doubled kEscape gives kEscape, and kEscape
        // with kEscapedStart gives a kStart that begins no marker.
        ++i;
        run_ += QChar(text[i] == markers::kEscape ? markers::kEscape : markers::kStart);
      } else {
        run_ += QChar(c);
      }
    }
    flushRun();
  }

  // The marker at `start` written as its picture, or left out; returns the
  // index of its last unit. A kStart that begins no marker is text.
  qsizetype attachment(QStringView text, qsizetype start) {
    qsizetype end = start + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
    // A marker needs at least one digit and its kEnd. With start = 0 and the digits "12", end
    // stops at 3 and the number is the 2 units from index 1.
    if (end == start + 1 || end == text.size() || text[end] != markers::kEnd) {
      run_ += QChar(markers::kStart);
      return start;
    }
    // Text collected before the marker must precede the picture.
    flushRun();
    bool ok = false;
    const qulonglong index = text.sliced(start + 1, end - start - 1).toULongLong(&ok);
    if (ok && index < attachments_.size()) {
      ensureParagraph();
      flushSpace();
      // Only a picture that was written ends the line start, so that a space after it is kept.
      if (out_.picture(attachments_[index].data)) atLineStart_ = false;
    }
    return end;
  }

  void flushRun() {
    if (run_.isEmpty()) return;
    // Comes before the test of pendingSpace_, which opening a paragraph clears, so no paragraph
    // begins with a collapsed space.
    ensureParagraph();
    if (pendingSpace_) run_.prepend(QLatin1Char(' '));
    pendingSpace_ = false;
    out_.text(run_, context_.character);
    run_.clear();
    atLineStart_ = false;
  }

  // For places where no run follows to carry the space: before a picture and at the end of a link.
  void flushSpace() {
    if (!pendingSpace_) return;
    pendingSpace_ = false;
    out_.text(u" ", context_.character);
  }

  void ensureParagraph() {
    if (paragraphOpen_) return;
    RTFParagraphStyle style;
    // Two nested quotes holding one list indent by 2 * 720 = 1440 plus one marker width.
    style.leftIndent = context_.quoteDepth * kQuoteIndent + context_.listDepth * RTFWriter::kListMarkerWidth;
    // Taking the marker empties it, so later paragraphs of the same item are indented but
    // unmarked.
    style.listMarker = std::exchange(pendingMarker_, QString());
    const bool tight = context_.listDepth > 0 || context_.preformatted || context_.inRow;
    if (!tight) style.spaceAfter = kParagraphSpacing;
    if (context_.character.headingLevel > 0) style.spaceBefore = kHeadingSpacing;
    out_.beginParagraph(style);
    paragraphOpen_ = true;
    atLineStart_ = true;
    pendingSpace_ = false;
  }

  // Does nothing when no paragraph is open, so adjacent block tags produce no empty paragraphs. A
  // space still pending is dropped.
  void closeParagraph() {
    if (!paragraphOpen_) return;
    out_.endParagraph();
    paragraphOpen_ = false;
    pendingSpace_ = false;
  }

  const std::vector<CopiedFile>& attachments_;
  RTFWriter out_;
  Context context_;
  std::vector<OpenElement> open_;
  // Number of elements in open_ by name; it must change together with open_.
  QHash<QString, int> openCount_;
  std::vector<List> lists_;
  // Set by "li" and used up by the next paragraph to open.
  QString pendingMarker_;
  QString run_;
  int cellsInRow_ = 0;
  bool paragraphOpen_ = false;
  // While set, collapsible white space is dropped instead of becoming a pending space.
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
};

}  // namespace

// The number in a marker is an index into attachments from 0, so their order must match the HTML.
QByteArray rtf(QStringView html, const std::vector<CopiedFile>& attachments) {
  return Converter(attachments).run(html);
}

}  // namespace nv::htmlrtf
