// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/tables/TableStyling.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <typeinfo>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/styling/LayoutBridge.h"
#include "MarkdownEngine/styling/MarkdownFont.h"
#include "MarkdownEngine/styling/MarkdownStyler.h"
#include "MarkdownEngine/styling/StylingPasses.h"
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"
#include "MarkdownEngine/syntax/tokens/TokenQueries.h"
#include "MarkdownEngine/tables/ParsedTableCache.h"
#include "MarkdownEngine/tables/TableImageRenderer.h"
#include "MarkdownEngine/tables/TableOccurrences.h"
#include "Platform/layout/LayoutManager.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/text/ParagraphStyle.h"
#include "Platform/textview/TextView.h"

namespace nv::MarkdownStyler {

using platform::AttrKey;
using platform::Range;

namespace {

// Turns the Markdown tables of a document into pictures and emits the attribute runs that show
// them. styleTables() takes the table tokens in scope, builds a key for each from styling, width,
// active tokens, composed text and source, and fetches the picture under that key or renders and
// stores it. It then passes the picture's metrics on for layout, with scrolling attributes when
// the picture is too wide. Pictures and style keys live in two process-wide stores, each with its
// own lock, and neither lock is held during rendering.
constexpr qsizetype kTableImageCountLimit = 2048;
constexpr qsizetype kTableStyleMemoLimit = 32;
constexpr double kTableFallbackWidth = 500;
// A container this wide or wider is treated as having no real width, and availableTableWidth()
// looks further.
constexpr double kTableContainerWidthLimit = 100000;
constexpr double kScrollableTableExtraHeight = 14;

// Atomic because pictures are rendered, and counted, outside the store's lock.
std::atomic<qint64>& tableRenderCounter() {
  static std::atomic<qint64> count{0};
  return count;
}

// Each key in `images` stands once in `order`; storeTableImage() keeps the two in step, and both
// are touched only under the lock.
struct TableImageStore {
  std::mutex lock;
  QHash<QString, platform::PictureRef> images;
  std::deque<QString> order;  // oldest stored first
};

TableImageStore& tableImageStore() {
  static TableImageStore store;
  return store;
}

// Maps a key made of unresolved style inputs to the finished style key, so that tableStyleKey()
// need not format the colours again.
struct TableStyleMemo {
  std::mutex lock;
  QHash<QString, QString> keys;
};

TableStyleMemo& tableStyleMemo() {
  static TableStyleMemo memo;
  return memo;
}

// Rejects zero, negative, infinite and NaN widths, so that availableTableWidth() moves on to its
// next candidate.
bool usableTableWidth(double width) { return std::isfinite(width) && width > 0; }

// Null without a layout bridge, without a layout manager, or when the container's view is not a
// TextView. Callers must handle null.
platform::TextView* tableTextView(const StylingContext& context) {
  if (!context.layoutBridge) return nullptr;
  platform::LayoutManager* manager = context.layoutBridge->textLayoutManager();
  if (!manager) return nullptr;
  return qobject_cast<platform::TextView*>(manager->textContainer().textView());
}

// The composition the view shows, when an input method is composing.
std::optional<std::pair<Range, platform::AttributedString>> viewMarkedText(const StylingContext& context) {
  const platform::TextView* view = tableTextView(context);
  if (!view || !view->hasMarkedText()) return std::nullopt;
  const Range marked = view->markedRange();
  // The marked range is checked against the storage before the text is cut out, and the length of
  // the cut is checked after it, so that the picture and the offsets describe the same characters.
  if (marked.isNotFound() || marked.end() > view->textStorage().length()) return std::nullopt;
  platform::AttributedString drawing = view->textStorage().substring(marked);
  if (drawing.length() != marked.length) return std::nullopt;
  drawing.addAttributes(view->markedTextAttributes(), Range(0, drawing.length()));
  return std::make_pair(marked, drawing);
}

// Both forms of a colour, so that equal keys mean equal colours.
QString colorIdentity(const platform::Color& color) {
  return QString::number(color.resolved(platform::Appearance::light).rgba64()) + '/' +
         QString::number(color.resolved(platform::Appearance::dark).rgba64());
}

// The renderer's class name stands for it in the key: two objects of one class share pictures,
// while another class or no renderer gets its own.
QString tableMathRendererIdentity(const StylingContext& context) {
  const LatexRenderer* latex = context.configuration.services.latex.get();
  return latex ? QString::fromLatin1(typeid(*latex).name()) : QStringLiteral("none");
}

QString tableKindName(const MarkdownTokenKind& kind) {
  QString name = QString::number(int(kind.tag()));
  // The extension ID separates kinds that have the same tag number.
  if (!kind.extensionID().isEmpty()) name += '(' + kind.extensionID() + ')';
  return name;
}

// Colours are written as they look in the given appearance. A value with no text form is
// represented by the name of its type.
QString markedValueText(const QVariant& value, platform::Appearance appearance) {
  if (value.metaType() == QMetaType::fromType<platform::Color>())
    return colorKey(value.value<platform::Color>(), appearance);
  const QString text = value.toString();
  return text.isEmpty() ? QString::fromLatin1(value.metaType().name()) : text;
}

// Writes the composition's place, then each run with its attributes. A composition at offset 5 of
// length 2, in one run with one attribute, reads "5,2;0,2:name=value".
QString markedTextKey(const TableMarkedText& marked, platform::Appearance appearance) {
  QString key = QString::number(marked.offset) + ',' + QString::number(marked.length);
  qsizetype location = 0;
  for (const auto& run : marked.text.runs()) {
    key += ';' + QString::number(location) + ',' + QString::number(run.length);
    location += run.length;
    std::vector<std::pair<QString, QString>> parts;
    for (const auto& [attribute, value] : run.attributes)
      parts.emplace_back(attribute.name(), markedValueText(value, appearance));
    // Sorted so that the order in which a dictionary yields its attributes does not change the
    // key.
    std::sort(parts.begin(), parts.end());
    for (const auto& [name, value] : parts) key += ':' + name + '=' + value;
  }
  return key;
}

// Formulas in cells stay as source when no math renderer is configured.
class TableCellsWithoutMath : public LatexRenderer {
 public:
  std::optional<LatexRenderResult> render(const QString&, double, const MarkdownEditorTheme&) override {
    return std::nullopt;
  }
};

// Tries the configured code font, then the system monospaced font, then the plain system font, all
// at the base font's size, so there is a font even when a name cannot be resolved.
QFont tableCodeFont(const StylingContext& context) {
  const double size = context.baseFont.pointSizeF();
  if (const auto& name = context.configuration.codeBlock.fontName) {
    if (std::optional<QFont> font = MarkdownFont::font(*name, size)) return *font;
  }
  return MarkdownFont::font(MarkdownFont::systemMonospaced, size).value_or(MarkdownFont::systemFont(size));
}

}  // namespace

void installTableStyling() { installTablePass(&styleTables); }

qint64 renderedTableImageCount() { return tableRenderCounter().load(); }

platform::PictureRef cachedTableImage(const QString& key) {
  TableImageStore& store = tableImageStore();
  const std::lock_guard guard(store.lock);
  // A missing key gives an empty reference, which styleTables() takes as the signal to render.
  return store.images.value(key);
}

void storeTableImage(const QString& key, platform::PictureRef image) {
  TableImageStore& store = tableImageStore();
  const std::lock_guard guard(store.lock);
  // A key already stored is not queued again. A second place in the queue would make `order`
  // longer than `images` and evict pictures too early.
  if (!store.images.contains(key)) store.order.push_back(key);
  store.images.insert(key, std::move(image));
  // Storing a 2049th picture drops the one stored first. Fetching a picture does not renew its
  // place.
  while (qsizetype(store.order.size()) > kTableImageCountLimit) {
    store.images.remove(store.order.front());
    store.order.pop_front();
  }
}

// Fixed decimals give one spelling per colour: opaque red reads "1.0000,0.0000,0.0000,1.0000".
QString colorKey(const platform::Color& color, platform::Appearance appearance) {
  const QColor resolved = color.resolved(appearance).toRgb();
  return QString::asprintf("%.4f,%.4f,%.4f,%.4f", resolved.redF(), resolved.greenF(), resolved.blueF(),
                           resolved.alphaF());
}

QString tableStyleKey(const StylingContext& context, platform::Appearance appearance) {
  const MarkdownEditorTheme& theme = context.configuration.theme;
  // The appearance is part of this text, so light and dark have separate memo entries as well as
  // separate style keys.
  const QString fontPart = context.baseFont.family() + '|' + QString::number(context.baseFont.pointSizeF()) + '|' +
                           platform::EffectiveAppearance::name(appearance);
  const std::array<const platform::Color*, 6> colors{&theme.bodyText,           &theme.mutedText,
                                                     &theme.highlightColor,     &context.codeBackgroundColor,
                                                     &theme.latexLightModeText, &theme.latexDarkModeText};
  const QString renderer = tableMathRendererIdentity(context);
  QString memoKey = fontPart;
  for (const platform::Color* color : colors) memoKey += '|' + colorIdentity(*color);
  memoKey += '|' + renderer;

  TableStyleMemo& memo = tableStyleMemo();
  {
    const std::lock_guard guard(memo.lock);
    if (auto it = memo.keys.constFind(memoKey); it != memo.keys.cend()) return *it;
  }
  QString key = fontPart;
  for (const platform::Color* color : colors) key += '|' + colorKey(*color, appearance);
  key += '|' + renderer;
  // The lock was free while the key was built. Two threads may build the same one, and the second
  // insert then writes an equal value.
  const std::lock_guard guard(memo.lock);
  // The memo is emptied whole rather than by age, since an entry is cheap to rebuild. The test
  // comes before the insert, so up to 33 entries can be held.
  if (memo.keys.size() > kTableStyleMemoLimit) memo.keys.clear();
  memo.keys.insert(memoKey, key);
  return key;
}

// Takes the first usable width: the view's bounds if the container follows the view, the
// container's own width, the view's bounds, the view's frame, then the fixed fallback. View widths
// lose the inset on both sides, so bounds of 800 with an inset of 10 give 780.
double availableTableWidth(const StylingContext& context) {
  if (!context.layoutBridge) return kTableFallbackWidth;
  platform::LayoutManager* manager = context.layoutBridge->textLayoutManager();
  if (!manager) return kTableFallbackWidth;
  const platform::TextContainer& container = manager->textContainer();
  const platform::TextView* view = qobject_cast<platform::TextView*>(container.textView());
  const double inset = view ? 2 * view->textContainerInset().width() : 0;
  if (view && container.widthTracksTextView()) {
    if (const double width = view->bounds().width() - inset; usableTableWidth(width)) return width;
  }
  if (usableTableWidth(container.width()) && container.width() < kTableContainerWidthLimit) return container.width();
  if (view) {
    if (const double width = view->bounds().width() - inset; usableTableWidth(width)) return width;
    if (const double width = view->frame().width() - inset; usableTableWidth(width)) return width;
  }
  return kTableFallbackWidth;
}

// Uses no document position, so the identifier survives edits that only move the table. The
// occurrence number keeps identical tables apart.
qint64 tableSourceIdentifier(const QString& source, qsizetype occurrence) {
  constexpr size_t seed = 0x7ab1e0f1a7e5eedULL;
  return qint64(qHashMulti(seed, QStringLiteral("table-overlay-v2"), source, occurrence));
}

// Allows for rounding errors in proportion to the widths. Near 780 the margin is about 9e-13, so a
// picture of 780.5 is wide, but one that differs from 780 in the last few bits is not.
bool isWideTable(double imageWidth, double availableWidth) {
  const double larger = std::max(std::abs(imageWidth), std::abs(availableWidth));
  const double ulp = std::nextafter(larger, std::numeric_limits<double>::infinity()) - larger;
  return imageWidth - availableWidth > 8 * ulp;
}

AttributeRuns styleTables(const StylingContext& context) {
  AttributeRuns runs;
  const QString& text = context.nsText;
  // Using the parse result's own numbering keeps its counts between runs; without one, a new
  // numbering serves this call alone.
  std::shared_ptr<TableOccurrences> occurrences = context.classified && context.classified->tableOccurrences
                                                      ? context.classified->tableOccurrences
                                                      : std::make_shared<TableOccurrences>();
  const std::vector<IndexedToken>& tables = context.indexedTables();
  const auto marked = viewMarkedText(context);
  std::vector<IndexedToken> scoped = tables;
  if (context.scopeBounds) {
    const auto [first, end] = tokenIndicesOverlapping(tables, context.scopeBounds->first, context.scopeBounds->second);
    scoped = first < end ? std::vector<IndexedToken>(tables.begin() + first, tables.begin() + end)
                         : std::vector<IndexedToken>();
  }
  // Leaves before the fonts, the extension fingerprint and the key are worked out, as none is
  // needed without a table.
  if (scoped.empty()) return runs;

  const MarkdownEditorConfiguration& configuration = context.configuration;
  const platform::TextView* view = tableTextView(context);
  const platform::Appearance appearance =
      view ? view->effectiveAppearance() : platform::EffectiveAppearance::instance().current();
  const double availableWidth = availableTableWidth(context);
  const QString fingerprint =
      ExtensionRegistry(configuration.extensions,
                        DirectiveRegistry(configuration.directives, configuration.directiveSettings))
          .fingerprint();
  const QFont codeFont = tableCodeFont(context);
  // The part of the key that all tables of this call share. The width goes in as its bit pattern,
  // so that two widths which print alike still get separate pictures.
  const QString keyPrefix = tableStyleKey(context, appearance) + "|code" +
                            configuration.codeBlock.fontName.value_or(QString()) + "|face" + codeFont.family() +
                            "|size" + QString::number(codeFont.pointSizeF()) + "|x" + fingerprint + "|w" +
                            QString::number(std::bit_cast<quint64>(availableWidth));
  std::vector<qsizetype> activeIndices(context.activeTokenIndices.begin(), context.activeTokenIndices.end());
  // Sorted so that the same active tokens always spell the same key, whatever order the context
  // holds them in.
  std::sort(activeIndices.begin(), activeIndices.end());

  for (const auto& [index, token] : scoped) {
    // Added before any check, so it also covers a token whose text turns out not to be a table.
    runs.push_back({token.range, {{AttrKey::spellingState, 0}}});
    // mid() would silently shorten the source of a token that runs past the end of the text.
    if (token.range.end() > text.size()) continue;
    const QString source = text.mid(token.range.location, token.range.length);
    const ParsedTableEntry entry = parsedTable(source);
    if (!entry.table) continue;
    // Gets the full token list, not the scoped one, so that numbers count from the start of the
    // document even when only part of it is styled.
    const std::optional<qsizetype> occurrence = occurrences->occurrenceIndex(token, tables, text);
    if (!occurrence) continue;

    std::optional<TableMarkedText> markedText;
    // Only a composition lying wholly inside the table is drawn, with its offset counted from the
    // table's start: in a table at 100, a composition at 112 has offset 12.
    if (marked && token.range.contains(marked->first.location) && marked->first.end() <= token.range.end())
      markedText = TableMarkedText{marked->first.location - token.range.location, marked->first.length, marked->second};
    TokenList activeTokens;
    for (const qsizetype active : activeIndices) {
      if (active < 0 || active >= context.tokens.size()) continue;
      const MarkdownToken& candidate = context.tokens[active];
      // Table tokens are left out, so an active table by itself does not change the key; only
      // active tokens inside it do.
      if (candidate.kind.tag() == MarkdownTokenKind::Tag::table) continue;
      if (candidate.range.location >= token.range.location && candidate.range.end() <= token.range.end())
        activeTokens.append(candidate);
    }

    QStringList activeParts;
    for (const MarkdownToken& active : activeTokens)
      activeParts.append(tableKindName(active.kind) + ':' + QString::number(active.range.location) + ':' +
                         QString::number(active.range.length));
    // Without active tokens the key holds no document position, so a table pushed down by text
    // above it keeps its picture. Active tokens enter with absolute locations.
    const QString key = keyPrefix + "|r" + activeParts.join(',') + "|t" + configuration.table.cacheKey() + "|m" +
                        (markedText ? markedTextKey(*markedText, appearance) : QString()) + '|' + source;
    platform::PictureRef image = cachedTableImage(key);
    if (!image) {
      LatexRenderer* latex = configuration.services.latex.get();
      // The renderer is passed by reference, so an object is needed even when none is configured;
      // this one lives until the call is over.
      TableCellsWithoutMath none;
      const ParsedTable& table = *entry.table;
      image = renderTableImage(table.header, table.alignments, table.rows, source, context.baseFont, availableWidth,
                               configuration.theme, context.codeBackgroundColor, latex ? *latex : none, appearance,
                               configuration.table, configuration.extensions, token.range.location, activeTokens,
                               markedText, codeFont);
      ++tableRenderCounter();
      storeTableImage(key, image);
    }

    const qint64 sourceID = tableSourceIdentifier(source, *occurrence);
    platform::AttributeDict extra;
    if (TableHitMapRef hitMap = tableHitMap(image))
      extra = extra.with(attr::tableHitMap(), QVariant::fromValue(hitMap));
    const double spacing = 0.5 * context.baseDefaultLineHeight;
    const std::optional<Range> paragraph = standaloneParagraphRange(token, text);
    // A table without a standalone paragraph gets no picture attributes and keeps just the
    // spelling run added above.
    if (!paragraph) continue;
    platform::ParagraphStyle style;
    style.paragraphSpacingBefore = std::max<qreal>(style.paragraphSpacingBefore, spacing);
    style.alignment = platform::TextAlignment::left;
    const QSizeF size = image->size();
    double displayWidth = size.width();
    double displayHeight = size.height();
    // A wide table takes up only the available width and carries its natural size for scrolling. A
    // 1200 by 200 picture in a width of 780 is laid out as 780 by 214.
    if (isWideTable(size.width(), availableWidth)) {
      extra = extra.with(attr::scrollableBlockNaturalWidth(), size.width())
                  .with(attr::scrollableBlockSourceID(), sourceID)
                  .with(attr::scrollableBlockTotalHeight(), size.height() + kScrollableTableExtraHeight);
      displayWidth = availableWidth;
      displayHeight = size.height() + kScrollableTableExtraHeight;
    }
    // The rectangle keeps the picture's full size, while the display width and height say how much
    // room it takes in the text.
    applyRenderedBlockMetrics(token, source, image, style, paragraph->location, QRectF(QPointF(), size), spacing,
                              displayWidth, displayHeight, paragraph->length, extra, {}, context, runs);
  }
  return runs;
}

}  // namespace nv::MarkdownStyler
