// SPDX-License-Identifier: GPL-3.0-or-later
// The font and colour directives: syntax, styles, HTML, named colours and
// the host's colour lookup.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/directives/ColorDirective.h"
#include "MarkdownEngine/syntax/directives/FontDirective.h"
#include "Platform/graphics/NamedColors.h"

namespace nv {
using nv::platform::AttrKey;
using nv::platform::Color;
using nv::platform::Range;
using nv::platform::SystemColor;

namespace {

// The range spans the whole text, and the parameters come from the directive's own syntax(). Each
// test therefore parses against the same parameter list that style() and html() are written for.
DirectiveArguments arguments(const MarkdownDirective& directive, const QString& text) {
  return DirectiveArguments::parse(Range(0, text.size()), text, directive.syntax().parameters);
}

// The point size is the base for relative sizes: with 12, both "1.5em" and "150%" come out as 18.
// The theme is the default one, so FontStyle can compare against its disabledText.
DirectiveContext context(double pointSize) {
  QFont font;
  font.setPointSizeF(pointSize);
  return DirectiveContext(MarkdownEditorTheme::defaults(), font, false, "@");
}

std::optional<Color> foreground(const DirectiveStyle& style) {
  return style.attributes.get<Color>(AttrKey::foregroundColor);
}

// Tests whether each part is set, not its value, so a size equal to the base font's would still
// count as a change.
bool changesFont(const DirectiveStyle& style) {
  return style.font.size || style.font.traits || style.font.familyName || style.font.custom;
}

}  // namespace

TEST(BuiltInDirectives, Syntaxes) {
  const FontDirective font;
  EXPECT_EQ(font.id(), "font");
  const DirectiveSyntax fontSyntax = font.syntax();
  EXPECT_EQ(fontSyntax.name, "font");
  EXPECT_EQ(fontSyntax.form, DirectiveSyntax::Form::container);
  EXPECT_EQ(fontSyntax.marker, std::nullopt);
  EXPECT_TRUE(fontSyntax.parsesBody);
  // ASSERT stops the test here on a wrong count, since the indexing below would otherwise read
  // past the end of the vector.
  ASSERT_EQ(fontSyntax.parameters.size(), 3u);
  EXPECT_EQ(fontSyntax.parameters[0].label, "size");
  EXPECT_EQ(fontSyntax.parameters[0].kind, DirectiveParameter::Kind::length());
  EXPECT_EQ(fontSyntax.parameters[1].label, "family");
  EXPECT_EQ(fontSyntax.parameters[1].kind, DirectiveParameter::Kind::string());
  EXPECT_EQ(fontSyntax.parameters[2].label, "weight");
  EXPECT_EQ(fontSyntax.parameters[2].kind, DirectiveParameter::Kind::keyword({"regular", "bold"}));
  // With this default, a list without a weight still carries the keyword "regular". FontStyle
  // expects that keyword to leave the traits unset, not to request a trait.
  EXPECT_EQ(fontSyntax.parameters[2].defaultValue, DirectiveValue::keyword("regular"));
  // With nothing required, an empty argument list is valid, and the "" rows of FontStyle and
  // FontHtml rely on that.
  for (const DirectiveParameter& p : fontSyntax.parameters) EXPECT_FALSE(p.isRequired);

  const ColorDirective color;
  EXPECT_EQ(color.id(), "color");
  const DirectiveSyntax colorSyntax = color.syntax();
  EXPECT_EQ(colorSyntax.name, "color");
  EXPECT_EQ(colorSyntax.form, DirectiveSyntax::Form::container);
  EXPECT_TRUE(colorSyntax.parsesBody);
  ASSERT_EQ(colorSyntax.parameters.size(), 1u);
  EXPECT_EQ(colorSyntax.parameters[0].label, std::nullopt);
  // An empty keyword list accepts any word. A name such as "mauve" therefore passes parsing, and
  // it is left to style() to find no colour for it.
  EXPECT_EQ(colorSyntax.parameters[0].kind, DirectiveParameter::Kind::keyword({}));
  EXPECT_TRUE(colorSyntax.parameters[0].isRequired);
  EXPECT_EQ(colorSyntax.parameters[0].defaultValue, std::nullopt);
}

TEST(BuiltInDirectives, FontStyle) {
  const FontDirective font;
  using Size = DirectiveFontTransform::Size;
  struct Case {
    const char* arguments;
    std::optional<Size> size;
    bool bold;
    std::optional<QString> family;
  };
  // Relative sizes are resolved against the context's font before they reach the transform: 1.5 *
  // 12 and 150% of 12 both become absolute(18). A size without a unit is taken as absolute, like
  // one in pt.
  const Case cases[] = {
      {"size: 1.5em", Size::absolute(18), false, std::nullopt},
      {"size: 150%", Size::absolute(18), false, std::nullopt},
      {"size: 14", Size::absolute(14), false, std::nullopt},
      {"size: 9pt, weight: bold", Size::absolute(9), true, std::nullopt},
      {"family: \"Noto Serif\", weight: regular", std::nullopt, false, "Noto Serif"},
      {"", std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const DirectiveStyle style = font.style(arguments(font, c.arguments), context(12));
    EXPECT_TRUE(style.attributes.isEmpty());
    EXPECT_EQ(style.font.size, c.size);
    // Held as an optional so that the conditional below can give std::nullopt in its other branch.
    // "weight: regular" must leave the traits unset, which differs from an empty set of traits.
    const std::optional<DirectiveFontTransform::Traits> bold(DirectiveFontTransform::Trait::bold);
    EXPECT_EQ(style.font.traits, c.bold ? bold : std::nullopt);
    EXPECT_EQ(style.font.familyName, c.family);
    EXPECT_FALSE(style.font.custom);
  }

  // Any argument problem shows the body in the disabled colour, unstyled.
  for (const char* faulty : {"weight: heavy", "colour: red", "size: big", "12, size: 3"}) {
    // In "12, size: 3" the size alone would be fine, but 12 has no label and the font directive
    // has no positional parameter. One bad argument is enough to drop the whole font change.
    SCOPED_TRACE(faulty);
    const DirectiveArguments parsed = arguments(font, faulty);
    ASSERT_FALSE(parsed.isValid());
    const DirectiveStyle style = font.style(parsed, context(12));
    EXPECT_FALSE(changesFont(style));
    // Exactly one attribute is expected, so the foreground colour checked next is the only thing
    // added.
    EXPECT_EQ(style.attributes.size(), 1);
    EXPECT_EQ(foreground(style), MarkdownEditorTheme::defaults().disabledText);
  }
}

TEST(BuiltInDirectives, FontHtml) {
  const FontDirective font;
  struct Case {
    QString arguments;
    QString html;
  };
  // Unlike style(), html() gets no context, so em and % stay relative in the output, while pt and
  // plain numbers are both written as px. The properties come out as size, family, weight whatever
  // the argument order. Faulty arguments, or a regular weight alone, return the body without a
  // span.
  const Case cases[] = {
      {"size: 18, weight: bold", "<span style=\"font-size:18.0px;font-weight:bold\">B</span>"},
      {"size: 10.5pt", "<span style=\"font-size:10.5px\">B</span>"},
      {"size: 1.5em", "<span style=\"font-size:1.5em\">B</span>"},
      {"size: 120%", "<span style=\"font-size:120.0%\">B</span>"},
      {"weight: bold, family: Serif, size: 2",
       "<span style=\"font-size:2.0px;font-family:Serif;font-weight:bold\">B</span>"},
      {"weight: regular", "B"},
      {"weight: heavy", "B"},
      {"", "B"},
      // Values written into the attribute are escaped.
      {"family: \"a\"><img src=x onerror=alert(1)>&'\"",
       "<span style=\"font-family:a&quot;&gt;&lt;img src=x onerror=alert(1)&gt;&amp;'\">B</span>"},
  };
  for (const Case& c : cases) {
    // Compared as std::string, which gtest prints as readable text when a row fails.
    EXPECT_EQ(font.html(arguments(font, c.arguments), "B").toStdString(), c.html.toStdString())
        << c.arguments.toStdString();
  }
}

TEST(BuiltInDirectives, ColorStyleAndHtml) {
  const ColorDirective color;
  struct Case {
    const char* name;
    SystemColor expected;
  };
  // The mixed-case rows show that the standard names match regardless of case. "grey" shares the
  // colour of "gray", and a quoted name is read like a bare one.
  const Case cases[] = {
      {"red", SystemColor::systemRed},       {"orange", SystemColor::systemOrange},
      {"yellow", SystemColor::systemYellow}, {"green", SystemColor::systemGreen},
      {"mint", SystemColor::systemMint},     {"Teal", SystemColor::systemTeal},
      {"cyan", SystemColor::systemCyan},     {"BLUE", SystemColor::systemBlue},
      {"indigo", SystemColor::systemIndigo}, {"purple", SystemColor::systemPurple},
      {"pink", SystemColor::systemPink},     {"brown", SystemColor::systemBrown},
      {"gray", SystemColor::systemGray},     {"grey", SystemColor::systemGray},
      {"\"Grey\"", SystemColor::systemGray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DirectiveStyle style = color.style(arguments(color, c.name), context(12));
    EXPECT_FALSE(changesFont(style));
    EXPECT_EQ(style.attributes.size(), 1);
    EXPECT_EQ(foreground(style), Color::system(c.expected));
  }
  // The name is written as the user typed it, so "Teal" is neither lowercased nor turned into a
  // colour value.
  EXPECT_EQ(color.html(arguments(color, "Teal"), "B"), "<span style=\"color:Teal\">B</span>");
  EXPECT_EQ(color.html(arguments(color, "#ff0000"), "B"), "<span style=\"color:#ff0000\">B</span>");

  // Unknown names and missing arguments leave the text as it was.
  for (const char* none : {"mauve", "", "\"\"", "12pt"}) {
    // The first row and "12pt" parse as keywords that name no colour, while "" lacks the required
    // argument. Neither kind gets the disabled colour that the font directive uses for faulty
    // arguments.
    SCOPED_TRACE(none);
    const DirectiveStyle style = color.style(arguments(color, none), context(12));
    EXPECT_FALSE(changesFont(style));
    EXPECT_TRUE(style.attributes.isEmpty());
  }
  EXPECT_EQ(color.html(DirectiveArguments::empty(), "B"), "B");
  // Built by hand, because parsing against a keyword parameter would turn 3 into a keyword. A
  // positional value that is a plain number gives no span.
  EXPECT_EQ(color.html(DirectiveArguments({}, {DirectiveValue::number(3)}, {}), "B"), "B");

  // A value cannot close the attribute and add markup.
  EXPECT_EQ(color.html(arguments(color, "red\"><img src=x onerror=alert(1)>\""), "b"),
            "<span style=\"color:red&quot;&gt;&lt;img src=x onerror=alert(1)&gt;&quot;\">b</span>");
}

// The host's lookup is shared state outside the directive, so the test starts by checking that
// none is answering and ends by removing its own.
TEST(BuiltInDirectives, HostNamedColors) {
  const ColorDirective color;
  EXPECT_EQ(ColorDirective::namedColor("Brand"), std::nullopt);
  const Color brand = Color::srgb(0.2, 0.4, 0.6);
  // The lambda also answers "red", with black, so the check below can tell whether a standard name
  // wins over the host. It captures brand by value and so does not depend on the local variable.
  platform::namedcolors::install([brand](const QString& name) -> std::optional<Color> {
    if (name == "Brand") return brand;
    if (name == "red") return Color::black();
    return std::nullopt;
  });
  EXPECT_EQ(foreground(color.style(arguments(color, "Brand"), context(12))), brand);
  // Names go to the host exactly as written, after the standard names.
  EXPECT_TRUE(color.style(arguments(color, "brand"), context(12)).attributes.isEmpty());
  EXPECT_EQ(ColorDirective::namedColor("red"), Color::system(SystemColor::systemRed));
  EXPECT_EQ(color.html(arguments(color, "Brand"), "B"), "<span style=\"color:Brand\">B</span>");
  // An empty function removes the lookup, so later tests do not see "Brand". The checks above use
  // EXPECT, which carries on after a failure and still reaches this line.
  platform::namedcolors::install({});
  EXPECT_EQ(ColorDirective::namedColor("Brand"), std::nullopt);
}

}  // namespace nv
