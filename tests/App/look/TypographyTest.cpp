// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFont>
#include <cmath>

#include "App/look/ThemeLook.h"
#include "App/look/ThemeStore.h"
#include "App/look/Typography.h"
#include "Editor/documents/ThemeFile.h"
#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/files/UserDefaults.h"

namespace nv {
using platform::UserDefaults;

namespace {

// A machine with no font families at all and the given languages.
TypographyEnvironment bareMachine(QStringList languages = {}) {
  // Answering no for every family keeps the results the same whatever fonts the machine running
  // the tests has.
  return {[](QStringView) { return false; }, std::move(languages)};
}

const QStringList japanese = {"ja-JP", "en-US"};
const QStringList chinese = {"zh-Hans-CN"};

}  // namespace

TEST(Typography, ChoicesListTheirCasesAndReadOnlyExactNames) {
  EXPECT_EQ(typography::allCases<CodeFontChoice>(),
            (QList<CodeFontChoice>{CodeFontChoice::legacy, CodeFontChoice::theme, CodeFontChoice::sfMono,
                                   CodeFontChoice::menlo, CodeFontChoice::monaco}));
  EXPECT_EQ(typography::allCases<ParagraphSpacingChoice>().size(), 5);
  for (const auto choice : typography::allCases<FirstLineIndent>()) {
    // Each case must survive the way to its text and back, since the text is what gets stored.
    EXPECT_EQ(typography::fromRawValue<FirstLineIndent>(typography::rawValue(choice)), choice);
  }
  EXPECT_EQ(typography::rawValue(CodeFontChoice::sfMono), "sfMono");
  EXPECT_EQ(typography::rawValue(FirstLineIndent::oneEm), "oneEm");
  // fromRawValue reports an unknown text as no value, while fromStored turns it, or a missing one,
  // into the setting's default: medium for the width, legacy for the heading font.
  EXPECT_EQ(typography::fromRawValue<LineWidth>(u"Wide"), std::nullopt);
  EXPECT_EQ(typography::fromStored<LineWidth>(QStringLiteral("Wide")), LineWidth::medium);
  EXPECT_EQ(typography::fromStored<HeadingFontChoice>(std::nullopt), HeadingFontChoice::legacy);
}

TEST(Typography, ReadsStoredValuesWithTheirFallbacksAndTheSizeRule) {
  struct Case {
    const char* name;
    QString key;
    QVariant stored;
    TypographySettings expected;
  };
  // Builds the expected settings from the defaults with one change, so each case also checks that
  // all other fields kept their defaults.
  const auto with = [](auto change) {
    TypographySettings settings;
    change(settings);
    return settings;
  };
  const QString size = QStringLiteral("editorFontSize");
  // A number outside the range moves to the nearest end: 40 becomes 32 and 8 becomes 11. Text that
  // is no plain number, including " 14" and "inf", gives the default size and is not trimmed or
  // limited. For the code font, a known name is a choice and any other text that is not empty is
  // kept as a family. A value of the wrong type counts as nothing stored.
  const Case cases[] = {
      {"nothing stored", {}, {}, TypographySettings()},
      {"size text 40", size, "40", with([](auto& s) { s.fontSize = 32; })},
      {"size text 8", size, "8", with([](auto& s) { s.fontSize = 11; })},
      {"size text abc", size, "abc", TypographySettings()},
      {"size text with a leading space", size, " 14", TypographySettings()},
      {"size text inf", size, "inf", TypographySettings()},
      {"size text nan", size, "nan", TypographySettings()},
      {"size number 18.5", size, 18.5, with([](auto& s) { s.fontSize = 18.5; })},
      {"size integer 20", size, 20, with([](auto& s) { s.fontSize = 20; })},
      {"width in the wrong case", "editorLineWidth", "Wide", TypographySettings()},
      {"width window", "editorLineWidth", "window", with([](auto& s) { s.width = LineWidth::window; })},
      {"code font sfMono", "editorCodeFont", "sfMono", with([](auto& s) { s.code = CodeFontChoice::sfMono; })},
      {"code font family", "editorCodeFont", "Fira Code", with([](auto& s) { s.codeFamily = "Fira Code"; })},
      {"code font empty", "editorCodeFont", "", TypographySettings()},
      {"heading font as a number", "editorHeadingFont", 3, TypographySettings()},
      {"indent twoEm", "editorFirstLineIndent", "twoEm",
       with([](auto& s) { s.firstLineIndent = FirstLineIndent::twoEm; })},
  };
  for (const Case& c : cases) {
    auto suite = UserDefaults::inMemory();
    // The first case has no key and reads from an empty suite.
    if (!c.key.isEmpty()) suite->set(c.stored, c.key);
    const TypographySettings read(*suite);
    EXPECT_EQ(read, c.expected) << c.name << ": size " << read.fontSize;
  }
}

TEST(Typography, FamiliesAndBoldnessFollowTheChoicesAndTheTheme) {
  ThemeFile bare("Bare");
  ThemeFile avenir("Avenir");
  avenir.textFont = QStringLiteral("Avenir Next");
  avenir.headingIsBold = false;
  // Copied from avenir, so it has the text font and the light headings as well as a heading font.
  ThemeFile headed = avenir;
  headed.headingFont = QStringLiteral("Didot");

  struct Case {
    const char* name;
    EditorFont body;
    HeadingFontChoice heading;
    const ThemeFile& theme;
    QString bodyFamily;
    std::optional<QString> headingFamily;
    bool bold;
  };
  // A system body takes the theme's text font, or SF Pro without one; any other body choice
  // ignores the theme. A legacy heading looks at the theme only beside a system body and otherwise
  // has no family and is bold. A theme heading tries the heading font, then the text font, then SF
  // Pro, and takes its boldness from the theme. The named heading choices ignore the theme and are
  // bold, even with avenir, which asks for light headings.
  const Case cases[] = {
      {"system body, bare theme", EditorFont::system, HeadingFontChoice::legacy, bare, "SF Pro", std::nullopt, true},
      {"system body, theme text font", EditorFont::system, HeadingFontChoice::legacy, avenir, "Avenir Next",
       std::nullopt, false},
      {"legacy heading takes the theme's", EditorFont::system, HeadingFontChoice::legacy, headed, "Avenir Next",
       "Didot", false},
      {"legacy heading with serif body", EditorFont::serif, HeadingFontChoice::legacy, headed, "system-serif",
       std::nullopt, true},
      {"theme heading, heading font", EditorFont::rounded, HeadingFontChoice::theme, headed, "system-rounded", "Didot",
       false},
      {"theme heading, text font only", EditorFont::monospaced, HeadingFontChoice::theme, avenir, "system-monospaced",
       "Avenir Next", false},
      {"theme heading, neither font", EditorFont::serif, HeadingFontChoice::theme, bare, "system-serif", "SF Pro",
       true},
      {"system heading", EditorFont::system, HeadingFontChoice::system, avenir, "Avenir Next", "SF Pro", true},
      {"serif heading", EditorFont::system, HeadingFontChoice::serif, avenir, "Avenir Next", "system-serif", true},
      {"monospaced heading", EditorFont::system, HeadingFontChoice::monospaced, avenir, "Avenir Next",
       "system-monospaced", true},
      {"rounded heading", EditorFont::system, HeadingFontChoice::rounded, avenir, "Avenir Next", "system-rounded",
       true},
  };
  for (const Case& c : cases) {
    TypographySettings settings;
    settings.body = c.body;
    settings.heading = c.heading;
    EXPECT_EQ(settings.bodyFamily(c.theme), c.bodyFamily) << c.name;
    EXPECT_EQ(settings.headingFamily(c.theme), c.headingFamily) << c.name;
    EXPECT_EQ(settings.headingIsBold(c.theme), c.bold) << c.name;
  }
}

TEST(Typography, CodeFontNamesFallBackToTheThemesHighlighterFont) {
  ThemeFile theme("Coded");
  theme.codeFont = QStringLiteral("Iosevka Term");
  TypographySettings settings;
  settings.fontSize = 14;
  // Asked from the highlighter and not written out as the theme's font name, so the expected value
  // follows whatever family the highlighter settles on.
  const QString themeFamily = codeHighlighter(theme)->codeFont(14).family();
  const TypographyEnvironment withMenlo{[](QStringView name) { return name == u"Menlo"; }, {}};

  // On a machine without fonts, legacy gives no name at all, and Menlo and Monaco fall back to the
  // theme's family. sfMono answers the name of the system's monospaced design, which does not
  // depend on an installed family.
  const std::pair<CodeFontChoice, std::optional<QString>> bare[] = {
      {CodeFontChoice::legacy, std::nullopt},        {CodeFontChoice::theme, themeFamily},
      {CodeFontChoice::sfMono, "system-monospaced"}, {CodeFontChoice::menlo, themeFamily},
      {CodeFontChoice::monaco, themeFamily},
  };
  for (const auto& [choice, expected] : bare) {
    settings.code = choice;
    EXPECT_EQ(settings.codeFontName(theme, bareMachine()), expected) << typography::rawValue(choice).toStdString();
  }
  settings.code = CodeFontChoice::menlo;
  EXPECT_EQ(settings.codeFontName(theme, withMenlo), "Menlo");
  settings.code = CodeFontChoice::monaco;
  // Only Menlo is installed here, so the choice of Monaco still ends at the theme's font.
  EXPECT_EQ(settings.codeFontName(theme, withMenlo), themeFamily);
  // A family chosen by name, installed or gone.
  settings.codeFamily = QStringLiteral("Menlo");
  EXPECT_EQ(settings.codeFontName(theme, withMenlo), "Menlo");
  EXPECT_EQ(settings.codeFontName(theme, bareMachine()), themeFamily);
  codeHighlighter(theme)->highlightExactly("x", std::nullopt);  // let its background loading finish
}

TEST(Typography, ParagraphMetricsAndReadingWidth) {
  TypographySettings settings;
  ParagraphStyle standard = settings.paragraphStyle();
  EXPECT_EQ(standard.spacingFactor, 0.15);
  EXPECT_EQ(standard.lineHeightFactor, 1.65);
  EXPECT_EQ(standard.lineHeightExtraSpacing, 2.0);
  EXPECT_EQ(standard.blankLineFactor, 0.7);
  EXPECT_EQ(standard.firstLineIndentEm, 0);
  // No value means that the default choice sets no spacing in points. The choice "none" further
  // down is different: it sets an explicit 0.
  EXPECT_EQ(standard.spacingPoints, std::nullopt);

  settings.lineSpacing = LineSpacing::compact;
  settings.firstLineIndent = FirstLineIndent::twoEm;
  settings.paragraphSpacing = ParagraphSpacingChoice::none;
  const ParagraphStyle compact = settings.paragraphStyle();
  EXPECT_EQ(compact.spacingFactor, 0.1);
  EXPECT_EQ(compact.lineHeightFactor, 1.45);
  EXPECT_EQ(compact.firstLineIndentEm, 2);
  EXPECT_EQ(compact.spacingPoints, 0.0);
  settings.paragraphSpacing = ParagraphSpacingChoice::large;
  EXPECT_EQ(settings.paragraphStyle().spacingPoints, 16.0);

  settings.fontSize = 20;
  // The widths are for 16 points and grow with the font size. At 20 the factor is 1.25, so 560
  // becomes 700, 660 becomes 825 and 820 becomes 1025.
  const std::pair<LineWidth, double> widths[] = {
      {LineWidth::narrow, 700}, {LineWidth::medium, 825}, {LineWidth::wide, 1025}};
  for (const auto& [width, points] : widths) {
    settings.width = width;
    EXPECT_EQ(settings.readingWidth(), points);
  }
  // The window choice is carried as positive infinity. The field still holds a value, so it cannot
  // be confused with a width that nobody set.
  settings.width = LineWidth::window;
  auto configuration = MarkdownEditorConfiguration::defaults();
  settings.apply(configuration, ThemeFile("Bare"), bareMachine());
  ASSERT_TRUE(configuration.readingWidth.has_value());
  EXPECT_TRUE(std::isinf(*configuration.readingWidth) && *configuration.readingWidth > 0);
}

TEST(Typography, EndToEndFromTheSuiteToTheConfigurationAndTheStyleSheet) {
  auto suite = UserDefaults::inMemory();
  suite->set("serif", "editorFont");
  suite->set("theme", "editorHeadingFont");
  suite->set("menlo", "editorCodeFont");
  suite->set(18.5, "editorFontSize");
  suite->set("wide", "editorLineWidth");
  suite->set("relaxed", "editorLineSpacing");
  suite->set("oneEm", "editorFirstLineIndent");
  suite->set("small", "editorParagraphSpacing");
  const TypographySettings settings(*suite);
  const ThemeFile kinari = ThemeStore::shared().theme("kinari");
  ASSERT_EQ(kinari.name, "Kinari");
  // The headings below are expected in SF Pro, which holds only while this theme names no heading
  // or text font. If it gains one, the test stops here with the cause.
  ASSERT_FALSE(kinari.headingFont || kinari.textFont);

  auto configuration = MarkdownEditorConfiguration::defaults();
  // Typography does not own this field. It is changed from outside so that the check below can
  // show that apply leaves it alone.
  configuration.rawSourceMode = true;
  settings.apply(configuration, kinari, bareMachine(japanese));

  // Relaxed line spacing gives the factors 0.2 and 1.85, the indent one em, and small paragraph
  // spacing 4 points.
  ParagraphStyle paragraph;
  paragraph.spacingFactor = 0.2;
  paragraph.lineHeightExtraSpacing = 2;
  paragraph.lineHeightFactor = 1.85;
  paragraph.blankLineFactor = 0.7;
  paragraph.firstLineIndentEm = 1;
  paragraph.spacingPoints = 4;
  EXPECT_EQ(configuration.paragraph, paragraph);
  // This is 948.125, which a double holds exactly, and the style sheet rounds it to 948.1px.
  EXPECT_EQ(configuration.readingWidth, 820 * 18.5 / 16);
  EXPECT_EQ(configuration.headings.fontName, "SF Pro");
  EXPECT_EQ(configuration.headings.isBold, kinari.headingIsBold);
  const QString codeFamily = codeHighlighter(kinari)->codeFont(18.5).family();
  codeHighlighter(kinari)->highlightExactly("x", std::nullopt);  // let its background loading finish
  // Menlo was stored, but the bare machine does not have it, so the theme's highlighter font is
  // used.
  EXPECT_EQ(configuration.codeBlock.fontName, codeFamily);
  // The fixed element styles came first; what typography does not own stayed.
  EXPECT_EQ(configuration.headings.fontMultipliers, (std::vector<double>{1.75, 1.4, 1.2, 1.05, 1.0, 1.0}));
  EXPECT_EQ(configuration.headings.topSpacingEm, (std::vector<double>{0.8, 0.7, 0.6, 0.5, 0.5, 0.5}));
  EXPECT_EQ(configuration.headings.bottomSpacingLines, 0.3);
  EXPECT_EQ(configuration.lists.indentPerLevel, 24);
  EXPECT_EQ(configuration.lists.itemSpacingLines, 0.1);
  EXPECT_EQ(configuration.codeBlock.horizontalIndent, 14);
  EXPECT_EQ(configuration.codeBlock.cornerRadius, 6);
  EXPECT_EQ(configuration.inlineCode.fontSizeScale, 0.88);
  EXPECT_EQ(configuration.inlineCode.horizontalPadding, 4);
  EXPECT_EQ(configuration.inlineCode.cornerRadius, 4);
  EXPECT_EQ(configuration.table.cellVerticalPadding, 7);
  EXPECT_EQ(configuration.table.ruleAlpha, 0.3);
  EXPECT_EQ(configuration.table.headerRuleAlpha, 0.55);
  EXPECT_EQ(configuration.table.headerFillAlpha, 0.05);
  EXPECT_EQ(configuration.link.underlineAlpha, 0.45);
  EXPECT_EQ(configuration.blockquote.calloutPadding, 8);
  EXPECT_TRUE(configuration.rawSourceMode);
  // The scale is compared with the default of its own type, not with a number, because apply is
  // meant to leave it as it was.
  EXPECT_EQ(configuration.codeBlock.fontSizeScale, CodeBlockStyle::defaults().fontSizeScale);

  const QString body = settings.bodyFamily(kinari);
  // The serif body is a system design and becomes generic names without a quoted family of its
  // own. The reader's language decides which of the two East Asian fonts comes first, as many
  // characters exist in both but are drawn differently.
  EXPECT_EQ(TypographySettings::cssFontStack(body, japanese),
            R"(ui-serif, "New York", Georgia, "Hiragino Mincho ProN", "Songti SC", serif)");
  EXPECT_EQ(TypographySettings::cssFontStack(body, chinese),
            R"(ui-serif, "New York", Georgia, "Songti SC", "Hiragino Mincho ProN", serif)");
  // SF Pro is the name used inside the application. In CSS it becomes the system font keywords, so
  // the name itself does not appear.
  EXPECT_EQ(TypographySettings::cssFontStack(*settings.headingFamily(kinari), japanese),
            R"(-apple-system, system-ui, "Hiragino Sans", "PingFang SC", "Helvetica Neue", sans-serif)");
  // The code stack starts with the family found for this machine, quoted, and goes on with the
  // monospaced fallbacks.
  EXPECT_EQ(
      settings.cssCodeFontStack(kinari, bareMachine(japanese)),
      cssQuotedFamily(codeFamily) + R"(, ui-monospace, "SF Mono", Menlo, "Hiragino Sans", "PingFang SC", monospace)");
  EXPECT_EQ(
      settings.cssCodeFontStack(kinari, bareMachine(chinese)),
      cssQuotedFamily(codeFamily) + R"(, ui-monospace, "SF Mono", Menlo, "PingFang SC", "Hiragino Sans", monospace)");
}

TEST(Typography, CSSStacksPickTheLanguageOrderAndQuoteCustomFamilies) {
  const QString chineseSans =
      R"(-apple-system, system-ui, "PingFang SC", "Hiragino Sans", "Helvetica Neue", sans-serif)";
  struct Case {
    const char* name;
    QString family;
    QStringList languages;
    QString stack;
  };
  // Only the first language decides the order, so English followed by Japanese gives the Chinese
  // order, as does an empty list. A bare "ja" counts as Japanese just like "ja-JP". A family that
  // is not a known design is quoted and put before the sans stack, even when it is monospaced,
  // since the name alone does not tell.
  const Case cases[] = {
      {"system font, no quoted name", "SF Pro", chinese, chineseSans},
      {"English first, Japanese later", "SF Pro", {"en-US", "ja-JP"}, chineseSans},
      {"no languages", "SF Pro", {}, chineseSans},
      {"custom family", "Avenir Next", chinese, R"("Avenir Next", )" + chineseSans},
      {"monospaced design", "system-monospaced", japanese,
       R"(ui-monospace, "SF Mono", Menlo, "Hiragino Sans", "PingFang SC", monospace)"},
      {"rounded design",
       "system-rounded",
       {"ja"},
       R"(ui-rounded, "SF Pro Rounded", "Hiragino Sans", "PingFang SC", sans-serif)"},
      {"a custom monospaced family is still quoted before the sans stack", "Courier", chinese,
       R"("Courier", )" + chineseSans},
  };
  for (const Case& c : cases) EXPECT_EQ(TypographySettings::cssFontStack(c.family, c.languages), c.stack) << c.name;

  // Each escape ends in a space where CSS needs one to end a hex escape.
  EXPECT_EQ(cssQuotedFamily(u"a\\b\"c\nd\re<f"), R"("a\\b\"c\a d\d e\3C f")");
  // Escaping < keeps a family name from spelling the closing tag of the style element that holds
  // the sheet, which would end it early.
  EXPECT_EQ(cssQuotedFamily(u"x</style><script>"), R"("x\3C /style>\3C script>")");
  TypographySettings settings;
  settings.code = CodeFontChoice::sfMono;
  // sfMono resolves to the monospaced design and legacy to no name at all. Neither puts a quoted
  // family in front, so both give the same stack.
  EXPECT_EQ(settings.cssCodeFontStack(ThemeFile("Bare"), bareMachine(chinese)),
            R"(ui-monospace, "SF Mono", Menlo, "PingFang SC", "Hiragino Sans", monospace)");
  settings.code = CodeFontChoice::legacy;
  EXPECT_EQ(settings.cssCodeFontStack(ThemeFile("Bare"), bareMachine(chinese)),
            R"(ui-monospace, "SF Mono", Menlo, "PingFang SC", "Hiragino Sans", monospace)");
}

}  // namespace nv
