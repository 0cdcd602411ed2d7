// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/DiagramRenderer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

#include "Editor/documents/DiagramSVG.h"
#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/FileWriting.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/script/JsContext.h"
#include "Platform/script/Resources.h"

namespace nv {

namespace {

// The object passed as measurer forwards to nativeTextWidth, which prepareContext installs. The
// family names must stay those that substituteFonts registers and that make passes to
// postProcessSVG; otherwise labels would be laid out with one font's widths and drawn in another.
constexpr char16_t kGlue[] =
    u"var nativeMeasurer = { width: function (text, size, style) { return nativeTextWidth(text, size, style); } };\n"
    u"function renderDiagram(source) {\n"
    u"    return dravo.render(source, {\n"
    u"        measurer: nativeMeasurer, fontFamily: 'PingFang SC', fontFamilyMono: 'Menlo',\n"
    u"        links: false, images: false\n"
    u"    }).svg;\n"
    u"}";

// The glue's and the SVG's font names stand for the system's sans-serif and
// monospaced families, so text is measured and drawn with one font.
void substituteFonts() {
  // The initialiser of a function-local static runs once, so callers may call this freely before
  // they use a font.
  static const bool done = [] {
    QFont::insertSubstitution(QStringLiteral("PingFang SC"),
                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QFont::insertSubstitution(QStringLiteral("Menlo"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return true;
  }();
  Q_UNUSED(done);
}

}  // namespace

size_t qHash(const Dravo::Key& key, size_t seed) { return qHashMulti(seed, key.source, key.appearance); }

Dravo::Dravo(QString scriptFolder) : scriptFolder_(std::move(scriptFolder)) {}
// Defined here because the header only declares JsContext, and destroying the unique_ptr needs the
// complete type.
Dravo::~Dravo() = default;

Dravo& Dravo::shared() {
  static Dravo dravo;
  return dravo;
}

// Looks in the drawings, then in the failures, and only then calls make. The appearance is part of
// the key, so one source drawn light and dark takes two entries.
std::optional<Dravo::Drawing> Dravo::drawing(const QString& source, const DiagramAppearance& appearance) {
  const Key key{source, appearance};
  if (const auto found = drawings_.constFind(key); found != drawings_.cend()) {
    // The back of order_ is the most recently used key. Moving a hit there keeps it from the
    // eviction below, which takes from the front.
    order_.removeOne(key);
    order_.append(key);
    return *found;
  }
  // A failed key is not tried again until newer failures push it out, so a broken diagram costs
  // one attempt rather than one for each redraw.
  if (failures_.contains(key)) return std::nullopt;
  auto made = make(key);
  if (!made) {
    recordFailure(key);
    return std::nullopt;
  }
  // drawings_ and order_ must hold the same keys: a key missing from order_ would never be
  // evicted.
  drawings_.insert(key, *made);
  order_.append(key);
  while (order_.size() > drawingLimit) drawings_.remove(order_.takeFirst());
  return made;
}

void Dravo::recordFailure(const Key& key) {
  // A second entry in the list for one key would later remove it from the set too early. Hits do
  // not refresh a failure's place, so the oldest recorded leaves first.
  if (failures_.contains(key)) return;
  failures_.insert(key);
  failureOrder_.append(key);
  if (failureOrder_.size() > failureLimit) failures_.remove(failureOrder_.takeFirst());
}

bool Dravo::prepareContext() {
  if (contextState_ != ContextState::notMade) return contextState_ == ContextState::ready;
  // Set before any work, so that each early return below leaves the context unavailable for good
  // and later calls fail at once without reading the script again.
  contextState_ = ContextState::unavailable;
  const QString folder = scriptFolder_.isEmpty() ? platform::Resources::folderHolding(QStringLiteral("Editor/Dravo"),
                                                                                      QStringLiteral("dravo.global.js"))
                                                       .value_or(QString())
                                                 : scriptFolder_;
  if (folder.isEmpty()) return false;
  const auto bytes = platform::readWholeFile(folder + QStringLiteral("/dravo.global.js"), true);
  if (!bytes) return false;
  const auto script = MarkdownFile::decode(bytes.value());
  if (!script) return false;
  auto context = platform::JsContext::make();
  if (!context) return false;
  context_ = std::make_unique<platform::JsContext>(std::move(*context));
  substituteFonts();
  context_->evaluate(script.value(), QStringLiteral("dravo.global.js"));
  // An exception thrown while the script loads is dropped here; whether the library is usable is
  // decided by the check for its global object further down.
  context_->clearException();
  context_->installFunction(QStringLiteral("nativeTextWidth"), [](platform::JsCall& call) {
    return platform::JsData(DiagramRenderer::nativeTextWidth(call.string(0), call.number(1), call.integer(2)));
  });
  // The glue only defines names. It looks up dravo and nativeTextWidth when renderDiagram runs, by
  // which time both are in place.
  context_->evaluate(QString::fromUtf16(kGlue));
  context_->clearException();
  if (!context_->global(QStringLiteral("dravo")).isObject()) return false;
  // Layout time grows steeply with a diagram's size: no call may hold the editor for long.
  context_->setExecutionTimeLimit(5);
  // Reached only when every step succeeded; make relies on this state to use context_ without a
  // null check.
  contextState_ = ContextState::ready;
  return true;
}

// Runs one source through the whole chain: the script's SVG, the rewriting with the appearance's
// colours, then the picture. A failure at any stage gives nothing, and drawing records it.
std::optional<Dravo::Drawing> Dravo::make(const Key& key) {
  if (!prepareContext()) return std::nullopt;
  const platform::JsValue render = context_->global(QStringLiteral("renderDiagram"));
  if (!render.isFunction()) return std::nullopt;
  // Clears anything left over, so that hasException below speaks for this call alone.
  context_->clearException();
  // Counts attempts, failed ones included; remembered drawings and failures do not raise it.
  ++libraryCalls_;
  const platform::JsValue result = context_->call(render, {key.source});
  // Read before the exception is cleared, which would erase the answer.
  const bool scriptFailed = context_->hasException();
  context_->clearException();
  if (scriptFailed) return std::nullopt;
  const auto text = result.string();
  // postProcessSVG takes everything up to the first ">" as the root element, so the text has to
  // begin with that element.
  if (!text || !text->startsWith(u"<svg")) return std::nullopt;
  const auto processed = postProcessSVG(*text, diagramVariables(key.appearance), QStringLiteral("PingFang SC"));
  if (!processed) return std::nullopt;
  auto image = platform::Picture::fromSvg(processed->svg.toUtf8(), processed->size);
  if (!image) return std::nullopt;
  return Drawing{processed->svg, processed->size, std::move(image)};
}

namespace DiagramRenderer {

namespace {

// The shared Dravo and its caches have no locks, so calls from other threads are turned away.
// Trimming here lets sources that differ only in surrounding white space share one cache entry.
std::optional<Dravo::Drawing> drawingOnMainThread(const QString& source, const DiagramAppearance& appearance) {
  if (!platform::isMainThread()) {
    qWarning("DiagramRenderer: called off the main thread; diagrams are drawn on the main thread only");
    return std::nullopt;
  }
  return Dravo::shared().drawing(source.trimmed(), appearance);
}

}  // namespace

platform::PictureRef image(const QString& source, const DiagramAppearance& appearance) {
  const auto drawing = drawingOnMainThread(source, appearance);
  return drawing ? drawing->image : nullptr;
}

// Goes through the same cache as image, so asking for both forms of a diagram calls the library
// once while the entry is kept.
std::optional<DiagramSVGDrawing> svg(const QString& source, const DiagramAppearance& appearance) {
  const auto drawing = drawingOnMainThread(source, appearance);
  if (!drawing) return std::nullopt;
  return DiagramSVGDrawing{drawing->svg, drawing->size};
}

QFont measuringFont(const QString& name, double size) {
  static QHash<QPair<QString, double>, QFont> fonts;
  const auto key = qMakePair(name, size);
  if (const auto found = fonts.constFind(key); found != fonts.cend()) return *found;
  // Text may be measured before any context exists, so the substitutions are registered here too,
  // before the font is looked up.
  substituteFonts();
  const bool mono = name.startsWith(u"Menlo");
  const bool bold = name.endsWith(u"-Bold") || name.endsWith(u"-Semibold");
  QFont font(mono ? QStringLiteral("Menlo") : QStringLiteral("PingFang SC"));
  font.setPointSizeF(size);
  // "-Bold" gives bold and "-Semibold" the lighter demi-bold; a name with neither ending, such as
  // "Menlo-Regular", is normal.
  font.setWeight(name.endsWith(u"-Bold") ? QFont::Bold : bold ? QFont::DemiBold : QFont::Normal);
  if (!QFontInfo(font).exactMatch() && QFont::substitutes(font.family()).isEmpty()) {
    // Neither the family nor its stand-in: the system font of that size.
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
  }
  fonts.insert(key, font);
  return font;
}

// Called by the script for each piece of text it measures. A style of 5 has bits 1 and 4 set and
// selects "Menlo-Bold"; other bits are ignored.
double nativeTextWidth(const QString& text, double size, qint64 style) {
  const double points = std::isfinite(size) && size > 0 ? size : 14;
  const bool bold = style & 1;
  const bool mono = style & 4;
  const QString name = mono ? (bold ? QStringLiteral("Menlo-Bold") : QStringLiteral("Menlo-Regular"))
                            : (bold ? QStringLiteral("PingFangSC-Semibold") : QStringLiteral("PingFangSC-Regular"));
  return QFontMetricsF(measuringFont(name, points)).horizontalAdvance(text);
}

}  // namespace DiagramRenderer

}  // namespace nv
