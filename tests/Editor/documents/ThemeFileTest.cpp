// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "Editor/documents/ThemeFile.h"

namespace nv {
using platform::Color;
using platform::SystemColor;
using ParseError = ThemeFile::ParseError;

namespace {

// Turns channels from 0 to 255 into the range 0 to 1. The divisor must be a floating-point number:
// with integer division, every channel below 255 would become 0.
Color rgb(int red, int green, int blue, int alpha = 255) {
  return Color::srgb(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

// A theme file with the name "T" and `members` after it.
QByteArray named(const char* members) { return QByteArray(R"({"name": "T", )") + members + "}"; }

}  // namespace

// Feeds whole files to the parser. Each row expects either one exact message or a theme that its
// check function inspects, so the table also fixes which of several problems is reported first.
TEST(ThemeFile, ReadsEachTextToItsThemeOrItsOneExactError) {
  using Check = std::function<void(const ThemeFile&)>;
  struct Case {
    const char* what;
    QByteArray json;
    QString error;  // the message, or empty when the file reads
    // Left out in rows that expect an error.
    Check check = {};
  };
  // Some rows need care with quoting. The "rgb()" row uses the delimiter j because its text
  // contains a parenthesis followed by a quote, which would end a plain raw string early. For
  // references, the message names the last key that was followed: editor.text to a.x to a.y and
  // back to a.x reports “a.y” with $a.x. A bad colour at the end of a chain names the key first
  // read instead. Empty path parts are skipped, so "$.p..ink." means p.ink.
  const Case cases[] = {
      // JSON and the name.
      {"array", R"([{"name": "T"}])", "The file isn’t a JSON object."},
      {"bare string", R"("T")", "The file isn’t a JSON object."},
      {"not JSON", "{name: T}", "The file isn’t a JSON object."},
      {"empty bytes", "", "The file isn’t a JSON object."},
      {"trailing garbage", R"({"name": "T"} x)", "The file isn’t a JSON object."},
      {"no name", R"({"appearance": "dark"})", "The theme has no “name”."},
      {"numeric name", R"({"name": 3})", "The theme has no “name”."},
      {"name of spaces, tabs and a no-break space", "{\"name\": \" \\t\\u00a0 \"}", "The theme has no “name”."},
      {"name keeps its spaces",
       R"({"name": "  Paper \t"})",
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.name, "  Paper \t"); }},
      {"name with a line break is a name",
       R"({"name": "\n"})",
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.name, "\n"); }},
      {"name is never a reference",
       R"({"name": "$editor.text", "editor": {"text": "#000"}})",
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.name, "$editor.text"); }},
      {"only a name",
       R"({"name": "T"})",
       {},
       [](const ThemeFile& t) {
         // Comparing with default-made values covers every colour at once, including ones added
         // later.
         EXPECT_EQ(t.colors, ThemeFile::Colors());
         EXPECT_EQ(t.chrome, ThemeFile::Chrome());
         // One joined test is enough, as it fails when any of these optionals holds a value.
         EXPECT_FALSE(t.appearance || t.headingFont || t.syntaxTheme || t.textFont || t.codeFont);
         // Bold is the default. In this table only "regular", in any letter case or through a
         // reference, turns it off; "light", "300" and "regular " with a space leave it on.
         EXPECT_TRUE(t.headingIsBold);
       }},

      // Appearance.
      {"Dark",
       named(R"("appearance": "Dark")"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.appearance, ThemeFile::Appearance::dark); }},
      {"LIGHT",
       named(R"("appearance": "LIGHT")"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.appearance, ThemeFile::Appearance::light); }},
      {"sepia", named(R"("appearance": "sepia")"), "“appearance” must be “light” or “dark”, not “sepia”."},
      {"leading space", named(R"("appearance": " dark")"), "“appearance” must be “light” or “dark”, not “ dark”."},
      {"reference is not followed", named(R"("appearance": "$x", "x": "dark")"),
       "“appearance” must be “light” or “dark”, not “$x”."},
      {"numeric appearance", named(R"("appearance": 1)"), {}, [](const ThemeFile& t) { EXPECT_FALSE(t.appearance); }},

      // Key paths go through nested objects only.
      {"dotted top-level member",
       named(R"("editor.background": "#fff")"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.colors.background); }},
      {"nested member",
       named(R"("editor": {"background": "#fff", "muted text": "#000"})"),
       {},
       [](const ThemeFile& t) {
         // The short form doubles each digit, so "#fff" is ffffff. The dotted key in the row
         // before is not found, since a path goes into an object at each dot.
         EXPECT_EQ(t.colors.background, rgb(255, 255, 255));
         // The space belongs to the key's name; only dots separate path parts.
         EXPECT_EQ(t.colors.mutedText, rgb(0, 0, 0));
       }},

      // Colour notation at a colour key.
      {"#abc",
       named(R"("editor": {"text": "#abc"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.text, rgb(0xaa, 0xbb, 0xcc)); }},
      {"#AABBCC80",
       named(R"("editor": {"text": "#AABBCC80"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.text, rgb(0xaa, 0xbb, 0xcc, 0x80)); }},
      {"spaces around",
       named(R"("editor": {"text": " #fff\t"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.text, rgb(255, 255, 255)); }},
      {"#abcd", named(R"("editor": {"text": "#abcd"})"), "“editor.text” isn’t a color: #abcd"},
      {"#ab", named(R"("editor": {"text": "#ab"})"), "“editor.text” isn’t a color: #ab"},
      {"red", named(R"("editor": {"text": "red"})"), "“editor.text” isn’t a color: red"},
      {"rgb()", named(R"j("editor": {"text": "rgb(1,2,3)"})j"), "“editor.text” isn’t a color: rgb(1,2,3)"},
      {"empty colour", named(R"("editor": {"text": ""})"), "“editor.text” isn’t a color: "},
      {"untrimmed in the message", named(R"("window": {"line": " #ggg "})"), "“window.line” isn’t a color:  #ggg "},
      {"numeric colour",
       named(R"("editor": {"text": 12})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.colors.text); }},
      {"system:SecondaryLabel",
       named(R"("editor": {"text": "system:SecondaryLabel"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.text, Color::system(SystemColor::secondaryLabelColor)); }},
      {"System:red", named(R"("editor": {"text": "System:red"})"), "“editor.text” isn’t a color: System:red"},
      {"system:grey", named(R"("editor": {"text": "system:grey"})"), "“editor.text” isn’t a color: system:grey"},

      // References.
      {"$editor.text",
       named(R"("editor": {"text": "#123456", "link": "$editor.text"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.link, rgb(0x12, 0x34, 0x56)); }},
      {"$nowhere", named(R"("editor": {"link": "$nowhere"})"),
       "“editor.link” refers to nothing, or to itself: $nowhere"},
      {"self", named(R"("editor": {"link": "$editor.link"})"),
       "“editor.link” refers to nothing, or to itself: $editor.link"},
      {"loop of two names the key reached second",
       named(R"("editor": {"link": "$editor.highlight", "highlight": "$editor.link"})"),
       "“editor.highlight” refers to nothing, or to itself: $editor.link"},
      {"loop reached from a third key", named(R"("editor": {"text": "$a.x"}, "a": {"x": "$a.y", "y": "$a.x"})"),
       "“a.y” refers to nothing, or to itself: $a.x"},
      {"object", named(R"("editor": {"link": "$editor"})"), "“editor.link” refers to nothing, or to itself: $editor"},
      {"number", named(R"("editor": {"link": "$n"}, "n": 3)"), "“editor.link” refers to nothing, or to itself: $n"},
      {"dead end names the last referring key", named(R"("editor": {"link": "$p.a"}, "p": {"a": "$p.b"})"),
       "“p.a” refers to nothing, or to itself: $p.b"},
      {"chain through a private object, with stray dots",
       named(R"("p": {"ink": "$p.base", "base": "#010203"}, "editor": {"code": {"background": "$.p..ink."}})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.colors.codeBackground, rgb(1, 2, 3)); }},
      {"bad colour behind a reference names the key read", named(R"("p": {"x": " nope"}, "editor": {"text": "$p.x"})"),
       "“editor.text” isn’t a color:  nope"},

      // Heading weight.
      {"Regular",
       named(R"("fonts": {"heading weight": "Regular"})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.headingIsBold); }},
      {"regular by reference",
       named(R"("w": "regular", "fonts": {"heading weight": "$w"})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.headingIsBold); }},
      {"bold",
       named(R"("fonts": {"heading weight": "bold"})"),
       {},
       [](const ThemeFile& t) { EXPECT_TRUE(t.headingIsBold); }},
      {"light",
       named(R"("fonts": {"heading weight": "light"})"),
       {},
       [](const ThemeFile& t) { EXPECT_TRUE(t.headingIsBold); }},
      {"300",
       named(R"("fonts": {"heading weight": "300"})"),
       {},
       [](const ThemeFile& t) { EXPECT_TRUE(t.headingIsBold); }},
      {"regular with a space",
       named(R"("fonts": {"heading weight": "regular "})"),
       {},
       [](const ThemeFile& t) { EXPECT_TRUE(t.headingIsBold); }},
      {"empty weight",
       named(R"("fonts": {"heading weight": ""})"),
       {},
       [](const ThemeFile& t) { EXPECT_TRUE(t.headingIsBold); }},

      // Window radius.
      {"radius 8",
       named(R"("window": {"radius": 8})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.chrome.radius, 8.0); }},
      {"radius 6.5",
       named(R"("window": {"radius": 6.5})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.chrome.radius, 6.5); }},
      {"radius as text",
       named(R"("window": {"radius": "8"})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.chrome.radius); }},
      {"radius as reference",
       named(R"("r": 8, "window": {"radius": "$r"})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.chrome.radius); }},

      // Reading order: the first problem is the one reported.
      {"appearance before colour", named(R"("appearance": "sepia", "editor": {"text": "red"})"),
       "“appearance” must be “light” or “dark”, not “sepia”."},
      {"editor colour before window colour", named(R"("window": {"background": "bad"}, "editor": {"text": "red"})"),
       "“editor.text” isn’t a color: red"},
      {"editor colours in their order", named(R"("editor": {"strikethrough": "x", "muted text": "y"})"),
       "“editor.muted text” isn’t a color: y"},
      {"callouts after the code background",
       named(R"("editor": {"callouts": {"note": "x"}, "code": {"background": "y"}})"),
       "“editor.code.background” isn’t a color: y"},
      {"window colours in their order", named(R"("window": {"field": "x", "line": "y"})"),
       "“window.line” isn’t a color: y"},

      // Callouts.
      {"the five kinds only",
       named(
           R"("editor": {"callouts": {"note": "#111", "Note": "bad", "tip": "#222", "hint": "bad", "caution": "#333"}})"),
       {},
       [](const ThemeFile& t) {
         // "Note" and "hint" hold text that is no colour, yet the file reads. Keys outside the
         // five kinds are therefore not looked at, and the letter case of a kind matters.
         const QMap<QString, Color> expected{
             {"note", rgb(0x11, 0x11, 0x11)}, {"tip", rgb(0x22, 0x22, 0x22)}, {"caution", rgb(0x33, 0x33, 0x33)}};
         // Comparing the whole map also shows that no extra entry was stored.
         EXPECT_EQ(t.colors.callouts, expected);
       }},
      {"a bad callout names its key", named(R"("editor": {"callouts": {"warning": "amber"}})"),
       "“editor.callouts.warning” isn’t a color: amber"},

      // Texts.
      {"fonts and code theme",
       named(
           R"("fonts": {"text": "", "code": " ", "heading": "Serif"}, "editor": {"code": {"syntax theme": "github"}})"),
       {},
       [](const ThemeFile& t) {
         // An empty text counts as no font at all.
         EXPECT_FALSE(t.textFont);
         // A single space is not empty and is kept, because text values are not trimmed as colours
         // are.
         EXPECT_EQ(t.codeFont, " ");
         EXPECT_EQ(t.headingFont, "Serif");
         EXPECT_EQ(t.syntaxTheme, "github");
       }},
      {"empty code theme and an object at a font key",
       named(R"("fonts": {"text": {"family": "x"}}, "editor": {"code": {"syntax theme": ""}})"),
       {},
       [](const ThemeFile& t) { EXPECT_FALSE(t.syntaxTheme || t.textFont); }},
      {"a text key follows references",
       named(R"("f": "Mono", "fonts": {"code": "$f"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.codeFont, "Mono"); }},
      {"a text key fails on a dead reference", named(R"("fonts": {"code": "$f"})"),
       "“fonts.code” refers to nothing, or to itself: $f"},
      {"window hairline from window.line",
       named(R"("window": {"line": "#000", "hairline": "bad"})"),
       {},
       [](const ThemeFile& t) { EXPECT_EQ(t.chrome.hairline, rgb(0, 0, 0)); }},
  };
  for (const Case& c : cases) {
    // Names the row in every failure, including those raised inside its check function.
    SCOPED_TRACE(c.what);
    const auto result = ThemeFile::parse(c.json);
    // An empty message marks a row that must read; no row expects an error with an empty text.
    if (!c.error.isEmpty()) {
      // Fatal, since there is no error to read from a theme that parsed. It ends the whole test,
      // so later rows do not run.
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().errorDescription(), c.error);
      // Skips the part below, which needs a parsed value.
      continue;
    }
    // The text after << is evaluated only when the assertion fails, so error() is not called on a
    // good result.
    ASSERT_TRUE(result.ok()) << qPrintable(result.error().errorDescription());
    // Calling an empty std::function throws, hence the test before the call.
    if (c.check) c.check(result.value());
  }
}

TEST(ThemeFile, ErrorsCarryTheirCaseAndTexts) {
  // The error carries the key that was read, editor.link, with the text found behind the
  // reference, its leading space included.
  EXPECT_EQ(ThemeFile::parse(named(R"("editor": {"link": "$p"}, "p": " x")")).error(),
            ParseError::badColor("editor.link", " x"));
  // The reference is kept with its dollar sign, as written in the file.
  EXPECT_EQ(ThemeFile::parse(named(R"("editor": {"link": "$p"})")).error(),
            ParseError::badReference("editor.link", "$p"));
  // Letter case is ignored when matching, but the error keeps the word as the file has it.
  EXPECT_EQ(ThemeFile::parse(named(R"("appearance": "Sepia")")).error(), ParseError::badAppearance("Sepia"));
  // Valid JSON, but an array; anything other than an object at the top gives the same error as
  // broken JSON.
  EXPECT_EQ(ThemeFile::parse("[]").error(), ParseError::notJSON());
  // An empty object gets past the JSON check and fails at the next one, the name.
  EXPECT_EQ(ThemeFile::parse("{}").error(), ParseError::missingName());
  // The texts are the same on both sides, so only the case can tell them apart.
  EXPECT_NE(ParseError::badColor("a", "x"), ParseError::badReference("a", "x"));
  // The case and the value are the same, so the key must take part in the comparison.
  EXPECT_NE(ParseError::badColor("a", "x"), ParseError::badColor("b", "x"));
  // The sepia message ends in the right double quotation mark and a full stop.
  EXPECT_TRUE(ParseError::badAppearance("sepia").errorDescription().endsWith(u"sepia\u201D."));
  // Placeholders in the inserted texts stay as written.
  EXPECT_EQ(ParseError::badColor("a", "%1 %2").errorDescription(), "“a” isn’t a color: %1 %2");
}

// Tests the notation without a file around it; a text that is no colour gives an empty optional
// and no error.
TEST(ThemeFile, ColorNotation) {
  struct Case {
    // Decoded as UTF-8 in the loop, because the no-break space in one row takes two bytes.
    const char* text;
    std::optional<Color> color;
  };
  // Spaces, tabs and no-break spaces around the text are dropped, but a line break is not. "#F0a"
  // doubles to ff, 00, aa, and the last pair of eight digits is the alpha. "#+ff" and "#0xabcd"
  // have three and six characters after the sign, so their length passes and each character must
  // be checked as a hex digit; a lenient number parser could accept the plus or the 0x. The name
  // after "system:" ignores letter case but allows no space before it.
  const Case cases[] = {
      {"#000", rgb(0, 0, 0)},
      {"#F0a", rgb(0xff, 0x00, 0xaa)},
      {"#12345678", rgb(0x12, 0x34, 0x56, 0x78)},
      {"\u00a0\t#fff ", rgb(255, 255, 255)},
      {"#fff\n", std::nullopt},
      {"#+ff", std::nullopt},
      {"#0xabcd", std::nullopt},
      {"# ffffff", std::nullopt},
      {"#fffffff", std::nullopt},
      {"fff", std::nullopt},
      {"system:label", Color::system(SystemColor::labelColor)},
      {"system:ACCENT", Color::system(SystemColor::controlAccentColor)},
      {" system:teal\t", Color::system(SystemColor::systemTeal)},
      {"system:", std::nullopt},
      {"system: red", std::nullopt},
      {"system:labelColor", std::nullopt},
  };
  // Both sides are optionals, so two empty ones are equal and one comparison serves the valid and
  // the refused rows.
  for (const Case& c : cases) EXPECT_EQ(ThemeFile::color(QString::fromUtf8(c.text)), c.color) << c.text;

  // Every name of the table, each to its own system colour.
  const std::pair<const char*, SystemColor> names[] = {
      {"label", SystemColor::labelColor},
      {"secondarylabel", SystemColor::secondaryLabelColor},
      {"tertiarylabel", SystemColor::tertiaryLabelColor},
      {"quaternarylabel", SystemColor::quaternaryLabelColor},
      {"link", SystemColor::linkColor},
      {"textbackground", SystemColor::textBackgroundColor},
      {"windowbackground", SystemColor::windowBackgroundColor},
      {"accent", SystemColor::controlAccentColor},
      {"gray", SystemColor::systemGray},
      {"yellow", SystemColor::systemYellow},
      {"orange", SystemColor::systemOrange},
      {"red", SystemColor::systemRed},
      {"green", SystemColor::systemGreen},
      {"blue", SystemColor::systemBlue},
      {"purple", SystemColor::systemPurple},
      {"pink", SystemColor::systemPink},
      {"teal", SystemColor::systemTeal},
  };
  // The prefix is added here, so the table holds only the bare names in lower case.
  for (const auto& [name, system] : names) {
    EXPECT_EQ(ThemeFile::color(QStringLiteral("system:") + QString::fromLatin1(name)), Color::system(system)) << name;
  }
  // Names that look likely but are not accepted. "text" is close to "textbackground", which is, so
  // a match on the beginning of a name would be caught.
  for (const char* missing : {"indigo", "brown", "text", "separator"}) {
    EXPECT_FALSE(ThemeFile::color(QStringLiteral("system:") + QString::fromLatin1(missing))) << missing;
  }
}

TEST(ThemeFile, AppearanceRawValuesAreExact) {
  EXPECT_EQ(ThemeFile::rawValue(ThemeFile::Appearance::light), "light");
  EXPECT_EQ(ThemeFile::rawValue(ThemeFile::Appearance::dark), "dark");
  // This conversion takes the exact word only. A theme file may say "Dark", so parsing has to deal
  // with letter case itself.
  EXPECT_EQ(ThemeFile::appearanceFromRawValue(u"dark"), ThemeFile::Appearance::dark);
  EXPECT_FALSE(ThemeFile::appearanceFromRawValue(u"Dark"));
  // The hash equals that of the raw text under the same seed, not that of the enum's number.
  EXPECT_EQ(qHash(ThemeFile::Appearance::dark, 7), qHash(QStringLiteral("dark"), 7));
}

// Guards both depth and speed. Following the chain by recursion could exhaust the stack, and
// looking for loops by searching a list of visited keys would take about five billion comparisons
// for 100000 links.
TEST(ThemeFile, ALongReferenceChainResolvesWithoutRecursion) {
  // 100000 links, each the next key of one object, ending in a colour.
  QByteArray json = R"({"name": "T", "editor": {"text": "$c.k0"}, "c": {)";
  const int links = 100000;
  // Writes k0 to k99999, each referring to the next number, so the last one points to k100000.
  // Each entry ends in a comma, which is valid only because one more entry follows the loop.
  for (int i = 0; i < links; ++i)
    json += "\"k" + QByteArray::number(i) + "\": \"$c.k" + QByteArray::number(i + 1) + "\",";
  // The key that ends the chain with a real colour. The two braces close the object "c" and the
  // file.
  json += "\"k" + QByteArray::number(links) + "\": \"#0a0b0c\"}}";
  const auto result = ThemeFile::parse(json);
  ASSERT_TRUE(result.ok());
  // The digits 0a, 0b and 0c are 10, 11 and 12, so the value at the far end has arrived at the
  // first key.
  EXPECT_EQ(result.value().colors.text, rgb(10, 11, 12));
}

}  // namespace nv
