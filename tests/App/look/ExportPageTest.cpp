// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>

#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "MarkdownEngine/html/paste/HTMLReader.h"
#include "tests/support/Corpus.h"

namespace nv {
namespace EP = ExportPage;

namespace {

// Reads an expected file from the source tree by its compiled-in path, so the result does not
// depend on the working directory. When the file cannot be opened, the answer is "missing " and
// its path, which matches no style sheet, so the comparison fails and its output names the absent
// file.
QString exportPageExpected(const char* name) {
  QFile file(QStringLiteral(NORVEL_TESTS_SOURCE_DIR "/App/look/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("missing ") + file.fileName();
  return QString::fromUtf8(file.readAll());
}

// Sets the default locale for one test and puts the earlier one back.
struct ExportPageLocale {
  // A default-constructed QLocale takes the current default, and members are built before the
  // constructor body runs, so this holds the locale from before setDefault.
  QLocale earlier;
  explicit ExportPageLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ExportPageLocale() { QLocale::setDefault(earlier); }
};

// Visits a node before its children, depth first and in document order. The node passed in is
// visited too, so a visitor meets the root and text nodes as well as elements.
void forEachExportPageNode(const htmlpaste::Node& node, const std::function<void(const htmlpaste::Node&)>& visit) {
  visit(node);
  for (const auto& child : node.children) forEachExportPageNode(*child, visit);
}

}  // namespace

TEST(ExportPage, StyleSheetsWrittenByHand) {
  // German writes a decimal comma, so a style sheet that formatted its numbers through the default
  // locale would give 46,4px where CSS needs 46.4px. The object is named so that it lives to the
  // end of the test.
  const ExportPageLocale german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(EP::styleSheet(ExportLook::make(false, {})), exportPageExpected("export-style-default.css"));
  const ExportLook plainWide =
      ExportLook::make(true, {{"editorLineWidth", "wide"}, {"editorFirstLineIndent", "twoEm"}});
  EXPECT_EQ(EP::styleSheet(plainWide), exportPageExpected("export-style-plain-wide.css"));
}

TEST(ExportPage, StyleSheetVariants) {
  EXPECT_TRUE(EP::styleSheet(ExportLook::make(false, {{"editorLineWidth", "window"}})).contains("max-width: none;"));
  const QString wide =
      EP::styleSheet(ExportLook::make(false, {{"editorFontSize", "18.5"}, {"editorLineWidth", "wide"}}));
  // The width grows with the font size from a base at 16 points: 820 * 18.5 / 16 = 948.125,
  // written with one decimal as 948.1.
  EXPECT_TRUE(wide.contains("max-width: 948.1px;")) << qPrintable(wide);
  EXPECT_FALSE(wide.contains("data-norvel-highlight"));
  // The indent rule is the last one in the sheet, and it selects the class that the page's
  // paragraphs carry when an indent is chosen.
  EXPECT_TRUE(EP::styleSheet(ExportLook::make(false, {{"editorFirstLineIndent", "oneEm"}}))
                  .endsWith("\n.norvel-prose { text-indent: 1em; }\n"));

  ExportLook bare = ExportLook::make(false, {});
  // With no callout colours, the rules that set a colour for a callout disappear, while the
  // general .callout rule with its border stays.
  bare.theme.colors.callouts.clear();
  const QString noCallouts = EP::styleSheet(bare);
  EXPECT_FALSE(noCallouts.contains("--callout: #"));
  EXPECT_TRUE(noCallouts.contains("\n.callout { border-left"));
  // styleSheet reads the look at the time of the call, so changing the configuration of a finished
  // look is enough. Without an outer border and column rules, cells keep just a bottom line, and a
  // second rule takes away the sides that lie on the table's edge.
  bare.config.table.showsOuterBorder = false;
  bare.config.table.showsColumnRules = false;
  const QString open = EP::styleSheet(bare);
  EXPECT_TRUE(open.contains("th, td { border: none; border-bottom: 1px solid"));
  EXPECT_TRUE(
      open.contains("\ntr > :first-child { border-left: none; } tr > :last-child { border-right: none; } "
                    "thead th { border-top: none; } tbody tr:last-child td { border-bottom: none; }\n"));

  ThemeFile theme("Callouts");
  // zz goes in first but Note comes out first, so the rules follow the order of the names and not
  // that of insertion. The same theme therefore gives the same text however it was filled. The
  // names keep their case.
  theme.colors.callouts.insert("zz", platform::Color::srgb(0, 0, 1));
  theme.colors.callouts.insert("Note", platform::Color::srgb(1, 0, 0));
  EXPECT_EQ(EP::calloutRules(theme),
            "  .callout-Note { --callout: #FF0000 !important; }\n  .callout-zz { --callout: #0000FF !important; }");

  // A whole number is written without a decimal part, even though the argument is a double.
  EXPECT_EQ(EP::cssPixels(16 * 1.0), "16px");
  EXPECT_EQ(EP::cssPixels(46.4), "46.4px");
  // A channel of 0.5 is 127.5 of 255 and rounds up to 128. The alpha given as the second argument
  // replaces the colour's own 0.2, and 0.455 is written with two decimals as 0.46.
  EXPECT_EQ(EP::cssRGBA(platform::Color::srgb(0.5, 1, 0, 0.2), 0.455), "rgba(128, 255, 0, 0.46)");
}

TEST(ExportPage, TaskItemsCarryTheClassTheirStyleNames) {
  for (const bool preview : {false, true}) {
    const QString page = EP::html("- [x] a\n- b\n", "T", std::nullopt, ExportLook::make(false, {}), preview, false);
    // The plain item b must stay without the class. The page and its style sheet have to agree on
    // the name "task", since the selectors below find the items by it and not through :has().
    EXPECT_TRUE(page.contains("<li class=\"task\"><input type=\"checkbox\" checked disabled> a</li>\n<li>b</li>"))
        << qPrintable(page);
    EXPECT_TRUE(page.contains("\nli.task { list-style: none;"));
    EXPECT_TRUE(page.contains("\nli.task > input[type=checkbox]:checked { background:"));
    EXPECT_FALSE(page.contains(":has("));
  }
}

TEST(ExportPage, Skeleton) {
  const ExportPageLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  const ExportLook look = ExportLook::make(false, {});
  // The body is HTML and goes in as it stands, while the title is text and is escaped: &, <, > and
  // the double quote become entities, the single quote stays.
  const QString page = EP::document("<p>x</p>", "a & <b> \"c\" 'd'", look, false);
  const QString expected = QStringLiteral(
                               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                               "<title>a &amp; &lt;b&gt; &quot;c&quot; 'd'</title>\n<style>") +
                           EP::styleSheet(look) +
                           QStringLiteral("</style>\n</head>\n<body>\n<p>x</p>\n</body>\n</html>");
  EXPECT_EQ(page, expected);
  // The last argument adds a content policy between the charset and the viewport. It forbids every
  // load except images held in data: addresses, and it must allow inline styles because the page's
  // own sheet sits in a style element.
  EXPECT_TRUE(EP::document("", "t", look, true)
                  .contains("<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" "
                            "content=\"default-src 'none'; img-src data:; style-src 'unsafe-inline'\">\n<meta name="));

  // The page's language follows the default locale. The C locale stands for no particular
  // language, and there the page says "en".
  const std::pair<QLocale, const char*> languages[] = {{QLocale::c(), "en"},
                                                       {QLocale(QLocale::Chinese, QLocale::China), "zh"},
                                                       {QLocale(QLocale::Japanese, QLocale::Japan), "ja"}};
  for (const auto& [locale, code] : languages) {
    // Each pass puts the earlier locale back before the next one sets its own.
    const ExportPageLocale set(locale);
    EXPECT_TRUE(EP::document("", "t", look, false)
                    .startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + code + "\">\n"))
        << code;
  }
}

TEST(ExportPage, PreviewAndTruncatedChangeOnlyWhatTheyShould) {
  const ExportLook look = ExportLook::make(false, {});
  // One sample for each thing that preview may change: an image that cannot be found and a link to
  // a local file, with a web link beside them that has to stay in both modes.
  const QString markdown = "![gone](missing.png) [web](https://x.org) [file](file:///etc/passwd)\n";
  const QString notice = "This note is long, so the preview shows only its beginning.";
  struct Case {
    bool preview, truncated;
  };
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.preview) + std::to_string(c.truncated));
    const QString page = EP::html(markdown, "T", std::nullopt, look, c.preview, c.truncated);
    EXPECT_TRUE(page.endsWith("</html>"));
    EXPECT_EQ(page.contains("Content-Security-Policy"), c.preview);
    // The notice needs both flags. Truncated alone, as in the second case, adds nothing to an
    // exported page.
    EXPECT_EQ(page.contains(notice), c.preview && c.truncated);
    EXPECT_EQ(page.contains("Image unavailable in preview"), c.preview);
    // Only the preview drops the address of a file link; an export keeps it as written.
    EXPECT_EQ(page.contains("href=\"file:///etc/passwd\""), !c.preview);
    EXPECT_TRUE(page.contains("href=\"https://x.org\""));
  }
  // The notice comes first in the body and carries its style inline. Its line has the text's
  // colour at 45 percent: #736A5F is 115, 106, 95 in decimal.
  EXPECT_TRUE(EP::html(markdown, "T", std::nullopt, look, true, true)
                  .contains("<body>\n<p style=\"margin-bottom: 1.5em; padding-bottom: 0.75em; border-bottom: 1px solid "
                            "rgba(115, 106, 95, 0.45); color: #736A5F\">This note"));
  const QString indented = EP::html("Para\n", "T", std::nullopt,
                                    ExportLook::make(false, {{"editorFirstLineIndent", "oneEm"}}), false, false);
  // The class appears only when the look has a first-line indent, as the default look has none and
  // its page goes without it.
  EXPECT_TRUE(indented.contains("class=\"norvel-prose\""));
  EXPECT_FALSE(EP::html("Para\n", "T", std::nullopt, look, false, false).contains("class=\"norvel-prose\""));
}

TEST(ExportPage, ScriptLinksAreNotLinks) {
  // The scheme is compared without regard to case, after leading spaces and control characters are
  // passed over and tabs and line breaks inside it are ignored, because browsers read an address
  // that way too. The whole scheme has to match: "javascriptx" and "my-javascript" only contain
  // the word and stay, as do fragments and relative paths.
  const std::pair<QString, bool> cases[] = {
      {" JAVASCRIPT:x", false},
      {"\tjava\nscript:x", false},
      {QStringLiteral("\u0001javascript:x"), false},
      {"vbscript:x", false},
      {"jav\rascript:x", false},
      {"javascriptx:1", true},
      {"my-javascript:1", true},
      {"#top", true},
      {"notes.md", true},
      {" https://x.org", true},
  };
  for (const auto& [destination, stays] : cases) {
    SCOPED_TRACE(qPrintable(destination));
    EXPECT_EQ(EP::exportLinkDestination(destination),
              stays ? std::optional<QString>(destination) : std::optional<QString>());
  }
}

TEST(ExportPage, HostileDocumentMakesNoActiveElements) {
  const QString markdown = QStringLiteral(
      "<script>alert(1)</script>\n\n<img src=x onerror=alert(1)>\n\n<iframe src=https://example.com>\n\n"
      "[a](javascript:alert(1)) [b](JaVaScRiPt:alert(2)) [c](<javascript:alert(3)>) [d](https://example.com)\n\n"
      "![r](https://example.com/r.png)\n\n```mermaid\ngraph TD\n  A[\"<script>x</script>\"] --> B[\"<img src=x "
      "onerror=y>\"]\n```\n");
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "preview" : "export");
    const QString page = EP::html(markdown, "Hostile", std::nullopt, ExportLook::make(false, {}), preview, false);
    bool foundTag = false;
    // The page is parsed and its elements are checked, because a search of the text would also
    // find the escaped tags, which may stand in the page as plain words.
    const htmlpaste::Node root = htmlpaste::parse(page, foundTag);
    QStringList hrefs, sources, problems;
    forEachExportPageNode(root, [&](const htmlpaste::Node& node) {
      // Text nodes may hold the escaped source, so only elements are looked at.
      if (node.isText()) return;
      if (node.name == "script" || node.name == "iframe") problems << node.name;
      for (auto it = node.attrs.cbegin(); it != node.attrs.cend(); ++it) {
        if (it.key().startsWith("on")) problems << node.name + " " + it.key();
      }
      if (node.name == "a") hrefs << node.attr("href");
      if (node.name == "img") sources << node.attr("src");
    });
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(", "));
    // d, and the address inside the escaped iframe text, which becomes a link of its own.
    EXPECT_FALSE(hrefs.isEmpty());
    // Links a, b and c must leave no anchor behind. One that kept its script address, or an anchor
    // without an address, would put another value in this list.
    for (const QString& href : hrefs) EXPECT_EQ(href, "https://example.com");
    // The sources are fixed for the export only, since the preview shows images in its own way.
    if (!preview) {
      EXPECT_EQ(sources, QStringList{"https://example.com/r.png"});
    }
    EXPECT_TRUE(page.contains("a b c <a href=\"https://example.com\">d</a>")) << "the script links' texts stay";
  }
}

TEST(ExportPage, CorpusPages) {
  const auto documents = test::corpusDocuments();
  // Skipping keeps a checkout without the corpus from failing, and also from passing as if pages
  // had been checked.
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  const ExportLook look = ExportLook::make(false, {});
  for (const auto& [name, markdown] : documents) {
    SCOPED_TRACE(qPrintable(name));
    const QString path = QDir(test::corpusFolder()).filePath(name);
    const QString page = EP::html(markdown, name, path, look, false, false);
    // The same input has to give the same page a second time, so nothing in it may depend on the
    // time, on chance or on state left by the first call.
    EXPECT_EQ(page, EP::html(markdown, name, path, look, false, false));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\n<html lang=\""));
    EXPECT_TRUE(page.endsWith("\n</body>\n</html>"));
    bool foundTag = false;
    const htmlpaste::Node root = htmlpaste::parse(page, foundTag);
    forEachExportPageNode(root, [&](const htmlpaste::Node& node) {
      if (node.name == "a") {
        EXPECT_FALSE(node.attr("href").trimmed().toLower().startsWith("javascript:"));
      }
      if (node.name == "img" && node.attrs.contains("src")) {
        const QString src = node.attr("src");
        // An image is either embedded as data or keeps an address that stands in the markdown. The
        // failure text is cut to 80 characters because embedded data can be very long.
        EXPECT_TRUE(src.startsWith("data:") || markdown.contains(src)) << qPrintable(src.left(80));
      }
    });
  }
}

}  // namespace nv
