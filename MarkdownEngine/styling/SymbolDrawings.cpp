// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/SymbolDrawings.h"

#include <utility>

namespace nv::symboldrawings {

namespace {

// Bodies on a 24-unit square; "C" stands for the colour.
constexpr std::pair<const char16_t*, const char*> drawings[] = {
    {u"info.circle",
     R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<circle cx="12" cy="7.6" r="1.2" fill="C"/>)"
     R"(<path d="M10.2 10.6h2.4v6.2M10 16.8h4.6" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
    {u"lightbulb",
     R"(<path d="M12 2.8a6.4 6.4 0 0 0-3.9 11.5c.8.7 1.3 1.6 1.3 2.6h5.2c0-1 .5-1.9 1.3-2.6A6.4 6.4 0 0 0 12 2.8z")"
     R"( fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M9.6 19.2h4.8M10.4 21.4h3.2" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
    {u"exclamationmark.bubble",
     R"(<path d="M4 4.5h16a1.5 1.5 0 0 1 1.5 1.5v10a1.5 1.5 0 0 1-1.5 1.5H10l-4.5 3.5v-3.5H4A1.5 1.5 0 0 1 2.5 16V6)"
     R"(A1.5 1.5 0 0 1 4 4.5z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M12 7.5v4.5" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"
     R"(<circle cx="12" cy="14.6" r="1.1" fill="C"/>)"},
    {u"exclamationmark.triangle",
     R"(<path d="M12 3.2 2.6 19.6a1 1 0 0 0 .9 1.5h17a1 1 0 0 0 .9-1.5z" fill="none" stroke="C")"
     R"( stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M12 9v5.5" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"
     R"(<circle cx="12" cy="17.6" r="1.1" fill="C"/>)"},
    {u"exclamationmark.octagon",
     R"(<path d="M8.3 2.8h7.4l5.5 5.5v7.4l-5.5 5.5H8.3l-5.5-5.5V8.3z" fill="none" stroke="C" stroke-width="1.6")"
     R"( stroke-linejoin="round"/>)"
     R"(<path d="M12 7v6.2" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"
     R"(<circle cx="12" cy="16.6" r="1.1" fill="C"/>)"},
    {u"square", R"(<rect x="3.5" y="3.5" width="17" height="17" rx="3" fill="none" stroke="C" stroke-width="1.6"/>)"},
    {u"checkmark.square.fill",
     R"(<rect x="2.7" y="2.7" width="18.6" height="18.6" rx="3.6" fill="C"/>)"
     R"(<path d="M7.4 12.4l3.2 3.2 6-7.2" fill="none" stroke="#ffffff" stroke-width="2.2" stroke-linecap="round")"
     R"( stroke-linejoin="round"/>)"},
    {u"checkmark.square",
     R"(<rect x="3.5" y="3.5" width="17" height="17" rx="3" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M8 12.2l2.8 2.8 5.2-6.2" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round")"
     R"( stroke-linejoin="round"/>)"},
    {u"list.bullet",
     R"(<circle cx="4.6" cy="6" r="1.5" fill="C"/><circle cx="4.6" cy="12" r="1.5" fill="C"/>)"
     R"(<circle cx="4.6" cy="18" r="1.5" fill="C"/>)"
     R"(<path d="M9 6h12M9 12h12M9 18h12" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
    {u"list.number", R"(<path d="M3.6 4.4l1.4-1v5.2M3.2 10.8a1.3 1.3 0 0 1 2.5.5c0 .9-2.5 2.2-2.5 3.3h2.6)"
                     R"(M3.3 16.6h2.3l-1.3 1.6a1.3 1.3 0 1 1-1.2 2" fill="none" stroke="C" stroke-width="1.1")"
                     R"( stroke-linecap="round" stroke-linejoin="round"/>)"
                     R"(<path d="M9.5 6h11.5M9.5 12.5h11.5M9.5 19h11.5" fill="none" stroke="C" stroke-width="1.6")"
                     R"( stroke-linecap="round"/>)"},
    {u"bold", R"(<path d="M7 4h5.6a3.9 3.9 0 0 1 0 7.8H7zM7 11.8h6.6a4.1 4.1 0 0 1 0 8.2H7z" fill="none" stroke="C")"
              R"( stroke-width="2.4" stroke-linejoin="round"/>)"},
    {u"italic", R"(<path d="M10 4.5h8M6 19.5h8M14.6 4.5l-5.2 15" fill="none" stroke="C" stroke-width="1.8")"
                R"( stroke-linecap="round"/>)"},
    {u"link", R"(<path d="M10.4 13.6a4 4 0 0 0 5.7 0l3.1-3.1a4 4 0 0 0-5.7-5.7l-1.3 1.3)"
              R"(M13.6 10.4a4 4 0 0 0-5.7 0l-3.1 3.1a4 4 0 0 0 5.7 5.7l1.3-1.3" fill="none" stroke="C")"
              R"( stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"/>)"},
    {u"tablecells",
     R"(<rect x="2.8" y="4.3" width="18.4" height="15.4" rx="2.2" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M2.8 9.5h18.4M2.8 14.6h18.4M12 4.3v15.4" fill="none" stroke="C" stroke-width="1.4"/>)"},
    {u"chevron.down", R"(<path d="M5 9l7 7 7-7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round")"
                      R"( stroke-linejoin="round"/>)"},
    {u"chevron.up", R"(<path d="M5 15l7-7 7 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round")"
                    R"( stroke-linejoin="round"/>)"},
    {u"chevron.left", R"(<path d="M15 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round")"
                      R"( stroke-linejoin="round"/>)"},
    {u"chevron.right", R"(<path d="M9 5l7 7-7 7" fill="none" stroke="C" stroke-width="2" stroke-linecap="round")"
                       R"( stroke-linejoin="round"/>)"},
    {u"ellipsis", R"(<circle cx="5" cy="12" r="1.8" fill="C"/><circle cx="12" cy="12" r="1.8" fill="C"/>)"
                  R"(<circle cx="19" cy="12" r="1.8" fill="C"/>)"},
    {u"plus", R"(<path d="M12 4.5v15M4.5 12h15" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
    {u"sidebar.left",
     R"(<rect x="2.8" y="4.3" width="18.4" height="15.4" rx="2.6" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M9.2 4.3v15.4M5.2 8h1.8M5.2 10.8h1.8M5.2 13.6h1.8" fill="none" stroke="C" stroke-width="1.6")"
     R"( stroke-linecap="round"/>)"},
    {u"sidebar.right",
     R"(<rect x="2.8" y="4.3" width="18.4" height="15.4" rx="2.6" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M14.8 4.3v15.4M17 8h1.8M17 10.8h1.8M17 13.6h1.8" fill="none" stroke="C" stroke-width="1.6")"
     R"( stroke-linecap="round"/>)"},
    {u"list.bullet.indent",
     R"(<circle cx="4.5" cy="6" r="1.5" fill="C"/><circle cx="9.5" cy="12" r="1.5" fill="C"/>)"
     R"(<circle cx="9.5" cy="18" r="1.5" fill="C"/>)"
     R"(<path d="M8.5 6h12M13.5 12h7M13.5 18h7" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
    {u"highlighter",
     R"(<path d="M14.5 3.5l6 6-8.5 8.5H6V12z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M6 18l-2.5 2.5h6L12 18M11 6.9l6.1 6.1" fill="none" stroke="C" stroke-width="1.6")"
     R"( stroke-linejoin="round"/>)"},
    {u"doc.on.doc",
     R"(<rect x="8" y="7.5" width="12" height="14" rx="2" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M16 4.5V4.2a1.7 1.7 0 0 0-1.7-1.7H5.7A1.7 1.7 0 0 0 4 4.2v11.1a1.7 1.7 0 0 0 1.7 1.7H6")"
     R"( fill="none" stroke="C" stroke-width="1.6"/>)"},
    {u"exclamationmark.icloud",
     R"(<path d="M6.8 19a4.6 4.6 0 0 1-.6-9.2 6 6 0 0 1 11.5-1.3 5.2 5.2 0 0 1 .5 10.5z" fill="none" stroke="C")"
     R"( stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M12 8.6v4.8" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"
     R"(<circle cx="12" cy="16.2" r="1.1" fill="C"/>)"},
    {u"photo", R"(<rect x="2.5" y="4" width="19" height="16" rx="2.2" fill="none" stroke="C" stroke-width="1.6"/>)"
               R"(<circle cx="8" cy="9.2" r="1.9" fill="C"/>)"
               R"(<path d="M4 18.6l5.2-5.2 3.6 3.6 3.6-4.4 4.2 5.2v.8z" fill="C"/>)"},
    {u"video",
     R"(<rect x="1.8" y="6" width="14.5" height="12.5" rx="2.2" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M16.8 10.6l5.2-3v9.4l-5.2-3z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
    {u"magnifyingglass",
     R"(<circle cx="10.2" cy="10.2" r="6.4" fill="none" stroke="C" stroke-width="1.8"/>)"
     R"(<path d="M15 15l5.6 5.6" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)"},
    {u"xmark", R"(<path d="M6.5 6.5l11 11M17.5 6.5l-11 11" fill="none" stroke="C" stroke-width="1.9")"
               R"( stroke-linecap="round"/>)"},
    {u"xmark.circle.fill",
     R"(<circle cx="12" cy="12" r="9.6" fill="C"/>)"
     R"(<path d="M8.6 8.6l6.8 6.8M15.4 8.6l-6.8 6.8" fill="none" stroke="#ffffff" stroke-width="1.9")"
     R"( stroke-linecap="round"/>)"},
    {u"doc.text",
     R"(<path d="M6 2.8h8.2l4.6 4.6v13a.8.8 0 0 1-.8.8H6a.8.8 0 0 1-.8-.8V3.6a.8.8 0 0 1 .8-.8z" fill="none")"
     R"( stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M14 3v4.6h4.6M8.6 11.6h6.8M8.6 14.8h6.8M8.6 18h4.6" fill="none" stroke="C" stroke-width="1.5")"
     R"( stroke-linecap="round" stroke-linejoin="round"/>)"},
    {u"folder",
     R"(<path d="M2.8 6.2a1.4 1.4 0 0 1 1.4-1.4h5l2 2.4h8.6a1.4 1.4 0 0 1 1.4 1.4v9.8a1.4 1.4 0 0 1-1.4 1.4H4.2)"
     R"(a1.4 1.4 0 0 1-1.4-1.4z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<path d="M2.8 10h18.4" fill="none" stroke="C" stroke-width="1.5"/>)"},
    {u"icloud", R"(<path d="M6.8 18.6a4.4 4.4 0 0 1-.6-8.8 6 6 0 0 1 11.4-1.3 5 5 0 0 1 .5 10.1z" fill="none")"
                R"( stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"},
    {u"minus.circle", R"(<circle cx="12" cy="12" r="9" fill="none" stroke="C" stroke-width="1.6"/>)"
                      R"(<path d="M7.5 12h9" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/>)"},
    {u"bold.italic.underline",
     R"(<path d="M3.5 4h4a2.6 2.6 0 0 1 0 5.2h-4zM3.5 9.2h4.6a2.8 2.8 0 0 1 0 5.6H3.5z" fill="none" stroke="C")"
     R"( stroke-width="1.8" stroke-linejoin="round"/>)"
     R"(<path d="M13.5 4h5M11.5 14.8h5M16.6 4l-3.2 10.8M4 20h16" fill="none" stroke="C" stroke-width="1.6")"
     R"( stroke-linecap="round"/>)"},
    {u"h.square",
     R"(<rect x="3" y="3" width="18" height="18" rx="3.5" fill="none" stroke="C" stroke-width="1.6"/>)"
     R"(<path d="M8.5 7.5v9M15.5 7.5v9M8.5 12h7" fill="none" stroke="C" stroke-width="1.9" stroke-linecap="round"/>)"},
    {u"strikethrough",
     R"(<path d="M16.5 7.2c-.6-1.8-2.4-2.9-4.6-2.9-2.6 0-4.4 1.4-4.4 3.3 0 1.6 1.1 2.6 3.4 3.2)"
     R"(M8 16.6c.6 1.9 2.4 3.1 4.8 3.1 2.8 0 4.6-1.5 4.6-3.5 0-.9-.3-1.6-.9-2.2M3.5 12h17" fill="none" stroke="C")"
     R"( stroke-width="1.7" stroke-linecap="round"/>)"},
    {u"chevron.left.forwardslash.chevron.right",
     R"(<path d="M7 7l-5 5 5 5M17 7l5 5-5 5M14 4.5l-4 15" fill="none" stroke="C" stroke-width="1.8")"
     R"( stroke-linecap="round" stroke-linejoin="round"/>)"},
    {u"text.quote", R"(<path d="M4 6.5h16M9 12h11M9 17.5h11M4.5 11v7.5" fill="none" stroke="C" stroke-width="1.7")"
                    R"( stroke-linecap="round"/>)"},
    {u"curlybraces",
     R"(<path d="M8.5 3.5c-2 0-3 1-3 2.8v3c0 1.6-.8 2.5-2.3 2.7 1.5.2 2.3 1.1 2.3 2.7v3c0 1.8 1 2.8 3 2.8)"
     R"(M15.5 3.5c2 0 3 1 3 2.8v3c0 1.6.8 2.5 2.3 2.7-1.5.2-2.3 1.1-2.3 2.7v3c0 1.8-1 2.8-3 2.8")"
     R"( fill="none" stroke="C" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round"/>)"},
    {u"gearshape",
     R"(<path d="M19.3 10.5L21.9 10.7 21.9 13.3 19.3 13.5 18.2 16.1 19.9 18.1 18.1 19.9 16.1 18.2 13.5 19.3 13.3 21.9)"
     R"( 10.7 21.9 10.5 19.3 7.9 18.2 5.9 19.9 4.1 18.1 5.8 16.1 4.7 13.5 2.1 13.3 2.1 10.7 4.7 10.5 5.8 7.9 4.1 5.9)"
     R"( 5.9 4.1 7.9 5.8 10.5 4.7 10.7 2.1 13.3 2.1 13.5 4.7 16.1 5.8 18.1 4.1 19.9 5.9 18.2 7.9z" fill="none")"
     R"( stroke="C" stroke-width="1.5" stroke-linejoin="round"/>)"
     R"(<circle cx="12" cy="12" r="3.2" fill="none" stroke="C" stroke-width="1.6"/>)"},
    {u"paintpalette",
     R"(<path d="M12 3a9 9 0 0 0 0 18c1.3 0 2-.9 2-1.9 0-.6-.3-1-.6-1.4-.3-.4-.5-.8-.5-1.3 0-1 .8-1.8 1.8-1.8H17)"
     R"(a4 4 0 0 0 4-4C21 6.4 17 3 12 3z" fill="none" stroke="C" stroke-width="1.6" stroke-linejoin="round"/>)"
     R"(<circle cx="7.3" cy="11.6" r="1.4" fill="C"/><circle cx="9.4" cy="7.4" r="1.4" fill="C"/>)"
     R"(<circle cx="14.4" cy="7.2" r="1.4" fill="C"/><circle cx="17.3" cy="10.8" r="1.4" fill="C"/>)"},
    {u"pencil.and.outline",
     R"(<path d="M15.6 3.6l3.8 3.8-9.6 9.6-4.6.8.8-4.6z M13.4 5.8l3.8 3.8" fill="none" stroke="C")"
     R"( stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>)"
     R"(<path d="M3 21h18" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round"/>)"},
    {u"trash",
     R"(<path d="M4 6.5h16M9.5 6.5V4.3h5v2.2M6.3 6.5l1.1 13.1a1.7 1.7 0 0 0 1.7 1.6h5.8a1.7 1.7 0 0 0 1.7-1.6l1.1-13.1)"
     R"(M10 10.5v6.8M14 10.5v6.8" fill="none" stroke="C" stroke-width="1.6" stroke-linecap="round")"
     R"( stroke-linejoin="round"/>)"},
    {u"chevron.up.chevron.down",
     R"(<path d="M7 9.5l5-5 5 5M7 14.5l5 5 5-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round")"
     R"( stroke-linejoin="round"/>)"},
};

}  // namespace

// Turns a symbol name and a colour into a complete SVG document, returned as bytes for a caller to
// render. The constant table above maps each name to a body of shapes whose paint is a
// placeholder. The function looks the name up, copies the body, puts the colour and its opacity in
// place of the placeholders and wraps the result in a root element. Nothing is cached or shared
// between calls apart from the table, so the same symbol can be requested in different colours in
// any order.
std::optional<QByteArray> svg(QStringView name, const QColor& color) {
  // A plain scan from the top. The names in the table are distinct, so their order has no effect;
  // if a name were entered twice, the first entry would win. The binding is a reference to the
  // table's pair of pointers, so no body is copied while searching. Adjacent string literals in an
  // entry are joined without a separator, which is why a piece that continues a tag begins with
  // its own space.
  for (const auto& [drawingName, body] : drawings) {
    // The whole name must match, including case. "checkmark.square" therefore does not pick up
    // "checkmark.square.fill", although that entry comes first and begins with the same text. The
    // view measures the table's name up to its terminating null, so the comparison allocates
    // nothing.
    if (name != QStringView(drawingName)) continue;
    // The array makes its own copy of the body, because the replacements below edit it in place
    // and the table is constant. Each call thus starts again from the placeholders, whatever
    // colour was used before.
    QByteArray text(body);
    // HexRgb gives "#rrggbb" and leaves the alpha out, so the transparency has to travel
    // separately. Red 255 with alpha 128 gives "#ff0000" here. The characters are plain ASCII, so
    // the conversion to Latin-1 loses nothing.
    const QByteArray paint = color.name(QColor::HexRgb).toLatin1();
    // The fixed format with three decimals keeps small values out of exponent notation, and the
    // decimal separator is a point in every locale, as SVG requires. Alpha 128 of 255 becomes
    // "0.502", alpha 1 becomes "0.004" and an opaque colour "1.000".
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'f', 3);
    // The whole attribute is matched, quotes included, rather than the letter alone. A capital C
    // is also the curve command in path data, as in the body of "paintpalette", and replacing that
    // would break the shape. Fills of "none" stay as they are. With the red above, each
    // placeholder becomes fill="#ff0000" fill-opacity="0.502". A new body must spell the attribute
    // exactly this way, without spaces around the equals sign, or its shape keeps an invalid
    // paint.
    text.replace("fill=\"C\"", "fill=\"" + paint + "\" fill-opacity=\"" + opacity + "\"");
    // Strokes need their own opacity attribute, since fill-opacity does not affect them. Neither
    // replacement produces text that the other looks for, so the two could run in either order.
    // Strokes given as "#ffffff", the marks inside "checkmark.square.fill" and
    // "xmark.circle.fill", match neither pattern: they stay white and fully opaque even when the
    // shape behind them is translucent.
    text.replace("stroke=\"C\"", "stroke=\"" + paint + "\" stroke-opacity=\"" + opacity + "\"");
    // The namespace is needed for a standalone document to be recognised as SVG. The viewBox must
    // agree with the 24-unit square the bodies are drawn on: a body drawn on another grid would
    // come out cropped or at the wrong size. Width and height only set the natural size, and a
    // renderer can scale the shapes to another one.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" height=\"24\">" + text +
           "</svg>";
  }
  // Reached only when no table name equals the requested one. A known name always yields a
  // non-empty document, so an absent result means an unknown symbol and nothing else. Supporting
  // another symbol takes only a new table entry.
  return std::nullopt;
}

}  // namespace nv::symboldrawings
