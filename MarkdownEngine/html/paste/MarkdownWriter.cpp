// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/paste/MarkdownWriter.h"

#include <QSet>
#include <QStringList>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>

#include "MarkdownEngine/syntax/theme/MarkdownHighlightColor.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/Characters.h"
#include "Platform/text/TextUtil.h"

namespace nv::htmlpaste {

namespace charset = platform::charset;
namespace textutil = platform::textutil;
using platform::textutil::beginsWithWhitespaceOrNewline;
using platform::textutil::Characters;

namespace {

// The names are lower case because the reader lower-cases tag names and the lookup is exact.
// "html" and "body" are not in the set: blockOf handles them by name, and containsBlock does not
// count them as blocks.
const QSet<QString>& blockElements() {
  static const QSet<QString> names = {QStringLiteral("p"),   QStringLiteral("ul"),    QStringLiteral("ol"),
                                      QStringLiteral("li"),  QStringLiteral("h1"),    QStringLiteral("h2"),
                                      QStringLiteral("h3"),  QStringLiteral("h4"),    QStringLiteral("h5"),
                                      QStringLiteral("h6"),  QStringLiteral("table"), QStringLiteral("blockquote"),
                                      QStringLiteral("pre"), QStringLiteral("hr"),    QStringLiteral("div")};
  return names;
}

// Elements that write nothing, with all they contain.
bool isDropped(const QString& name) {
  return name == u"head" || name == u"style" || name == u"script" || name == u"title";
}

// 1 to 6 for "h1" to "h6", else 0.
int headingLevel(const QString& name) {
  // The digit test also turns away "hr", which has the right length and first letter: "r" sorts
  // after "6", so the result is 0, as it is for "h7".
  if (name.size() != 2 || name[0] != u'h') return 0;
  const char16_t digit = name[1].unicode();
  return digit >= u'1' && digit <= u'6' ? int(digit - u'0') : 0;
}

// Tokens of `text` between runs of white space.
QStringList splitAtWhitespace(QStringView text) {
  QStringList tokens;
  const Characters chars(text);
  qsizetype start = -1;
  // The loop takes one step past the last character and counts it as white space, so a token that
  // reaches the end is closed too: " a  bc" gives "a" and "bc".
  for (qsizetype i = 0; i <= chars.size(); ++i) {
    const bool space = i == chars.size() || beginsWithWhitespaceOrNewline(chars.at(i));
    if (space && start >= 0) {
      tokens << chars.slice(start, i).toString();
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return tokens;
}

// Splits at `separator`, leaving out empty pieces; stops after `maxSplits`
// pieces have been cut off (the rest is the last piece), like a split that
// omits empty subsequences.
QStringList splitOmittingEmpty(QStringView text, char16_t separator, int maxSplits) {
  QStringList pieces;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != separator) continue;
    // Only pieces that were really cut off count towards maxSplits, so a leading separator does
    // not use up a split: ":a:b" with one split gives "a" and "b", and "background:url(a:b)" gives
    // "background" and "url(a:b)".
    const bool appended = i > start;
    if (appended) pieces << text.mid(start, i - start).toString();
    start = i + 1;
    if (appended && pieces.size() == maxSplits) break;
  }
  // A separator at the very end leaves no last piece. "color:" therefore yields one piece, and
  // cellAlignment passes over that declaration.
  if (start < text.size()) pieces << text.mid(start).toString();
  return pieces;
}

// Pre-order walk over the descendants of `root` (not `root` itself) without
// recursion; stops when `visit` returns true and answers that node.
template <typename Visit>
const Node* findDescendant(const Node& root, Visit visit) {
  std::vector<const Node*> pending;
  // Children go onto the stack last to first, so that the first child is popped next and the walk
  // keeps document order. The "first" checkbox, code element and table row depend on this.
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (visit(*node)) return node;
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

enum class Alignment { none, left, center, right };

// The align attribute is only the starting value; each text-align declaration in the style
// replaces it, so the last one wins. "text-align: CENTER !important" is lower-cased, loses
// "!important" and is trimmed to "center". A value such as "justify" ends as none, even when align
// named a known side.
Alignment cellAlignment(const Node& cell) {
  QString value = cell.attr(QStringLiteral("align"));
  if (cell.attrs.contains(QStringLiteral("style"))) {
    const QString style = cell.attr(QStringLiteral("style"));
    for (const QString& declaration : splitOmittingEmpty(style, u';', std::numeric_limits<int>::max())) {
      const QStringList parts = splitOmittingEmpty(declaration, u':', 1);
      if (parts.size() != 2) continue;
      if (textutil::trimmedSpacesAndTabs(parts[0]).toString().toLower() == u"text-align") value = parts[1];
    }
  }
  const QString normalized =
      textutil::trimmedSpacesAndTabs(value.toLower().remove(QStringLiteral("!important"))).toString();
  if (normalized == u"left") return Alignment::left;
  if (normalized == u"center") return Alignment::center;
  if (normalized == u"right") return Alignment::right;
  return Alignment::none;
}

// A table row has to stay on one line. Hard breaks become "<br>" first, since the later steps
// would trim them or flatten them to spaces. Then bars are escaped and the remaining line feeds
// become spaces: "a", a br and "b|c" give "a<br>b\|c". A cell holding nothing but one break counts
// as empty.
QString cellText(const Node& cell) {
  QString text = renderInlines(cell.children);
  text.replace(QStringLiteral("  \n"), QStringLiteral("<br>"));
  text = textutil::trimmedWhitespaceAndNewlines(text).toString();
  text.replace(u'|', QStringLiteral("\\|"));
  text.replace(u'\n', u' ');
  if (text == u"<br>") text.clear();
  return text;
}

// A whole number: optional sign, ASCII digits, nothing else.
std::optional<qint64> parseWholeNumber(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Catches both the empty text and a sign standing alone, neither of which has a digit.
  if (i == text.size()) return std::nullopt;
  quint64 magnitude = 0;
  const quint64 limit =
      negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (!charset::isAsciiDigit(c)) return std::nullopt;
    magnitude = magnitude * 10 + quint64(c - u'0');
    if (magnitude > limit) return std::nullopt;
  }
  // The subtraction is done unsigned, so that the lowest qint64, whose magnitude has no positive
  // qint64, converts as well.
  return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The scheme of an address ("http" in "http://x"), or nothing for a
// relative one.
std::optional<QString> scheme(QStringView address) {
  // A colon at the very start leaves no scheme, and the test for 0 also guarantees that the
  // first() call below has a code point to read. "images/a:b.png" has a colon too, but the "/"
  // before it is not allowed in a scheme, so it counts as relative.
  const qsizetype colon = address.indexOf(u':');
  if (colon <= 0) return std::nullopt;
  const QStringView candidate = address.left(colon);
  const QList<uint> codePoints = candidate.toUcs4();
  if (!platform::charset::isLetter(codePoints.first())) return std::nullopt;
  for (uint c : codePoints) {
    const bool allowed = platform::charset::isLetter(c) || QChar::isDigit(c) || c == u'+' || c == u'-' || c == u'.';
    if (!allowed) return std::nullopt;
  }
  return candidate.toString().toLower();
}

// The match is on the exact text, so "1.0" or " 1px" is not taken for a tracking size.
bool isTrackingPixelSize(const QString& size) {
  return size == u"0" || size == u"1" || size == u"0px" || size == u"1px";
}

bool isCheckbox(const Node& node) {
  return node.name == u"input" && node.attr(QStringLiteral("type")).toLower() == u"checkbox";
}

// How many quotes around the block being written.
thread_local int quoteDepth = 0;

// The first checkbox below each element of the trees being written, when
// known: found for all of them in one walk, so that items nested deep in
// one another are not searched once for each item around them.
thread_local const std::unordered_map<const Node*, const Node*>* knownCheckboxes = nullptr;

// Makes the checkboxes below `roots` known while it lives, unless an outer
// scope already did.
class CheckboxScope {
 public:
  explicit CheckboxScope(const std::vector<const Node*>& roots) {
    if (knownCheckboxes) return;
    // Children before their parent: each element takes the first of its
    // children that is a checkbox or has one below it.
    std::vector<std::pair<const Node*, bool>> pending;
    for (const Node* root : roots) pending.emplace_back(root, false);
    while (!pending.empty()) {
      auto [node, childrenDone] = pending.back();
      pending.pop_back();
      if (!childrenDone) {
        // Each node is pushed twice. Its second entry lies below its children on the stack, so it
        // is popped only when their results are already in checkboxes_. The children may be
        // finished in any order, because the loop further down goes through them in document
        // order.
        pending.emplace_back(node, true);
        for (const auto& child : node->children) pending.emplace_back(child.get(), false);
        continue;
      }
      for (const auto& child : node->children) {
        const auto below = checkboxes_.find(child.get());
        // The child itself is tested before what lies below it, as a pre-order walk would meet
        // them. That makes the map agree with the findDescendant search that firstCheckbox uses
        // when no map is known.
        const Node* found = isCheckbox(*child) ? child.get() : below == checkboxes_.end() ? nullptr : below->second;
        if (found) {
          checkboxes_.emplace(node, found);
          break;
        }
      }
    }
    knownCheckboxes = &checkboxes_;
    owner_ = true;
  }
  // Only the scope that set the pointer clears it; an inner scope leaves the outer map in use.
  // This body runs before checkboxes_ is destroyed, so the pointer does not outlive the map.
  ~CheckboxScope() {
    if (owner_) knownCheckboxes = nullptr;
  }
  CheckboxScope(const CheckboxScope&) = delete;
  CheckboxScope& operator=(const CheckboxScope&) = delete;

 private:
  std::unordered_map<const Node*, const Node*> checkboxes_;
  bool owner_ = false;
};

// The first checkbox below `item` in document order.
const Node* firstCheckbox(const Node& item) {
  if (knownCheckboxes) {
    // A missing entry is taken to mean that there is no checkbox. This holds only for nodes inside
    // the trees given to the scope, and only while those trees stay unchanged, because the keys
    // are node addresses.
    const auto found = knownCheckboxes->find(&item);
    return found == knownCheckboxes->end() ? nullptr : found->second;
  }
  return findDescendant(item, isCheckbox);
}

// The lines of a written block. What the blocks around it put before its
// lines (quote markers, list indents) is kept as a chain of shared prefixes,
// outermost first, so that each level of nesting costs one step per line
// and the text is written once at the end, however deep the nesting.
class Lines {
 public:
  // The lines of `text`; none for an empty text.
  static Lines of(QStringView text) {
    Lines lines;
    // An empty text gives no line at all, whereas "a\n" gives two, "a" and a blank one, so that
    // text() joins them back to the same string.
    if (text.isEmpty()) return lines;
    for (qsizetype start = 0;;) {
      const qsizetype end = text.indexOf(u'\n', start);
      lines.lines_.push_back({text.sliced(start, (end < 0 ? text.size() : end) - start).toString(), nullptr});
      if (end < 0) break;
      start = end + 1;
    }
    return lines;
  }

  // True when the block writes as the empty text.
  bool isEmpty() const { return lines_.empty() || (lines_.size() == 1 && isBlank(lines_.front())); }
  // Counts lines, blank ones included. A block of one blank line has size 1 although isEmpty() is
  // true, so the two tests cannot be swapped.
  size_t size() const { return lines_.size(); }

  // The lines of `other` after these (as texts joined by a line feed).
  void append(Lines&& other) {
    // The shorter list moves, so that a block gathered level by level is
    // not copied once per level.
    if (other.lines_.size() > lines_.size()) {
      // Walking backwards while pushing to the front keeps this block's lines in order ahead of
      // the other's: "a" before "b", "c" gives "a", "b", "c".
      for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) other.lines_.push_front(std::move(*it));
      lines_ = std::move(other.lines_);
      return;
    }
    for (Line& line : other.lines_) lines_.push_back(std::move(line));
  }
  // The new line has neither text nor prefix, so a later indent leaves it bare, while a later
  // quote turns it into ">".
  void appendBlankLine() { lines_.push_back({}); }

  // "> " before each line, ">" for a blank one; an empty block becomes ">".
  void quote() {
    // A blank line gets ">" as its text and no prefix. From then on it is no longer blank, so a
    // second quote around it wraps it like other lines and writes "> >", with no space at the end.
    if (lines_.empty()) lines_.push_back({});
    Wrap wrap(QStringLiteral("> "));
    for (Line& line : lines_) {
      if (isBlank(line))
        line.text = QStringLiteral(">");
      else
        wrap(line);
    }
  }

  // `first` before the first line, blank or not (an empty block gets one),
  // and `rest` before each later line that is not blank.
  void indent(const QString& first, const QString& rest) {
    // The added line lets a list item without content still write its marker. Once the first line
    // carries a prefix it does not count as blank any more, so the levels around it put their own
    // prefixes before it.
    if (lines_.empty()) lines_.push_back({});
    Wrap opening(first);
    opening(lines_.front());
    Wrap wrap(rest);
    for (auto it = lines_.begin() + 1; it != lines_.end(); ++it) {
      if (!isBlank(*it)) wrap(*it);
    }
  }

  // `prefix` before each line that is not blank.
  void indentEachLine(const QString& prefix) {
    Wrap wrap(prefix);
    for (Line& line : lines_) {
      if (!isBlank(line)) wrap(line);
    }
  }

  // The first line's text when nothing stands before it, for changing it.
  QString* bareFirstLine() {
    // With a prefix in place, the stored text is not where the written line begins, so a caller
    // looking for something at the line's start would be misled. The pointer leads into lines_ and
    // is meant for use before the lines change.
    if (lines_.empty() || lines_.front().prefix) return nullptr;
    return &lines_.front().text;
  }

  QString text() const {
    // Lines in a row mostly share their prefix, which is written out once.
    const Prefix* last = nullptr;
    QString prefix;
    // The returned reference is to the one shared buffer, which the next call may overwrite, so
    // each result has to be used at once. Comparing addresses is enough to see that two lines have
    // the same prefix, as they share the link itself.
    const auto prefixOf = [&](const Line& line) -> const QString& {
      if (line.prefix.get() != last) {
        last = line.prefix.get();
        prefix.clear();
        for (const Prefix* p = last; p; p = p->inner.get()) prefix += p->text;
      }
      return prefix;
    };
    qsizetype length = 0;
    // This first pass only measures, so that the output is allocated once. It counts a line feed
    // for the last line too, which makes the reserve one unit larger than the text.
    for (const Line& line : lines_) length += prefixOf(line).size() + line.text.size() + 1;
    QString out;
    out.reserve(length);
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
      if (it != lines_.begin()) out += u'\n';
      out += prefixOf(*it);
      out += it->text;
    }
    return out;
  }

 private:
  // Links are const and shared by many lines, so a prefix is never edited in place. A further
  // level adds a new outer link instead: a quoted list item has "> " whose inner link is "- ".
  struct Prefix {
    QString text;
    std::shared_ptr<const Prefix> inner;
  };
  struct Line {
    QString text;
    std::shared_ptr<const Prefix> prefix;  // the outermost
  };

  // Puts one prefix before lines, with one new link per run of lines whose
  // prefixes were the same.
  class Wrap {
   public:
    explicit Wrap(QString text) : text_(std::move(text)) {}
    void operator()(Line& line) {
      // made_ has to be tested as well, because a first line without a prefix equals the initial
      // null inner_ and would otherwise get no link. Lines with the prefixes A, A, B lead to two
      // new links, the first shared by two lines.
      if (!made_ || line.prefix != inner_) {
        inner_ = line.prefix;
        made_ = std::make_shared<const Prefix>(Prefix{text_, inner_});
      }
      line.prefix = made_;
    }

   private:
    QString text_;
    std::shared_ptr<const Prefix> inner_;
    std::shared_ptr<const Prefix> made_;
  };

  // A line with a prefix but no text is not blank: it already writes a marker, and the blocks
  // around it must still prefix it.
  static bool isBlank(const Line& line) { return line.text.isEmpty() && !line.prefix; }

  // A deque, because append() adds lines at either end.
  std::deque<Line> lines_;
};

// These functions call one another, partly through ListItemParts, so the recursion follows the
// nesting of the tree. They set no limit of their own; convert() flattens the tree to a bounded
// depth before it calls renderBlocks.
Lines blocksOf(const Node::List& nodes);
std::optional<Lines> blockOf(const Node& element);
Lines listOf(const Node& list, bool ordered, int depth);
Lines listItemOf(const Node& item, bool ordered, qint64 number, int depth);

// Walks the children of a list item, collecting its first line, further
// blocks and nested lists.
struct ListItemParts {
  int depth = 0;
  // Despite the name this can hold several lines, since a br in the inline run writes a line feed.
  // It stays unset when the item has no inline text of its own.
  std::optional<Lines> firstLine;
  std::vector<Lines> furtherBlocks;
  std::vector<Lines> nestedLists;
  // Borrowed pointers into the tree, gathered across opened wrappers. They are rendered as one run
  // at the next flush(), so listItemOf must flush once more after process().
  NodeRefs pendingInline;

  // Only the first run that holds text becomes the marker line's content; later ones become blocks
  // of their own. A run of mere white space, such as the indentation between tags, is trimmed to
  // nothing and leaves no trace.
  void flush() {
    const QString text = textutil::trimmedWhitespaceAndNewlines(renderInlines(pendingInline)).toString();
    pendingInline.clear();
    if (text.isEmpty()) return;
    if (!firstLine)
      firstLine = Lines::of(text);
    else
      furtherBlocks.push_back(Lines::of(text));
  }

  void process(const Node::List& children) {
    for (const auto& child : children) {
      const QString& name = child->name;
      if (name == u"ul" || name == u"ol") {
        flush();
        // Nested lists are gathered apart from the further blocks because they carry their own tab
        // indent, one level deeper, and must not receive the continuation indent as well.
        Lines nested = listOf(*child, name == u"ol", depth + 1);
        if (!nested.isEmpty()) nestedLists.push_back(std::move(nested));
      } else if (name == u"div") {
        // A div adds nothing itself: its children are handled as though they stood directly in the
        // item.
        process(child->children);
      } else if (isDropped(name)) {
        continue;
      } else if (name == u"p" || name == u"blockquote" || name == u"pre" || name == u"table" || name == u"hr" ||
                 headingLevel(name) > 0) {
        flush();
        std::optional<Lines> block = blockOf(*child);
        if (block && !block->isEmpty()) furtherBlocks.push_back(std::move(*block));
      } else if (containsBlock(*child)) {
        // An inline wrapper around a block is opened and its own markup is not written, so a
        // strong element around a paragraph adds no "**" here.
        process(child->children);
      } else {
        pendingInline.push_back(child.get());
      }
    }
  }
};

}  // namespace

namespace {

// Inline text and stray list items gather in two buffers until something of another kind arrives.
// Each branch flushes the other buffer before adding to its own, so at most one of them holds
// anything, and the order of the two flushes at the end does not matter.
Lines blocksOf(const Node::List& nodes) {
  Lines blocks;
  QString pendingInline;
  Lines pendingItems;
  const auto addBlock = [&](Lines&& block) {
    // The blank line goes before every block but the first, so the result neither starts nor ends
    // with a separator: two paragraphs give "a", a blank line and "b".
    if (blocks.size() > 0) blocks.appendBlankLine();
    blocks.append(std::move(block));
  };
  const auto flushInline = [&] {
    const QString text = textutil::trimmedWhitespaceAndNewlines(pendingInline).toString();
    if (!text.isEmpty()) addBlock(Lines::of(text));
    pendingInline.clear();
  };
  const auto flushItems = [&] {
    if (pendingItems.size() == 0) return;
    // The exchange leaves pendingItems empty and ready for the next run of items.
    addBlock(std::exchange(pendingItems, Lines()));
  };
  for (const auto& node : nodes) {
    if (node->isText()) {
      // White space between two li elements would otherwise flush the run and put a blank line
      // between the items.
      if (pendingItems.size() > 0 && textutil::consistsOfWhitespaceAndNewlines(node->text)) continue;
      flushItems();
      pendingInline += renderInline(*node);
    } else if (node->name == u"li") {
      flushInline();
      // An li outside a list is written as a bullet item at the outermost level. The number 1 is
      // not used, since the item is unordered.
      pendingItems.append(listItemOf(*node, false, 1, 0));
    } else {
      flushItems();
      std::optional<Lines> block = blockOf(*node);
      if (!block) {
        pendingInline += renderInline(*node);
      } else {
        // The text gathered so far stands before this element, so it must be added before the
        // block, although the block has already been rendered.
        flushInline();
        if (!block->isEmpty()) addBlock(std::move(*block));
      }
    }
  }
  flushInline();
  flushItems();
  return blocks;
}

// The two empty results differ. nullopt means the element is inline and the caller should use
// renderInline, while Lines without content means a block that writes nothing.
std::optional<Lines> blockOf(const Node& element) {
  const QString& name = element.name;
  if (const int level = headingLevel(name)) {
    return Lines::of(QString(level, u'#') + u' ' +
                     textutil::trimmedWhitespaceAndNewlines(renderInlines(element.children)).toString());
  }
  if (name == u"p") return Lines::of(textutil::trimmedWhitespaceAndNewlines(renderInlines(element.children)));
  if (name == u"hr") return Lines::of(u"----");
  // Depth 0 also serves a list inside a quote within a list item: the item around it then adds its
  // continuation indent to each line that is not blank.
  if (name == u"ul" || name == u"ol") return listOf(element, name == u"ol", 0);
  if (name == u"blockquote") {
    // At the limit the content is still written, only without another "> ". The counter must go
    // back down after the children, so that quotes standing side by side are not counted as
    // nested.
    if (quoteDepth >= kMaxQuoteDepth) return blocksOf(element.children);
    ++quoteDepth;
    Lines lines = blocksOf(element.children);
    --quoteDepth;
    lines.quote();
    return lines;
  }
  if (name == u"pre") return Lines::of(renderCodeBlock(element));
  if (name == u"table") return Lines::of(renderTable(element));
  if (name == u"div") {
    // A display formula is a div of class "math" whose only element child is an image with the
    // source in its alt text; text beside the image is ignored. The alt "x^2" gives "$$", "x^2"
    // and "$$" on three lines. In other cases the div is written as an ordinary container.
    if (splitAtWhitespace(element.attr(QStringLiteral("class"))).contains(QStringLiteral("math"))) {
      const Node* only = nullptr;
      int elementChildren = 0;
      for (const auto& child : element.children) {
        if (child->isText()) continue;
        ++elementChildren;
        only = child.get();
      }
      if (elementChildren == 1 && only->name == u"img") {
        const QString alt = only->attr(QStringLiteral("alt"));
        if (!alt.isEmpty()) return Lines::of(QStringLiteral("$$\n") + alt + QStringLiteral("\n$$"));
      }
    }
    return blocksOf(element.children);
  }
  // These two need a case of their own because they are not in blockElements(). With only inline
  // content they would otherwise reach the end and count as inline.
  if (name == u"html" || name == u"body") return blocksOf(element.children);
  if (isDropped(name)) return Lines();
  if (containsBlock(element)) return blocksOf(element.children);
  return std::nullopt;
}

Lines listOf(const Node& list, bool ordered, int depth) {
  qint64 counter = 0;
  if (ordered && list.attrs.contains(QStringLiteral("start"))) {
    if (const auto start = parseWholeNumber(list.attr(QStringLiteral("start")))) {
      // The counter holds the number before the first item, as it is raised ahead of each one:
      // start="3" stores 2 and the first item gets 3. At the lowest qint64 the subtraction would
      // overflow, so it is left out. A start that is not a whole number leaves the count at 1.
      counter = *start == std::numeric_limits<qint64>::min() ? *start : *start - 1;
    }
  }
  Lines parts;
  // Only li, ul and ol children write anything; white space between items and other children are
  // passed over.
  for (const auto& child : list.children) {
    if (child->name == u"li") {
      // The counter stops at the highest qint64 instead of overflowing, so later items repeat that
      // number.
      if (counter < std::numeric_limits<qint64>::max()) ++counter;
      parts.append(listItemOf(*child, ordered, counter, depth));
    } else if (child->name == u"ul" || child->name == u"ol") {
      // A list placed directly in a list, without an li around it, is indented one level deeper
      // and uses up no number.
      Lines nested = listOf(*child, child->name == u"ol", depth + 1);
      if (!nested.isEmpty()) parts.append(std::move(nested));
    }
  }
  return parts;
}

Lines listItemOf(const Node& item, bool ordered, qint64 number, int depth) {
  const QString indent(depth, u'\t');
  const Node* checkbox = firstCheckbox(item);
  QString marker;
  if (checkbox) {
    bool checked = false;
    if (checkbox->attrs.contains(QStringLiteral("checked"))) {
      const QString value = checkbox->attr(QStringLiteral("checked")).toLower();
      // A bare attribute is read as the empty string and counts as checked, while checked="false"
      // does not.
      checked = value.isEmpty() || value == u"checked" || value == u"true";
    }
    marker = checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
  } else {
    marker = ordered ? QString::number(number) + QStringLiteral(". ") : QStringLiteral("- ");
  }

  ListItemParts parts;
  parts.depth = depth;
  parts.process(item.children);
  parts.flush();
  size_t further = 0;  // the first further block not written yet
  // An item without inline text puts its first block on the marker line. Raising the index here
  // keeps the loop below from writing that moved block again: paragraphs "a" and "b" give "- a", a
  // blank line and "  b".
  if (!parts.firstLine && !parts.furtherBlocks.empty()) parts.firstLine = std::move(parts.furtherBlocks[further++]);
  Lines out = parts.firstLine ? std::move(*parts.firstLine) : Lines();

  if (!checkbox && !ordered) {
    if (QString* first = out.bareFirstLine()) {
      // Recognises a task marker typed as plain text. escapeText has already put backslashes
      // before the brackets, so the escaped form is searched for. It is six units long with its
      // space: "\[x\] milk" becomes "- [x] milk".
      if (first->startsWith(QStringLiteral("\\[ \\] "))) {
        first->remove(0, 6);
        marker = QStringLiteral("- [ ] ");
      } else if (first->startsWith(QStringLiteral("\\[x\\] ")) || first->startsWith(QStringLiteral("\\[X\\] "))) {
        first->remove(0, 6);
        marker = QStringLiteral("- [x] ");
      }
    }
  }

  // Must come after the marker is final, since its width sets the indent: 2 spaces for "- ", 4 for
  // "10. " and 6 for "- [x] ".
  const QString continuation = indent + QString(marker.size(), u' ');
  out.indent(indent + marker, continuation);
  for (; further < parts.furtherBlocks.size(); ++further) {
    Lines& block = parts.furtherBlocks[further];
    block.indentEachLine(continuation);
    out.appendBlankLine();
    out.append(std::move(block));
  }
  // Nested lists follow without a blank line and without the continuation indent, as their lines
  // already start with the tabs of their depth.
  for (Lines& nested : parts.nestedLists) out.append(std::move(nested));
  return out;
}

}  // namespace

namespace {

std::vector<const Node*> nodesOf(const Node::List& nodes) {
  std::vector<const Node*> list;
  for (const auto& node : nodes) list.push_back(node.get());
  return list;
}

}  // namespace

QString renderBlocks(const Node::List& nodes) {
  // The scope needs a name so that it lives until blocksOf has finished; a temporary would drop
  // the map at once, and each item would search its own subtree.
  const CheckboxScope checkboxes(nodesOf(nodes));
  return blocksOf(nodes).text();
}

std::optional<QString> renderBlock(const Node& element) {
  const CheckboxScope checkboxes({&element});
  std::optional<Lines> lines = blockOf(element);
  if (!lines) return std::nullopt;
  return lines->text();
}

QString renderInline(const Node& node) {
  const QString& name = node.name;
  // Collapsing comes first because escapeText looks for a plain space after a marker: a "#"
  // followed by a tab or line feed is recognised only once that has become a space.
  if (node.isText()) return escapeText(collapseWhitespace(node.text));
  if (name == u"strong" || name == u"b")
    return QStringLiteral("**") + renderInlines(node.children) + QStringLiteral("**");
  if (name == u"em" || name == u"i") return u'*' + renderInlines(node.children) + u'*';
  if (name == u"del" || name == u"s" || name == u"strike") {
    return QStringLiteral("~~") + renderInlines(node.children) + QStringLiteral("~~");
  }
  if (name == u"mark") {
    // The colour affects only the closing marker; the opening "==" is the same for each mark.
    const auto color = highlightcolor::fromRawValue(node.attr(QStringLiteral("data-norvel-highlight")));
    return QStringLiteral("==") + renderInlines(node.children) + highlightClosingMarker(color);
  }
  // Code takes the raw text, neither collapsed nor escaped, because a backslash inside a code span
  // would show as it is.
  if (name == u"code") return u'`' + textContent(node, u"  \n") + u'`';
  // cellText searches for exactly these three units to turn a hard break into "<br>", so the two
  // must change together.
  if (name == u"br") return QStringLiteral("  \n");
  if (name == u"a") {
    const QString content = renderInlines(node.children);
    const QString href = node.attr(QStringLiteral("href"));
    if (href.isEmpty()) return content;
    return u'[' + content + QStringLiteral("](") + linkDestination(href) + u')';
  }
  if (name == u"img") return renderImage(node);
  // An input writes nothing here; a checkbox inside a list item shows up as the item's marker,
  // which listItemOf chooses.
  if (name == u"input" || isDropped(name)) return QString();
  return renderInlines(node.children);
}

QString renderInlines(const Node::List& nodes) {
  QString out;
  for (const auto& node : nodes) out += renderInline(*node);
  return out;
}

QString renderInlines(const NodeRefs& nodes) {
  QString out;
  for (const Node* node : nodes) out += renderInline(*node);
  return out;
}

QString renderList(const Node& list, bool ordered, int depth) {
  const CheckboxScope checkboxes({&list});
  return listOf(list, ordered, depth).text();
}

QString renderListItem(const Node& item, bool ordered, qint64 number, int depth) {
  const CheckboxScope checkboxes({&item});
  return listItemOf(item, ordered, number, depth).text();
}

QString renderCodeBlock(const Node& pre) {
  // When a code element is found, both the text and the language come from it, and the class of
  // the pre is not looked at.
  const Node* code = findDescendant(pre, [](const Node& node) { return node.name == u"code"; });
  if (!code) code = &pre;
  QString language;
  for (const QString& token : code->attr(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts)) {
    if (token.startsWith(QStringLiteral("language-"))) {
      // Skips the nine units of "language-", so the class "hljs language-cpp" gives "cpp". The
      // first such token wins.
      language = token.mid(9);
      break;
    }
  }
  QString text = textContent(*code, u"\n");
  // At most one line feed is removed at each end, because the fences bring their own. Further
  // blank lines belong to the code and stay.
  if (text.startsWith(u'\n')) text.remove(0, 1);
  if (text.endsWith(u'\n')) text.chop(1);
  return QStringLiteral("```") + language + u'\n' + text + QStringLiteral("\n```");
}

QString renderTable(const Node& table) {
  std::vector<QStringList> rows;
  std::vector<Alignment> alignments;
  // The search serves as a plain walk here: the visitor always answers false, so it reaches rows
  // at any depth, such as those inside thead or tbody.
  findDescendant(table, [&](const Node& node) {
    if (node.name != u"tr") return false;
    QStringList cells;
    // Rows without cells are not stored, so "first" means the first row that has a cell, and that
    // row alone sets the alignments.
    const bool first = rows.empty();
    for (const auto& child : node.children) {
      if (child->name != u"td" && child->name != u"th") continue;
      cells << cellText(*child);
      if (first) alignments.push_back(cellAlignment(*child));
    }
    if (!cells.isEmpty()) rows.push_back(cells);
    return false;
  });
  if (rows.empty()) return QString();
  qsizetype columns = 0;
  for (const QStringList& row : rows) columns = std::max(columns, row.size());
  const auto line = [&](QStringList cells) {
    while (cells.size() < columns) cells << QString();
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
  };
  QStringList separators;
  for (qsizetype c = 0; c < columns; ++c) {
    // The first row may be shorter than the widest one. With two cells in it and three in a later
    // row, the third column has no recorded alignment and gets "---".
    const Alignment alignment = c < qsizetype(alignments.size()) ? alignments[size_t(c)] : Alignment::none;
    switch (alignment) {
      case Alignment::left:
        separators << QStringLiteral(":---");
        break;
      case Alignment::center:
        separators << QStringLiteral(":---:");
        break;
      case Alignment::right:
        separators << QStringLiteral("---:");
        break;
      case Alignment::none:
        separators << QStringLiteral("---");
        break;
    }
  }
  QStringList lines;
  // The first stored row becomes the header whether its cells are th or td, since the separator
  // line has to follow a header row.
  lines << line(rows.front()) << u'|' + separators.join(u'|') + u'|';
  for (size_t r = 1; r < rows.size(); ++r) lines << line(rows[r]);
  return lines.join(u'\n');
}

QString renderImage(const Node& image) {
  const QString alt = image.attr(QStringLiteral("alt"));
  const QStringList classes = splitAtWhitespace(image.attr(QStringLiteral("class")));
  // An inline formula is settled before the address is looked at, so it is written even when src
  // is missing or of a kind refused below.
  if (classes.contains(QStringLiteral("math-inline")) && !alt.isEmpty()) return u'$' + alt + u'$';
  QString address = textutil::trimmedWhitespaceAndNewlines(image.attr(QStringLiteral("src"))).toString();
  if (!alt.isEmpty()) {
    // Emoji images are replaced by their alt text. This too comes before the checks on size and
    // scheme, so an emoji embedded as a data address keeps its character.
    bool emoji = address.contains(QStringLiteral("/emoji/"));
    for (const QString& token : classes)
      emoji = emoji || token.contains(QStringLiteral("emoji")) || token == u"wp-smiley";
    if (emoji) return escapeText(collapseWhitespace(alt));
  }
  if (image.attrs.contains(QStringLiteral("width")) && image.attrs.contains(QStringLiteral("height")) &&
      isTrackingPixelSize(image.attr(QStringLiteral("width"))) &&
      isTrackingPixelSize(image.attr(QStringLiteral("height")))) {
    return QString();
  }
  // An address starting with "//" takes its scheme from the page it was on, which is not known
  // here, so https is put before it.
  if (address.startsWith(QStringLiteral("//"))) address.prepend(QStringLiteral("https:"));
  if (address.isEmpty()) return QString();
  // Relative addresses have no scheme and pass. Others, such as "data:" or "file:", make the image
  // write nothing, not even its alt text.
  if (const auto found = scheme(address); found && *found != u"http" && *found != u"https") return QString();
  return QStringLiteral("![") + escapeText(collapseWhitespace(alt)) + QStringLiteral("](") + linkDestination(address) +
         u')';
}

// Runs at the ends shrink to one space but are not removed, because that space may part this text
// from the inline element beside it: " a \n b " gives " a b ". Callers that build whole blocks
// trim the result.
QString collapseWhitespace(QStringView text) {
  const Characters chars(text);
  QString out;
  out.reserve(text.size());
  bool inRun = false;
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QStringView c = chars.at(i);
    if (beginsWithWhitespaceOrNewline(c)) {
      if (!inRun) out += u' ';
      inRun = true;
    } else {
      out += c;
      inRun = false;
    }
  }
  return out;
}

// The start of the text is checked for what Markdown reads as a block marker, then the rest for
// inline markers. renderInline calls this once per text node, so the first check applies to the
// start of each node, even in the middle of a line.
QString escapeText(QStringView text) {
  const Characters chars(text);
  const qsizetype n = chars.size();
  QString out;
  out.reserve(text.size() + 8);
  qsizetype i = 0;
  if (n > 0) {
    const auto followedBySpace = [&](qsizetype k) { return k + 1 < n && chars.is(k + 1, u' '); };
    if (chars.is(0, u'#')) {
      qsizetype run = 0;
      while (run < n && run < 6 && chars.is(run, u'#')) ++run;
      // One to six "#" and a space would make a heading, and escaping the first is enough: "## a"
      // becomes "\## a". "#tag" and a run of seven stay as they are.
      if (run < n && chars.is(run, u' ')) {
        out += QStringLiteral("\\#");
        i = 1;
      }
    } else if (chars.is(0, u'>')) {
      out += QStringLiteral("\\>");
      i = 1;
    } else if ((chars.is(0, u'-') || chars.is(0, u'*') || chars.is(0, u'+')) && followedBySpace(0)) {
      out += u'\\';
      out += chars.at(0);
      // Starting the main loop after this character keeps it from being escaped twice when it is
      // "*".
      i = 1;
    } else {
      const auto isNumeric = [&](qsizetype k) {
        // Two UTF-16 units are enough for the first code point of the character, even when it is a
        // surrogate pair.
        const QList<uint> codePoints = chars.at(k).left(2).toUcs4();
        return !codePoints.isEmpty() && platform::charset::hasNumericValue(codePoints.first());
      };
      qsizetype run = 0;
      while (run < n && isNumeric(run)) ++run;
      // Escapes what would start an ordered list: "1. a" becomes "1\. a", and "2)" at the end of
      // the text is escaped too. "1.5" is left alone because no space follows the dot.
      if (run > 0 && run < n && (chars.is(run, u'.') || chars.is(run, u')')) &&
          (run + 1 == n || followedBySpace(run))) {
        out += chars.slice(0, run);
        out += u'\\';
        out += chars.at(run);
        i = run + 1;
      }
    }
  }
  for (; i < n; ++i) {
    if (chars.is(i, u'*') || chars.is(i, u'_') || chars.is(i, u'`') || chars.is(i, u'[') || chars.is(i, u']')) {
      out += u'\\';
    }
    out += chars.at(i);
  }
  return out;
}

QString linkDestination(QStringView address) {
  bool plain = true;
  int open = 0;
  const Characters chars(address);
  for (qsizetype i = 0; i < chars.size() && plain; ++i) {
    if (beginsWithWhitespaceOrNewline(chars.at(i)))
      plain = false;
    else if (chars.is(i, u'('))
      ++open;
    else if (chars.is(i, u')'))
      plain = open-- > 0;
  }
  if (plain && open == 0) return address.toString();
  QString escaped = address.toString();
  // Angle brackets would end or break the "<...>" form, so they are percent-encoded, but only when
  // that form is used: "a b<c" gives "<a b%3Cc>".
  escaped.replace(u'<', QStringLiteral("%3C"));
  escaped.replace(u'>', QStringLiteral("%3E"));
  return u'<' + escaped + u'>';
}

bool isBlockElement(const QString& name) { return blockElements().contains(name); }

// Looks at the descendants, not at the element itself, and skips dropped subtrees, as a block in
// there writes nothing. The visiting order does not matter for a yes or no answer.
bool containsBlock(const Node& element) {
  if (isDropped(element.name)) return false;
  const auto& blocks = blockElements();
  std::vector<const Node*> pending;
  for (const auto& child : element.children) pending.push_back(child.get());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (blocks.contains(node->name)) return true;
    if (isDropped(node->name)) continue;
    for (const auto& child : node->children) pending.push_back(child.get());
  }
  return false;
}

QString textContent(const Node& node, QStringView lineBreak) {
  // The walk below looks only at descendants, so a text or br node passed in directly is answered
  // here.
  if (node.isText()) return node.text;
  if (node.name == u"br") return lineBreak.toString();
  QString out;
  std::vector<const Node*> pending;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(it->get());
  while (!pending.empty()) {
    const Node* current = pending.back();
    pending.pop_back();
    if (current->isText())
      out += current->text;
    else if (current->name == u"br")
      out += lineBreak;
    else
      for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) pending.push_back(it->get());
  }
  return out;
}

}  // namespace nv::htmlpaste
