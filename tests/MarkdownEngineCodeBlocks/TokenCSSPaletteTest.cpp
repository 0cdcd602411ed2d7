// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "MarkdownEngineCodeBlocks/TokenCSSPalette.h"
#include "Platform/graphics/Color.h"
#include "Platform/script/Resources.h"
#include "Platform/text/ParagraphStyle.h"

namespace nv {
using nv::platform::AttributeDict;
using nv::platform::AttrKey;
using nv::platform::Color;

namespace {

// Style sheets written into a folder of their own.
class StyleSheets {
 public:
  QString folder() const { return root_.path(); }

  // ASSERT_TRUE returns from this function when the file cannot be opened. That is why it returns
  // void, and why load() still goes on to call make() after such a failure.
  void write(const QString& theme, const QByteArray& bytes) {
    QFile file(QDir(root_.path()).filePath(theme + ".css"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk at the latest when `file` is destroyed and closes itself, which is
    // before load() reads the sheet back.
    file.write(bytes);
  }

  // Each call writes to the same theme.css. Opening with WriteOnly truncates the file, so a second
  // load() on one object sees nothing of the sheet before it.
  std::optional<TokenCSSPalette> load(const QByteArray& sheet) {
    write("theme", sheet);
    return TokenCSSPalette::make("theme", folder());
  }

 private:
  // The folder is deleted with this object. palette() returns after its StyleSheets is gone, so a
  // palette has to hold what it needs once make() has returned.
  QTemporaryDir root_;
};

// The palette of `sheet` after ".hljs { color: #010203 }"; the test fails
// when it does not load.
TokenCSSPalette palette(const QByteArray& sheet) {
  StyleSheets sheets;
  // The base rule goes first so that a rule of equal weight in `sheet` comes later and can
  // override it. A sheet with no `color` for the class "hljs" would not load at all.
  std::optional<TokenCSSPalette> loaded = sheets.load(".hljs { color: #010203 }\n" + sheet);
  EXPECT_TRUE(loaded.has_value()) << sheet.constData();
  // EXPECT is used above because ASSERT cannot return from a function that yields a value. After a
  // failure the caller gets the bare base palette, so its own checks can still run.
  return loaded ? std::move(*loaded) : *sheets.load(".hljs { color: #010203 }");
}

// The attribute must be present, since the optional is dereferenced unchecked. The tests rely on
// even an empty scope list yielding a colour.
Color foreground(const AttributeDict& attributes) { return *attributes.get<Color>(AttrKey::foregroundColor); }
QFont font(const AttributeDict& attributes) { return *attributes.get<QFont>(AttrKey::font); }

// Equals #010203 from the base rule in palette(). A token with this colour got none from the sheet
// under test.
const Color rootColor = Color::srgb(1 / 255.0, 2 / 255.0, 3 / 255.0);

}  // namespace

TEST(TokenCSSPalette, BaseRuleAloneColoursEveryToken) {
  TokenCSSPalette only = palette("");
  // No scopes, one scope and nested scopes: with no rule naming them, the three lists must all end
  // at the root attributes.
  for (const QStringList& scopes : {QStringList{}, QStringList{"keyword"}, QStringList{"string", "subst"}}) {
    const AttributeDict attributes = only.attributes(scopes);
    EXPECT_EQ(foreground(attributes), rootColor);
    EXPECT_EQ(font(attributes), only.font());
    // An optional compared with a plain value is unequal when empty, so this also proves that the
    // attribute is present.
    EXPECT_EQ(attributes.get<platform::ParagraphStyle>(AttrKey::paragraphStyle), platform::ParagraphStyle());
    EXPECT_FALSE(attributes.contains(AttrKey::backgroundColor));
  }
  EXPECT_EQ(only.font().pointSizeF(), 14);
  EXPECT_FALSE(only.font().bold());
  EXPECT_FALSE(only.font().italic());
  // The same scope list is answered from what was worked out before.
  EXPECT_TRUE(only.attributes({"keyword"}).sharesStorageWith(only.attributes({"keyword"})));
}

TEST(TokenCSSPalette, OnlyRulesOfClassSelectorsAreKept) {
  TokenCSSPalette sheet = palette(R"css(
/* .hljs-comment { color: red } */
.hljs-keyword, pre, .hljs-title.class_ { color: #00f }
pre code.hljs { display: block }
#main, .a > .b, .a:hover, [data-x], .a ~ .b, *, .hljs-meta .hljs-string { color: #0f0; }
.hljs-empty { color: ; nothing }
@media (prefers-color-scheme: dark) { .hljs-built_in { color: #f00 } }
.hljs-literal { COLOR : #ff0 ; color : #0ff }
)css");
  // Each rule becomes a chain from outermost to innermost element, with one set of class names per
  // element. ".hljs-title.class_" is one set of two, ".hljs-meta .hljs-string" two sets of one.
  std::vector<std::vector<QSet<QString>>> chains;
  for (const TokenCSSPalette::Rule& rule : sheet.rules()) chains.push_back(rule.chain);
  // Rules are sorted by their number of classes, and equal counts keep the order of the sheet. A
  // comma list is split first, so `pre` is dropped while its neighbours stay. The rule inside
  // @media is kept like any other, and .hljs-empty vanishes because it has no usable declaration.
  const std::vector<std::vector<QSet<QString>>> expected = {
      {{"hljs"}},         {{"hljs-keyword"}},         {{"hljs-built_in"}},
      {{"hljs-literal"}}, {{"hljs-title", "class_"}}, {{"hljs-meta"}, {"hljs-string"}},
  };
  EXPECT_EQ(chains, expected);
  // The names are lower-cased, and the later declaration of one wins.
  EXPECT_EQ(sheet.rules()[3].properties, (QHash<QString, QString>{{"color", "#0ff"}}));
  // The rule for this class stands inside a CSS comment and so must not be seen.
  EXPECT_EQ(foreground(sheet.attributes({"comment"})), rootColor);
}

TEST(TokenCSSPalette, MoreClassesWinThenTheLaterRule) {
  TokenCSSPalette sheet = palette(R"css(
.hljs .hljs-keyword { color: #111111 }
.hljs-keyword { color: #222222; background-color: #333333 }
.hljs-string { color: #444444 }
.hljs-string { color: #555555 }
)css");
  // The rule with two classes beats the later one with a single class. It matches although the
  // scope list names just "keyword", because the class "hljs" counts as an ancestor.
  EXPECT_EQ(foreground(sheet.attributes({"keyword"})), *Color::fromHex(u"#111111"));
  // The contest is held per property: the weaker rule still supplies the background that the
  // stronger one leaves unset.
  EXPECT_EQ(sheet.attributes({"keyword"}).get<Color>(AttrKey::backgroundColor), Color::fromHex(u"#333333"));
  EXPECT_EQ(foreground(sheet.attributes({"string"})), *Color::fromHex(u"#555555"));
}

TEST(TokenCSSPalette, InnerScopesWinAndInheritWhatTheyLeaveUnset) {
  TokenCSSPalette sheet = palette(R"css(
.hljs-string { color: #aa0000; background-color: #00aa00; font-style: italic; font-weight: bold }
.hljs-keyword { color: #0000aa; font-weight: normal }
.hljs-string .hljs-subst .hljs-keyword { color: #123456 }
.hljs-subst .hljs-string .hljs-keyword { color: #654321 }
.language-xml { color: #0a0b0c }
.hljs-title.class_.inherited__ { color: #0d0e0f }
.hljs-title.function_ { color: #ffffff }
)css");
  // Scope lists run from the outermost scope to the innermost, so this is a keyword inside a
  // string. The two longer chains do not match, as there is no "subst" around it.
  const AttributeDict keywordInString = sheet.attributes({"string", "keyword"});
  EXPECT_EQ(foreground(keywordInString), *Color::fromHex(u"#0000aa"));
  EXPECT_EQ(keywordInString.get<Color>(AttrKey::backgroundColor), Color::fromHex(u"#00aa00"));
  EXPECT_TRUE(font(keywordInString).italic());
  EXPECT_FALSE(font(keywordInString).bold()) << "normal under a bold ancestor clears bold";
  // The string alone is bold, so the weight was cleared by the keyword rule above.
  EXPECT_TRUE(font(sheet.attributes({"string"})).bold());

  // Ancestors are found outward, nearest first, in the selector's order.
  EXPECT_EQ(foreground(sheet.attributes({"string", "params", "subst", "keyword"})), *Color::fromHex(u"#123456"));
  // With the two outer scopes swapped, the other rule matches. Both have three classes, so a match
  // that ignored order would give the later rule's colour in both cases.
  EXPECT_EQ(foreground(sheet.attributes({"subst", "string", "keyword"})), *Color::fromHex(u"#654321"));

  // A scope "language:xml" is looked up as the class "language-xml", without the "hljs-" prefix.
  EXPECT_EQ(foreground(sheet.attributes({"language:xml"})), *Color::fromHex(u"#0a0b0c"));
  // The first part of a dotted scope gets the "hljs-" prefix and later parts get trailing
  // underscores, one more for each step: hljs-title, class_, inherited__.
  EXPECT_EQ(foreground(sheet.attributes({"title.class.inherited"})), *Color::fromHex(u"#0d0e0f"));
  // Neither title rule fits: one also asks for inherited__, the other for function_.
  EXPECT_EQ(foreground(sheet.attributes({"title.class"})), rootColor);
}

TEST(TokenCSSPalette, ColourValues) {
  struct Case {
    const char* value;
    std::optional<Color> color;  // none: the property is ignored
  };
  // Three, six or eight hex digits are read, the last two of eight being alpha: 80 is 128/255.
  // Names match in any letter case but do not all have their CSS values: "Green" is full green
  // here, where CSS has #008000.
  const Case cases[] = {
      {"#abc", Color::fromHex(u"#aabbcc")},
      {"#AbC", Color::fromHex(u"#aabbcc")},
      {"#a0b1c2", Color::fromHex(u"#a0b1c2")},
      {"  #a0b1c2  ", Color::fromHex(u"#a0b1c2")},
      {"#11223380", Color::srgb(0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 128 / 255.0)},
      {"#abcd", std::nullopt},
      {"#abcde", std::nullopt},
      {"#abcdefa", std::nullopt},
      {"#ggg", std::nullopt},
      {"#+abcde", std::nullopt},
      {"#", std::nullopt},
      {"red", Color::srgb(1, 0, 0)},
      {"Green", Color::srgb(0, 1, 0)},
      {"BLUE", Color::srgb(0, 0, 1)},
      {"black", Color::srgb(0, 0, 0)},
      {"white", Color::srgb(1, 1, 1)},
      {"gray", Color::fromHex(u"#aaaaaa")},
      {"navy", Color::fromHex(u"#07188d")},
      {"silver", Color::fromHex(u"#d6d6d6")},
      {"olive", Color::fromHex(u"#929000")},
      {"purple", Color::fromHex(u"#942193")},
      {"maroon", Color::fromHex(u"#941751")},
      {"orange", std::nullopt},
      {"transparent", std::nullopt},
      {"rgb(1, 2, 3)", std::nullopt},
  };
  for (const Case& c : cases) {
    // Starting from a QByteArray makes each + join text; two plain literals could not be added.
    TokenCSSPalette sheet =
        palette(QByteArray(".hljs-x { color: ") + c.value + "; background-color: " + c.value + " }");
    const AttributeDict attributes = sheet.attributes({"x"});
    EXPECT_EQ(foreground(attributes), c.color.value_or(rootColor)) << c.value;
    // The background has no root value to fall back on, so an ignored value shows up here as an
    // empty optional on both sides.
    EXPECT_EQ(attributes.get<Color>(AttrKey::backgroundColor), c.color) << c.value;
  }
}

TEST(TokenCSSPalette, OpacityAndFontTraits) {
  TokenCSSPalette sheet = palette(R"css(
.hljs-over { color: #ff0000; opacity: 1.5 }
.hljs-under { color: #ff0000; opacity: -1 }
.hljs-half { color: #ff000080; opacity: 0.25 }
.hljs-percent { color: #ff0000; opacity: 50% }
.hljs-capital { font-weight: Bold }
.hljs-numeric { font-weight: 700; font-style: oblique }
.hljs-light { font-weight: 300; font-style: normal }
)css");
  // Opacity is clamped to the range 0 to 1, so 1.5 becomes 1 and -1 becomes 0.
  EXPECT_EQ(foreground(sheet.attributes({"over"})).alphaComponent(), 1);
  EXPECT_EQ(foreground(sheet.attributes({"under"})).alphaComponent(), 0);
  // Opacity replaces the alpha of the colour instead of scaling it: the result is 0.25, not about
  // half of that from the 80 in #ff000080.
  EXPECT_EQ(foreground(sheet.attributes({"half"})), Color::srgb(1, 0, 0, 0.25));
  // A percentage is not read as opacity, so the colour stays opaque.
  EXPECT_EQ(foreground(sheet.attributes({"percent"})), Color::srgb(1, 0, 0));
  // Opacity set further out still applies to the inner colour.
  EXPECT_EQ(foreground(sheet.attributes({"under", "percent"})), Color::srgb(1, 0, 0, 0));

  // Unlike colour names, the keyword for the weight is matched with its case, so "Bold" has no
  // effect.
  EXPECT_FALSE(font(sheet.attributes({"capital"})).bold());
  const QFont numeric = font(sheet.attributes({"numeric"}));
  EXPECT_TRUE(numeric.bold());
  EXPECT_TRUE(numeric.italic());
  EXPECT_EQ(numeric.family(), sheet.font().family());
  EXPECT_EQ(numeric.pointSizeF(), 14);
  // The inner weight 300 and style normal undo what the outer scope set, leaving a font equal to
  // the root one.
  const QFont cleared = font(sheet.attributes({"numeric", "light"}));
  EXPECT_FALSE(cleared.bold());
  EXPECT_FALSE(cleared.italic());
  EXPECT_EQ(cleared, sheet.font());
}

TEST(TokenCSSPalette, RootColourStartsAsTheLabelColour) {
  StyleSheets sheets;
  // The sheet loads because it does declare a colour for "hljs", although rgb() cannot be read.
  // The other properties of that rule still apply.
  std::optional<TokenCSSPalette> unreadable = sheets.load(".hljs { color: rgb(0, 0, 0); background-color: #fff }");
  ASSERT_TRUE(unreadable.has_value());
  const AttributeDict root = unreadable->attributes({});
  EXPECT_EQ(foreground(root), Color::system(platform::SystemColor::labelColor));
  EXPECT_EQ(root.get<Color>(AttrKey::backgroundColor), Color::srgb(1, 1, 1));
}

TEST(TokenCSSPalette, SheetsThatAreNoTheme) {
  StyleSheets sheets;
  // A theme needs a non-empty `color` for a selector that is just ".hljs"; extra classes or
  // ancestors do not count. The last sheet would pass but for the byte FF, which is not valid
  // UTF-8.
  for (const QByteArray& sheet : {
           QByteArray(".hljs { background: #fff }"),
           QByteArray(".hljs.dark { color: #fff }"),
           QByteArray("pre .hljs { color: #fff }"),
           QByteArray(".hljs { color: }"),
           QByteArray("/* .hljs { color: #fff } */"),
           QByteArray(".hljs-keyword { color: #fff }"),
           QByteArray(".hljs { color: #fff \xff }"),
       })
    EXPECT_FALSE(sheets.load(sheet).has_value()) << sheet.constData();
  EXPECT_FALSE(TokenCSSPalette::make("missing", sheets.folder()).has_value());

  // A theme is a style sheet of the folder, never a path out of it.
  QTemporaryDir outside;
  QFile escaped(QDir(outside.path()).filePath("escaped.css"));
  ASSERT_TRUE(escaped.open(QIODevice::WriteOnly));
  escaped.write(".hljs { color: #fff }");
  // Closing writes out the buffered bytes before make() opens the same file.
  escaped.close();
  const QString relative = QDir(sheets.folder()).relativeFilePath(outside.path()) + "/escaped";
  // The file loads under its own folder, so the refusal of the relative path below is due to the
  // name and not to the contents.
  EXPECT_TRUE(TokenCSSPalette::make("escaped", outside.path()).has_value());
  EXPECT_FALSE(TokenCSSPalette::make(relative, sheets.folder()).has_value());
  EXPECT_FALSE(TokenCSSPalette::make("", sheets.folder()).has_value());
}

TEST(TokenCSSPalette, ShippedStyleSheetsLoad) {
  const std::optional<QString> bundle = platform::Resources::folder("MarkdownEngineCodeBlocks/highlight");
  ASSERT_TRUE(bundle.has_value());
  const QStringList sheets = QDir(*bundle).entryList({"*.css"}, QDir::Files);
  ASSERT_GT(sheets.size(), 50);
  // One of them gives the class "hljs" no colour of its own.
  QStringList refused;
  // make() adds ".css" itself, so the last four characters are cut off: "github.css" is asked for
  // as "github".
  for (const QString& name : sheets)
    if (!TokenCSSPalette::make(name.chopped(4), *bundle)) refused << name;
  // The exact list fails the test both when another sheet stops loading and when this one starts
  // to.
  EXPECT_EQ(refused, QStringList{"equinox.css"});
  std::optional<TokenCSSPalette> github = TokenCSSPalette::make("github", *bundle);
  ASSERT_TRUE(github.has_value());
  EXPECT_EQ(foreground(github->attributes({"keyword"})), *Color::fromHex(u"#d73a49"));
}

TEST(TokenCSSPalette, ACommentAfterWhiteSpaceLeavesTheNextRuleWhole) {
  StyleSheets sheets;
  // The literals join into one sheet, with one comment before the ".hljs" rule and another wedged
  // between a selector and its comma. If a comment stuck to the selector next to it, that class
  // would no longer match.
  std::optional<TokenCSSPalette> sheet = sheets.load(
      "pre code.hljs {\n  display: block\n}\n/*!\n  Theme: Example\n*/\n"
      ".hljs {\n  color: #102030\n}\n  /* keywords */ .hljs-keyword"
      "/* and */, .hljs-built_in { color: #405060 }");
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(foreground(sheet->attributes({})), *Color::fromHex(u"#102030"));
  EXPECT_EQ(foreground(sheet->attributes({"keyword"})), *Color::fromHex(u"#405060"));
  EXPECT_EQ(foreground(sheet->attributes({"built_in"})), *Color::fromHex(u"#405060"));
}

}  // namespace nv
