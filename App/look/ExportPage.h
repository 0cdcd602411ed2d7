// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exported page: one self-contained HTML page built from a Markdown
// text, its style sheet computed from the look, and its hooks into the HTML
// renderer: code blocks as coloured
// spans, diagrams as inline SVG, formulas and images as data URLs, and, for
// the file manager's preview, a budget that bounds the work, images taken
// only from the document's folder and links filtered. Every hook degrades
// instead of failing: it answers none (the renderer's own form) or, for a
// preview image, a placeholder. Main thread only.
#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "Editor/documents/DiagramRenderer.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "Platform/graphics/Color.h"
#include "Platform/graphics/Picture.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/text/AttributedString.h"

namespace nv {

struct ExportLook;
struct MarkdownEditorTheme;
struct ThemeFile;

namespace ExportPage {

// The page of `markdown`: the body rendered with the page's hooks inside the
// skeleton and style sheet of `look`. `documentPath` is the document's file
// (its folder is the base of relative images), none when unsaved. Preview:
// the file manager's page, with its budget, image placeholders, filtered
// links and content-security line, and no formula written to the disk
// cache; with `truncated` the notice goes first.
// Never fails. Main thread only.
QString html(const QString& markdown, const QString& title, const std::optional<QString>& documentPath,
             const ExportLook& look, bool preview, bool truncated);
// The skeleton around a rendered body; no final line feed.
QString document(const QString& body, const QString& title, const ExportLook& look, bool preview);
// The language code of the default locale; "en" when it has none.
QString pageLanguage();
// The page's style sheet.
QString styleSheet(const ExportLook& look);
// The class the renderer gives the item of a task list.
QString taskItemClass();
// One line a callout colour of the theme, sorted by key; empty for none.
QString calloutRules(const ThemeFile& theme);
// "rgba(r, g, b, a)" of the sRGB colour, the given alpha with two decimals.
QString cssRGBA(const platform::Color& color, double alpha);
// "24px" for a whole number, else one decimal ("46.4px").
QString cssPixels(double value);
// An exported link's destination: none for one a browser would run as
// script ("javascript:" and "vbscript:", however disguised by case, leading
// controls and spaces or embedded tabs and line breaks); any other stays
// byte for byte.
std::optional<QString> exportLinkDestination(const QString& destination);

// The work one preview page may do; shared by its hooks, counters only grow.
struct PreviewBudget {
  static constexpr qint64 diagramLimit = 200;            // diagrams rendered (cache misses)
  static constexpr qint64 formulaLimit = 500;            // formulas typeset
  static constexpr qint64 highlightLimit = 200'000;      // UTF-16 units handed to the highlighter
  static constexpr qint64 imageBytesLimit = 62'914'560;  // bytes of images embedded, in all
  static constexpr qint64 imageFileLimit = 20'971'520;   // bytes of one image file

  qint64 diagrams = 0;
  qint64 formulas = 0;
  qint64 highlighted = 0;
  qint64 imageBytes = 0;
};

// Source text → SVG text of the diagrams a page rendered.
using DiagramCache = QHash<QString, QString>;

// The three renderers, as seams: the page passes the real bridges.
using HighlightCode = std::function<std::optional<platform::AttributedString>(const QString& code,
                                                                              const std::optional<QString>& language)>;
using TypesetFormula = std::function<std::optional<LatexRenderResult>(
    const QString& latex, LatexRenderMode mode, double fontSize, const MarkdownEditorTheme& theme)>;
using DrawDiagramSVG =
    std::function<std::optional<DiagramSVGDrawing>(const QString& source, const DiagramAppearance& appearance)>;

// The largest file the export loader reads.
inline constexpr qint64 exportImageFileLimit = 134'217'728;

// A fence whose language is "mermaid" in any case becomes a figure of the
// diagram's SVG; any other block coloured spans in <pre><code>, highlighted
// in the light appearance. None: the renderer writes its own block.
std::optional<QString> codeBlockHTML(const QString& code, const std::optional<QString>& language,
                                     DiagramCache& diagrams, PreviewBudget* budget, const DiagramAppearance& appearance,
                                     const HighlightCode& highlight, const DrawDiagramSVG& drawDiagram);
// The foreground-colour runs of `text`, in order: a colour as a span
// coloured with cssLowerHex of its light sRGB value, anything else the
// escaped text alone.
QString highlightedRunHTML(const platform::AttributedString& text);
// "#rrggbb", components × 255 rounded halves away from zero.
QString cssLowerHex(const QColor& color);

// A formula typeset in the light appearance at 18 (display) or 16 (inline)
// × F / 16 as a PNG image tag; none when over budget or not typeset.
std::optional<QString> mathHTML(const QString& latex, bool display, PreviewBudget* budget,
                                const TypesetFormula& typeset, const ExportLook& look,
                                const MarkdownEditorTheme& theme);
// An <img> of the picture's PNG at scale 3 with width, height, alt and
// `attributes`; the empty text when the PNG cannot be made.
QString pngImageTag(const platform::PictureRef& image, QSizeF size, const QString& alt, const QString& attributes);
// The picture drawn into (0, 0, size) of a bitmap `scale` times larger,
// encoded as PNG without text chunks; none on any failure.
std::optional<QByteArray> pngData(const platform::PictureRef& image, QSizeF size, double scale);

// With a budget the preview loader (a failure is the empty text, which
// makes the renderer call unavailableImage); else the export loader.
std::optional<QString> imageSource(const QString& source, const std::optional<QString>& base, PreviewBudget* budget);
// A data URL of the file the source names: an absolute path, or a path
// relative to `base` as written; none for web and data sources, an unsaved
// document's relative path, or a file that is not a regular file of at most
// exportImageFileLimit bytes.
std::optional<QString> exportImageSource(const QString& source, const std::optional<QString>& base);
// A data URL of an image file inside `base` (ImageAssets::file), within the
// budget; none otherwise.
std::optional<QString> previewImageSource(const QString& source, const std::optional<QString>& base,
                                          PreviewBudget& budget);
// "data:" + the media type of the path's extension + ";base64," + the bytes.
QString dataURL(const QString& path, const QByteArray& bytes);
// The preview's placeholder for an image it did not embed.
QString unavailableImageHTML(const QString& alt, const ExportLook& look);
// "#…" and destinations without a scheme stay; http, https and mailto stay;
// anything else, or a destination the strict URL parser refuses, is none.
std::optional<QString> previewLinkDestination(const QString& destination);

// Runs `draw` with the light appearance current, so appearance-dependent
// colours take their light values whatever the application shows.
template <typename Draw>
auto withLightAppearance(Draw&& draw) {
  const platform::EffectiveAppearance::Override light(platform::Appearance::light);
  return std::forward<Draw>(draw)();
}

}  // namespace ExportPage

}  // namespace nv
