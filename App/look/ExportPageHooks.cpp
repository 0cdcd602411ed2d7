// SPDX-License-Identifier: GPL-3.0-or-later
// The export page's code, diagram, formula and link hooks.
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>
#include <cmath>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "App/look/ThemeLook.h"
#include "Editor/documents/ExportText.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"
#include "Platform/text/AttrKey.h"

namespace nv::ExportPage {

namespace {

using MarkdownHTMLRenderer::escape;

// One decimal, whatever the locale.
QString exportPageDecimal(double value) { return QString::asprintf("%.1f", value); }

}  // namespace

// Answers none whenever the budget is spent or the drawing or highlighting fails. A mermaid fence
// never falls through to the highlighter.
std::optional<QString> codeBlockHTML(const QString& code, const std::optional<QString>& language,
                                     DiagramCache& diagrams, PreviewBudget* budget, const DiagramAppearance& appearance,
                                     const HighlightCode& highlight, const DrawDiagramSVG& drawDiagram) {
  if (language && language->toLower() == u"mermaid") {
    // The cache is asked before the budget, so a diagram repeated on the page costs nothing the
    // second time.
    if (!diagrams.contains(code)) {
      if (budget) {
        // The 200th drawing still passes, as 199 + 1 is not above 200; the 201st is refused.
        if (budget->diagrams + 1 > PreviewBudget::diagramLimit) return std::nullopt;
        // Charged before drawing, so a failed attempt counts too. Failures are not cached, and the
        // same bad source is tried and charged again at its next use.
        ++budget->diagrams;
      }
      if (std::optional<DiagramSVGDrawing> drawing = drawDiagram(code, appearance)) {
        diagrams.insert(code, drawing->svg);
      }
    }
    const auto found = diagrams.constFind(code);
    if (found == diagrams.cend()) return std::nullopt;
    return QStringLiteral("<figure class=\"diagram\">") + *found + QStringLiteral("</figure>");
  }
  if (budget) {
    const qint64 length = code.size();
    // A refused block leaves the counter alone. With 150,000 units used, a block of 60,000 is
    // refused, yet a later one of 50,000 still fits exactly.
    if (budget->highlighted + length > PreviewBudget::highlightLimit) return std::nullopt;
    budget->highlighted += length;
  }
  const std::optional<platform::AttributedString> runs = withLightAppearance([&] { return highlight(code, language); });
  if (!runs) return std::nullopt;
  QString html = QStringLiteral("<pre><code");
  // The language comes from the document and lands inside an attribute, so it must be escaped.
  if (language) html += QStringLiteral(" class=\"language-") + escape(*language) + u'"';
  html += u'>';
  html += highlightedRunHTML(*runs);
  html += QStringLiteral("</code></pre>");
  return html;
}

QString highlightedRunHTML(const platform::AttributedString& text) {
  QString html;
  const QString& string = text.string();
  text.enumerateAttribute(platform::AttrKey::foregroundColor, platform::Range(0, text.length()), {},
                          [&](const QVariant* value, platform::Range range, bool&) {
                            // Cut first, then escape: the ranges count characters of the raw text,
                            // and turning "<" into "&lt;" beforehand would shift every later
                            // range.
                            const QString escaped = escape(QStringView(string).mid(range.location, range.length));
                            // canConvert alone would also accept other types that have a
                            // conversion to Color; the type comparison admits only a stored Color.
                            if (value && value->canConvert<platform::Color>() &&
                                value->metaType() == QMetaType::fromType<platform::Color>()) {
                              const QColor colour =
                                  value->value<platform::Color>().resolved(platform::Appearance::light);
                              html += QStringLiteral("<span style=\"color:") + cssLowerHex(colour) +
                                      QStringLiteral("\">") + escaped + QStringLiteral("</span>");
                            } else {
                              html += escaped;
                            }
                          });
  return html;
}

QString cssLowerHex(const QColor& color) {
  const QColor rgb = color.toRgb();
  // The clamp matters because extended RGB colours can lie outside 0 to 1; a component of 1.2
  // becomes ff instead of three hex digits.
  const auto component = [](float value) { return int(std::lround(std::clamp(double(value), 0.0, 1.0) * 255)); };
  return QString::asprintf("#%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

std::optional<QString> mathHTML(const QString& latex, bool display, PreviewBudget* budget,
                                const TypesetFormula& typeset, const ExportLook& look,
                                const MarkdownEditorTheme& theme) {
  if (budget) {
    if (budget->formulas + 1 > PreviewBudget::formulaLimit) return std::nullopt;
    // Charged before typesetting, so a formula that fails to typeset uses up budget as well.
    ++budget->formulas;
  }
  const double size = look.typography.fontSize;
  const std::optional<LatexRenderResult> result = withLightAppearance([&] {
    // Formulas scale with the page's text: at a font size of 20, display gets 18 × 20 / 16 = 22.5
    // and inline gets 20.
    return display ? typeset(latex, LatexRenderMode::display, 18 * size / 16, theme)
                   : typeset(latex, LatexRenderMode::inline_, 16 * size / 16, theme);
  });
  if (!result) return std::nullopt;
  if (display)
    return QStringLiteral("<div class=\"math\">") + pngImageTag(result->image, result->size, latex, {}) +
           QStringLiteral("</div>");
  // An offset of 3.2 gives "vertical-align: -3.2px", which lowers the image by that much within
  // its line of text.
  const QString attributes = QStringLiteral(" class=\"math-inline\" style=\"vertical-align: -") +
                             exportPageDecimal(result->baselineOffset) + QStringLiteral("px\"");
  return pngImageTag(result->image, result->size, latex, attributes);
}

QString pngImageTag(const platform::PictureRef& image, QSizeF size, const QString& alt, const QString& attributes) {
  // The bitmap has three times the pixels, but the tag states the unscaled size. A formula 40.2
  // wide becomes 121 pixels shown at width 40.2, which keeps it sharp when zoomed or printed.
  const std::optional<QByteArray> png = pngData(image, size, 3);
  if (!png) return {};
  return QStringLiteral("<img src=\"data:image/png;base64,") + QString::fromLatin1(png->toBase64()) +
         QStringLiteral("\" width=\"") + exportPageDecimal(size.width()) + QStringLiteral("\" height=\"") +
         exportPageDecimal(size.height()) + QStringLiteral("\" alt=\"") + escape(alt) + u'"' + attributes + u'>';
}

std::optional<QByteArray> pngData(const platform::PictureRef& image, QSizeF size, double scale) {
  if (!image || !std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 0 ||
      size.height() < 0) {
    return std::nullopt;
  }
  // Rounds up so no edge is cut off, and keeps at least one pixel so that an empty size still
  // gives a valid bitmap.
  const double width = std::max(1.0, std::ceil(size.width() * scale));
  const double height = std::max(1.0, std::ceil(size.height() * scale));
  // Tested while the values are still doubles, because converting one too large for int is
  // undefined. At scale 3 a picture 10,923 wide needs 32,769 pixels and is refused.
  if (width > 32767 || height > 32767) return std::nullopt;
  QImage bitmap(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
  if (bitmap.isNull()) return std::nullopt;
  // With this ratio the painter works in unscaled units, so drawing into size fills the whole
  // bitmap.
  bitmap.setDevicePixelRatio(scale);
  // A new QImage holds uninitialised memory, which would show wherever the picture does not paint.
  bitmap.fill(Qt::transparent);
  {
    QPainter painter;
    if (!painter.begin(&bitmap)) return std::nullopt;
    image->draw(painter, QRectF(QPointF(0, 0), size));
    // Painting must end before the bitmap is encoded.
    if (!painter.end()) return std::nullopt;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(bitmap)) return std::nullopt;
  return bytes;
}

QString unavailableImageHTML(const QString& alt, const ExportLook& look) {
  const QString trimmed = alt.trimmed();
  QString label = ExportText::previewImageUnavailable();
  // The alternative text "cat" gives the label followed by " — cat"; the joined text is escaped
  // below, as it comes from the document.
  if (!trimmed.isEmpty()) label += QStringLiteral(" \u2014 ") + trimmed;
  return QStringLiteral("<span style=\"color: ") + hexString(look.mutedColor()) + QStringLiteral("\">") +
         escape(label) + QStringLiteral("</span>");
}

std::optional<QString> previewLinkDestination(const QString& destination) {
  // Tested before parsing, since strict mode would refuse a fragment such as "#my heading" for its
  // space.
  if (destination.startsWith(u'#')) return destination;
  const QUrl url(destination, QUrl::StrictMode);
  // An empty destination is also invalid to QUrl, so it gives none.
  if (!url.isValid()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  // Relative destinations such as "notes.md" end here.
  if (scheme.isEmpty()) return destination;
  // The text is returned as written, not as QUrl would encode it. Any other scheme, such as
  // "file", falls to none.
  if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") return destination;
  return std::nullopt;
}

}  // namespace nv::ExportPage
