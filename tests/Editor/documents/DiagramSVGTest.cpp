// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Editor/documents/DiagramPalette.h"
#include "Editor/documents/DiagramSVG.h"

namespace nv {
namespace {

// Checks the rewriting of the library's SVG text into plain SVG, and the colour tables that feed
// it. postProcessSVG takes the text, a table from variable name to colour and a font family, and
// returns the size and new text, or nothing if it cannot resolve the input. The table comes from
// diagramVariables for a given appearance, and its keys lack the `--dravo-` prefix used in the
// SVG. What the table lacks is left to the fallback written in the SVG itself, which is why the
// light table can be empty.
const QString kTail = QStringLiteral(" font-size=\"14\" font-family=\"F\"");

// Fixes the font family to "F" and drops the size, so a test can compare text alone; no value
// means the SVG was refused.
std::optional<QString> processed(const QString& svg, const QHash<QString, QString>& table = {}) {
  const auto result = postProcessSVG(svg, table, QStringLiteral("F"));
  if (!result) return std::nullopt;
  return result->svg;
}

TEST(DiagramSVG, SizesAndRootStyle) {
  const auto sized = postProcessSVG(QStringLiteral("<svg width=\"120.5\" height=\"40\"></svg>"), {}, "F");
  ASSERT_TRUE(sized.has_value());
  EXPECT_EQ(sized->size, QSizeF(120.5, 40));
  EXPECT_EQ(sized->svg, QStringLiteral("<svg width=\"120.5\" height=\"40\"") + kTail + QStringLiteral("></svg>"));
  // Refused are a percentage, a height of 1, infinity, a number that overflows, a missing height,
  // and root tags that never close.
  for (const char* bad : {R"(<svg width="100%" height="40">)", R"(<svg width="50" height="1">)",
                          R"(<svg width="50" height="inf">)", R"(<svg width="1e999" height="40">)",
                          R"(<svg width="50">)", R"(<svg width="50" height="40)", "<svg width=\"5\" height=\"5\""}) {
    EXPECT_FALSE(processed(QString::fromLatin1(bad))) << bad;
  }

  // The root's style is taken apart: `--_fill` becomes the table's #2a2a2a and not the #fff
  // fallback, the font shorthand yields 13.5, and `color` turns into an attribute. Both style
  // attributes then leave the root, while the one on the rect stays as it is.
  const QString styled = QStringLiteral(
      R"x(<svg width="10" height="10" style="--_fill: var(--dravo-surface, #fff); font: 600 13.5px sans; color: var(--_fill)" style="x"><rect style="fill: red" fill="var(--_fill)"/></svg>)x");
  EXPECT_EQ(
      processed(styled, {{QStringLiteral("surface"), QStringLiteral("#2a2a2a")}}),
      QStringLiteral(
          R"(<svg width="10" height="10" font-size="13.5" font-family="F" color="#2a2a2a"><rect style="fill: red" fill="#2a2a2a"/></svg>)"));
  // A font shorthand without a size falls back to 14, as a root without any style does.
  EXPECT_EQ(processed(QStringLiteral(R"(<svg width="10" height="10" style="font: bold sans"></svg>)")),
            QStringLiteral(R"(<svg width="10" height="10")") + kTail + QStringLiteral("></svg>"));
}

TEST(DiagramSVG, Variables) {
  const QString head = QStringLiteral(R"(<svg width="10" height="10">)");
  const auto body = [&](const QString& fill, const QHash<QString, QString>& table = {}) {
    const auto out = processed(head + QStringLiteral("<rect fill=\"") + fill + QStringLiteral("\"/></svg>"), table);
    // Cuts off the root tag, whose added font attributes would otherwise repeat in each
    // expectation. The word "nothing" marks a refused SVG.
    return out ? out->mid(out->indexOf(u'>') + 1) : QStringLiteral("nothing");
  };
  const QHash<QString, QString> dark = diagramVariables(DiagramAppearance::dark());
  EXPECT_EQ(body(QStringLiteral("var(--dravo-bg, #fff)"), dark), QStringLiteral("<rect fill=\"#1e1e1e\"/></svg>"));
  // The dark table has no `critical`, so the fallback is used: its own commas and parentheses
  // survive, and the spaces around it go.
  EXPECT_EQ(body(QStringLiteral("var(--dravo-critical ,  rgb(1, 2, 3) )"), dark),
            QStringLiteral("<rect fill=\"rgb(1, 2, 3)\"/></svg>"));
  // An unknown `--_` name turns into currentColor, whereas an unknown `--dravo-` name without a
  // fallback refuses the whole SVG.
  EXPECT_EQ(body(QStringLiteral("var(--_missing)")), QStringLiteral("<rect fill=\"currentColor\"/></svg>"));
  EXPECT_EQ(body(QStringLiteral("var(--dravo-bg)")), QStringLiteral("nothing")) << "no fallback";
  // A variable inside a fallback is not followed, even though the inner one has a plain colour to
  // offer. A root variable defined through another one is refused in the same way.
  EXPECT_EQ(body(QStringLiteral("var(--dravo-x, var(--dravo-y, red))")), QStringLiteral("nothing"));
  EXPECT_FALSE(processed(QStringLiteral(
      R"x(<svg width="10" height="10" style="--_a: red; --_b: var(--_a)"><rect fill="var(--_b)"/></svg>)x")));
}

TEST(DiagramSVG, BoldAndLines) {
  const QString head = QStringLiteral(R"(<svg width="10" height="10" font-weight="bold">)");
  // Each tspan that starts with x and y becomes a text element of its own with the parent's
  // attributes. The italic tspan inside the first line must not end that line early, and a tspan
  // with y before x is left whole.
  const auto out = processed(
      head +
      QStringLiteral(
          R"(<text font-weight="bold" style="font-weight: bold" x="1"><tspan x="5" y="6">one <tspan font-style="italic">b</tspan></tspan><tspan x="5" y="20">two</tspan></text><text><tspan y="1" x="2">kept</tspan></text></svg>)"));
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->startsWith(QStringLiteral(R"(<svg width="10" height="10" font-weight="bold")")))
      << "the root is not searched";
  EXPECT_TRUE(out->endsWith(QStringLiteral(
      R"(><text font-weight="700" style="font-weight:700" x="1" x="5" y="6">one <tspan font-style="italic">b</tspan></text><text font-weight="700" style="font-weight:700" x="1" x="5" y="20">two</text><text><tspan y="1" x="2">kept</tspan></text></svg>)")))
      << out->toStdString();
}

TEST(DiagramPalette, Tables) {
  EXPECT_TRUE(diagramVariables(DiagramAppearance::light()).isEmpty());
  const auto dark = diagramVariables(DiagramAppearance::dark());
  EXPECT_EQ(dark.size(), 8);
  EXPECT_FALSE(dark.contains(QStringLiteral("critical")));

  DiagramPalette palette{false, "#fff", "#111", "#666", "#eee", "#ccc", "#999", "#f5f5f5", "#7c9cff"};
  const auto withHash = diagramVariables(DiagramAppearance::palette(palette));
  // Nine fixed entries and eight series colours. The series need an accent that can be parsed, so
  // the bad accents below leave just the nine.
  EXPECT_EQ(withHash.size(), 17);
  EXPECT_EQ(withHash.value(QStringLiteral("critical")), QStringLiteral("#7c9cff"));
  EXPECT_EQ(withHash.value(QStringLiteral("surface-alt")), QStringLiteral("#f5f5f5"));
  // #7c9cff: hue 0.626, saturation 0.514, brightness 1, so B 0.72 for light.
  EXPECT_EQ(withHash.value(QStringLiteral("series-1")), QStringLiteral("#5970b8"));
  palette.accent = QStringLiteral("7c9cff");
  const auto withoutHash = diagramVariables(DiagramAppearance::palette(palette));
  for (int i = 1; i <= 8; ++i) {
    const QString key = QStringLiteral("series-%1").arg(i);
    EXPECT_EQ(withoutHash.value(key), withHash.value(key));
  }
  // Only six hex digits count, with or without the hash. "0x1234" has six characters, so checking
  // the length alone would let it through.
  for (const char* other : {"#abc", "#7c9cffaa", "rgb(1,2,3)", "0x1234", "#7c9cfg"}) {
    palette.accent = QString::fromLatin1(other);
    EXPECT_EQ(diagramVariables(DiagramAppearance::palette(palette)).size(), 9) << other;
  }
  palette.accent = QStringLiteral("#808080");  // grey: hue 0, saturation raised to 0.35
  // Brightness stays at 128/255, about 0.50, because it is already below the 0.72 that limited the
  // brighter accent. The other channels are 128 × 0.65, about 83, which is 0x53.
  EXPECT_EQ(diagramVariables(DiagramAppearance::palette(palette)).value(QStringLiteral("series-1")),
            QStringLiteral("#805353"));
  palette.isDark = true;
  // The same grey has brightness 0.50 in the light table, so on dark it must have been raised.
  const QColor darker(diagramVariables(DiagramAppearance::palette(palette)).value(QStringLiteral("series-1")));
  EXPECT_GT(darker.valueF(), 0.64);
  // The two palettes differ in isDark alone. Equality and hash both have to see it, or a light and
  // a dark drawing could be taken for each other.
  DiagramPalette light = palette;
  light.isDark = false;
  EXPECT_NE(DiagramAppearance::palette(palette), DiagramAppearance::palette(light));
  EXPECT_NE(qHash(DiagramAppearance::palette(palette)), qHash(DiagramAppearance::palette(light)));
}

}  // namespace
}  // namespace nv
