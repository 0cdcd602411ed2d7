// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <algorithm>

#include "App/export/PagePrinter.h"
#include "App/look/ExportLook.h"
#include "App/look/ExportPage.h"
#include "App/shell/DefaultFolder.h"
#include "MarkdownEngine/html/paste/HTMLReader.h"
#include "Platform/pdf/PdfFile.h"
#include "Platform/pdf/PdfRaster.h"
#include "Platform/print/SharedPageSetup.h"
#include "Platform/web/WebPage.h"
#include "tests/support/Corpus.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SpellingFixture.h"

namespace nv {
namespace {

using platform::Color;
using platform::FileError;
using platform::PdfFile;
using platform::PdfRaster;
namespace SharedPageSetup = platform::SharedPageSetup;

// The margins are zero, so any margin seen later was added by PagePrinter and not taken from the
// shared setup.
QPageLayout paperSetup(QPageSize::PageSizeId paper) {
  return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF());
}

// The h1–h6 texts of a page, in order.
QStringList headingTexts(const QString& page) {
  // The parser needs this output argument; its value is not used here.
  bool foundTag = false;
  const htmlpaste::Node root = htmlpaste::parse(page, foundTag);
  QStringList headings;
  // Both lambdas call themselves, which needs a named std::function. This one joins the text of
  // nested elements, so a heading with an em inside comes out as one string.
  std::function<QString(const htmlpaste::Node&)> text = [&](const htmlpaste::Node& node) {
    if (node.isText()) return node.text;
    QString joined;
    for (const auto& child : node.children) joined += text(*child);
    return joined;
  };
  std::function<void(const htmlpaste::Node&)> walk = [&](const htmlpaste::Node& node) {
    static const QRegularExpression heading(QStringLiteral("^h[1-6]$"));
    // The pattern is anchored at both ends, so names such as head, header and hr do not match.
    if (!node.isText() && heading.match(node.name).hasMatch()) {
      // Nothing inside a heading is searched again. The depth-first walk gives the headings in
      // document order.
      headings << text(node);
      return;
    }
    for (const auto& child : node.children) walk(*child);
  };
  walk(root);
  return headings;
}

// Text without any white space, as a PDF's text may break it anywhere.
QString withoutSpaces(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Every string of a PDF that is an action's /URI or sits under a /JS key,
// and whether a /JavaScript or /JS key is there at all.
struct PdfScripts {
  bool scriptKey = false;
  // The same address can appear more than once, since the page links and the object walk below
  // both add to this list. It serves for checking what is there, not for counting.
  QStringList uris;
};
PdfScripts pdfScripts(const QString& path) {
  QPDF pdf;
  pdf.processFile(testing::pdfFixturePath(path).c_str());
  PdfScripts found;
  for (const QStringList& page : testing::fixtureLinkURIs(path)) found.uris << page;
  // This lists the indirect objects, which is where a script or link action of its own would be
  // found whether or not a page refers to it.
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    // A stream keeps its keys in its dictionary, so that is what gets inspected.
    if (object.isStream()) object = object.getDict();
    if (!object.isDictionary()) continue;
    for (const std::string& key : object.getKeys()) {
      if (key == "/JavaScript" || key == "/JS") found.scriptKey = true;
      QPDFObjectHandle value = object.getKey(key);
      if (key == "/URI" && value.isString()) found.uris << QString::fromStdString(value.getUTF8Value());
      // An action written directly inside another dictionary is not an object of its own and would
      // not turn up in the outer loop, so each dictionary value is looked into one level down.
      if (value.isDictionary() && value.getKey("/URI").isString()) {
        found.uris << QString::fromStdString(value.getKey("/URI").getUTF8Value());
      }
    }
  }
  return found;
}

// The position of the first word pdftotext finds on the first page, in
// points from the top-left corner; none without poppler or words.
std::optional<QPointF> firstWordPosition(const QString& pdf) {
  // The options limit the output to page 1 and send it to standard output, with a bounding box for
  // every word.
  const auto boxes = testing::runPoppler("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
  if (!boxes) return std::nullopt;
  static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
  const QRegularExpressionMatch found = word.match(boxes->output);
  if (!found.hasMatch()) return std::nullopt;
  return QPointF(found.captured(1).toDouble(), found.captured(2).toDouble());
}

// Adds up the link addresses over all pages. Unlike pdfScripts, it does not count an address twice
// for one link.
int linkAnnotationCount(const QString& path) {
  int links = 0;
  for (const QStringList& page : testing::fixtureLinkURIs(path)) links += int(page.size());
  return links;
}

class PagePrinterTest : public testing::FileSandbox {
 protected:
  // The temporary folder must exist before TMPDIR points to it. As it lies inside the sandbox and
  // belongs to one test, whatever is found in it afterwards was left behind by that test's
  // exports.
  void SetUp() override {
    FileSandbox::SetUp();
    temporary_ = path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary_));
    environment_.set("TMPDIR", QFile::encodeName(temporary_));
    SharedPageSetup::set(paperSetup(QPageSize::A4));
  }
  // Page setup and environment belong to the whole process, so both are put back before the
  // sandbox is torn down. The default QPageLayout is an invalid one, which clears the paper chosen
  // by the test.
  void TearDown() override {
    SharedPageSetup::set(QPageLayout());
    environment_.restore();
    FileSandbox::TearDown();
  }

  // Runs one printHTML to its end; the failure, if any.
  std::optional<ExportError> printHTML(const QString& html, const std::optional<QString>& saveTo,
                                       const std::optional<Color>& background = std::nullopt, QWidget* window = nullptr,
                                       const QString& probe = PagePrinter::contentProbeScript()) {
    int outcomes = 0;
    std::optional<ExportError> failure;
    // With a file in saveTo this exports; with nullopt it goes through the print panel on the
    // given window. The callback counts its calls, because arriving exactly once is part of what
    // every caller of this helper checks.
    PagePrinter::printHTML(html, saveTo, window, background, probe, [&](const std::optional<ExportError>& outcome) {
      ++outcomes;
      failure = outcome;
    });
    EXPECT_TRUE(testwait::until([&] { return outcomes > 0; }, 300000));
    // The event loop runs on for a moment after the first outcome, so that a second one would be
    // counted and the printer has time to leave the active list.
    testwait::run(20);
    EXPECT_EQ(outcomes, 1);
    EXPECT_TRUE(PagePrinter::activePrinters().isEmpty());
    return failure;
  }
  // Folders and hidden entries count as well, so any kind of leftover shows.
  QStringList temporaryEntries() const {
    return QDir(temporary_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  QString temporary_;
  testing::ScopedEnvironment environment_;
};

TEST(PagePrinterSetup, ProbeAndPrintableWidth) {
  // The exact length pins the script's text: any edit to the probe has to be repeated here.
  EXPECT_EQ(PagePrinter::contentProbeScript().size(), 186);
  EXPECT_TRUE(PagePrinter::contentProbeScript().startsWith("document.body && (/[^\\p{White_Space}"));

  for (const auto paper : {QPageSize::A4, QPageSize::Letter}) {
    const QPageLayout layout = PagePrinter::printLayout(paperSetup(paper));
    // A4 is 595 points wide, which leaves 595 - 108 = 487 between two margins of 54, and Letter
    // leaves 612 - 108 = 504. The web view must have that same width, so that the page is laid out
    // as wide as it prints.
    const double paperWidth = QPageSize(paper).size(QPageSize::Point).width();
    EXPECT_DOUBLE_EQ(PagePrinter::printableWidth(layout), paperWidth - 108) << paperWidth;
    EXPECT_EQ(layout.margins(QPageLayout::Point), QMarginsF(54, 54, 54, 54));
    PagePrinter printer(PagePrinter::printableWidth(layout));
    EXPECT_EQ(printer.webView()->view()->size(), QSize(qRound(paperWidth - 108), 800));
  }
  // The shared setup itself is never changed.
  SharedPageSetup::set(paperSetup(QPageSize::Letter));
  // The result is dropped on purpose. The call is made only to show that it leaves the shared
  // setup's zero margins as they were.
  PagePrinter::printLayout(SharedPageSetup::current());
  EXPECT_EQ(SharedPageSetup::current().margins(), QMarginsF());
  SharedPageSetup::set(QPageLayout());
}

TEST(PagePrinterSetup, FirstLoadOutcomeWinsAndPageScriptsStayOff) {
  PagePrinter printer(480);
  int outcomes = 0;
  std::optional<ExportError> first;
  // The title tells whether page script ran: both the script element and the handler of the broken
  // image would change it from "Own" to "ran".
  printer.load(
      "<!DOCTYPE html><html><head><title>Own</title></head><body><p>Text</p>"
      "<script>document.title='ran'</script><img src=x onerror=\"document.title='ran'\"></body></html>",
      [&](const std::optional<ExportError>& outcome) {
        ++outcomes;
        first = outcome;
      });
  ASSERT_TRUE(testwait::until([&] { return outcomes > 0; }, 60000));
  // The load has already reported success. A late failure and a stray print result must both be
  // ignored, leaving one outcome and no error.
  printer.resumeLoad(ExportError(PDFExportError::load));
  printer.resumePrint(false);
  EXPECT_EQ(outcomes, 1);
  EXPECT_EQ(first, std::nullopt);

  std::optional<QVariant> probe;
  // The probe still has to run through evaluate while the page's own scripts are off. Both halves
  // matter, as the export depends on the probe's answer.
  printer.webView()->evaluate(PagePrinter::contentProbeScript(), [&](const QVariant& value) { probe = value; });
  ASSERT_TRUE(testwait::until([&] { return probe.has_value(); }, 30000));
  EXPECT_EQ(*probe, QVariant(true));
  EXPECT_EQ(printer.webView()->title(), "Own");
}

TEST_F(PagePrinterTest, ExportsAndCleansUpOnEveryPath) {
  const QString pdf = path("Chosen.pdf");
  // A page that shows nothing gives a PDF all the same.
  EXPECT_EQ(printHTML("<!DOCTYPE html><html><body>\u200B \n</body></html>", pdf), std::nullopt);
  EXPECT_GE(PdfFile::open(pdf)->pageCount(), 1);
  EXPECT_TRUE(temporaryEntries().isEmpty()) << qPrintable(temporaryEntries().join(", "));

  // A probe that answers null: the page could not be prepared, the chosen file stays.
  write(pdf, "old bytes");
  const auto unprepared = printHTML("<html><body><p>Text</p></body></html>", pdf, std::nullopt, nullptr, "null");
  ASSERT_TRUE(unprepared);
  EXPECT_EQ(unprepared->description(), "The document could not be prepared for printing.");
  EXPECT_EQ(read(pdf), "old bytes");
  EXPECT_TRUE(temporaryEntries().isEmpty());
  // A probe that throws is the same failure.
  EXPECT_EQ(printHTML("<html><body><p>Text</p></body></html>", pdf, std::nullopt, nullptr, "undefinedName.x"),
            ExportError(PDFExportError::load));

  // A finishing failure: the write's own error.
  const auto unwritten = printHTML("<html><body><p>Text</p></body></html>", path("missing/Chosen.pdf"));
  ASSERT_TRUE(unwritten);
  // The variant must hold the write's FileError itself, not a general PDFExportError, so that the
  // description can name the real cause.
  EXPECT_TRUE(std::holds_alternative<FileError>(unwritten->value)) << qPrintable(unwritten->description());
  EXPECT_TRUE(temporaryEntries().isEmpty());

  // A page of more than 2 MB.
  QString large = QStringLiteral("<html><body>");
  while (large.size() < 2200 * 1024) large += QStringLiteral("<p>") + QString(1000, u'x') + QStringLiteral("</p>");
  large += QStringLiteral("<h1>The end</h1></body></html>");
  EXPECT_EQ(printHTML(large, pdf), std::nullopt);
  const auto text = testing::runPoppler("pdftotext", {pdf, "-"});
  if (text) {
    EXPECT_TRUE(text->output.contains("The end"));
  }
}

TEST_F(PagePrinterTest, TaskItemsShowTheirBoxWithoutABulletInTheEngine) {
  const QString markdown = QStringLiteral("# Tasks\n\n- [x] Done\n- [ ] Open\n- Plain\n");
  // The box must look the same in the plain look and in the themed one; only the text colour it
  // borrows may differ.
  for (const bool plain : {false, true}) {
    const ExportLook look = ExportLook::make(plain, {{"editorTheme", "sumi"}});
    PagePrinter printer(480);
    // The outer optional tells whether the callback has come, the inner one whether it brought an
    // error. A plain optional could not tell success from still waiting.
    std::optional<std::optional<ExportError>> loaded;
    printer.load(ExportPage::html(markdown, "Tasks", std::nullopt, look, false, false),
                 [&](const std::optional<ExportError>& outcome) { loaded = outcome; });
    ASSERT_TRUE(testwait::until([&] { return loaded.has_value(); }, 60000));
    ASSERT_EQ(*loaded, std::nullopt);
    // Each item's marker, then its box's border colour and whether it is drawn by the page.
    std::optional<QVariant> styles;
    // Gives one string per list item: the marker style, a bar, then the box's appearance and
    // border colour. An item without a box has nothing after the bar, hence the expected "disc | "
    // for the plain item.
    printer.webView()->evaluate(
        "Array.from(document.querySelectorAll('li')).map(li => { const s = getComputedStyle(li);"
        " const box = li.querySelector('input'); const b = box && getComputedStyle(box);"
        " return [s.listStyleType, b ? b.appearance + ' ' + b.borderTopColor : ''].join(' | '); })",
        [&](const QVariant& value) { styles = value; });
    ASSERT_TRUE(testwait::until([&] { return styles.has_value(); }, 30000));
    const QColor text = look.textColor().toQColor().toRgb();
    // An appearance of "none" means the style sheet draws the box and not the engine's native
    // control. Its border has to match the text colour, written the way computed styles print it.
    const QString border = QStringLiteral("none rgb(%1, %2, %3)").arg(text.red()).arg(text.green()).arg(text.blue());
    EXPECT_EQ(styles->toStringList(), QStringList({QStringLiteral("none | ") + border,
                                                   QStringLiteral("none | ") + border, QStringLiteral("disc | ")}))
        << plain;
  }
}

// How far down each page its lowest word reaches, as a share of the
// printable height (54-point margins); none without poppler.
std::optional<std::vector<double>> pageFills(const QString& pdf) {
  const auto boxes = testing::runPoppler("pdftotext", {"-bbox", pdf, "-"});
  if (!boxes) return std::nullopt;
  // One pattern finds page and word tags in the order they appear. A page tag fills group 1 and
  // opens a new entry; a word tag fills group 2 and can only raise the latest entry.
  static const QRegularExpression mark(
      QStringLiteral("<page width=\"[0-9.]+\" height=\"([0-9.]+)\"|<word [^>]*yMax=\"([0-9.]+)\""));
  std::vector<double> fills;
  double height = 0;
  for (auto it = mark.globalMatch(boxes->output); it.hasNext();) {
    const QRegularExpressionMatch found = it.next();
    if (found.hasCaptured(1)) {
      height = found.captured(1).toDouble();
      fills.push_back(0);
    } else if (!fills.empty() && height > 108) {
      // On a page 842 points high, a lowest word ending at 421 gives (421 - 54) / (842 - 108) =
      // 0.5. A page without words keeps 0.
      fills.back() = std::max(fills.back(), (found.captured(2).toDouble() - 54) / (height - 108));
    }
  }
  return fills;
}

TEST_F(PagePrinterTest, TallBlocksBreakInsideAndLeaveNoPageNearlyEmpty) {
  // A short start, then a listing, a quote and a table each taller than
  // what is left of a page, and a short listing that stays whole.
  QString markdown = QStringLiteral("# Report\n\nA short introduction.\n\n## Listing\n\n```\n");
  // Ninety lines of code, thirty quoted paragraphs and fifty table rows force breaks inside each
  // kind of block. If blocks were moved whole to the next page, the page before would stay nearly
  // empty.
  for (int i = 1; i <= 90; ++i) markdown += QStringLiteral("line %1 of the listing\n").arg(i);
  markdown += QStringLiteral("```\n\n");
  for (int i = 1; i <= 30; ++i) markdown += QStringLiteral("> Quoted paragraph %1.\n>\n").arg(i);
  markdown += QStringLiteral("\n## Table\n\n| Column | Value |\n|---|---|\n");
  for (int i = 1; i <= 50; ++i) markdown += QStringLiteral("| row %1 | %2 |\n").arg(i).arg(i * 7);
  markdown += QStringLiteral("\n## Short\n\n```\nshort one\nshort two\nshort three\n```\n\nThe end.\n");
  const QString pdf = path("Report.pdf");
  const ExportLook look = ExportLook::make(false, {{"editorTheme", "sumi"}});
  ASSERT_EQ(printHTML(ExportPage::html(markdown, "Report", std::nullopt, look, false, false), pdf), std::nullopt);
  const std::optional<std::vector<double>> fills = pageFills(pdf);
  if (!fills) GTEST_SKIP() << "no pdftotext";
  ASSERT_GE(fills->size(), 3u);
  // The last page is left out, as it may rightly be short. On A4 a share of 0.2 means that the
  // lowest word ends about 200 points or more from the top.
  for (std::size_t page = 0; page + 1 < fills->size(); ++page)
    EXPECT_GE((*fills)[page], 0.2) << "page " << page + 1 << " of " << fills->size();

  const auto text = testing::runPoppler("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text);
  // pdftotext ends every page with a form feed, so the last piece is empty. It passes the checks
  // below: splitting it still gives one empty line, and neither of the short listing's lines is in
  // it.
  const QStringList pages = text->output.split(u'\f');
  for (const QString& page : pages) {
    // A heading never ends a page, and the short listing is on one page.
    const QStringList lines = page.trimmed().split(u'\n');
    for (const QString& heading : {QStringLiteral("Listing"), QStringLiteral("Table"), QStringLiteral("Short")})
      EXPECT_NE(lines.last().trimmed(), heading);
    // The two sides agree when a page has both the first and the last line of the short listing or
    // neither, and differ when the listing is split.
    EXPECT_EQ(page.contains(QStringLiteral("short one")), page.contains(QStringLiteral("short three")));
  }
}

// The engine draws a character no installed face has as nothing: the log
// names each such character once, and a page every face covers logs nothing.
TEST_F(PagePrinterTest, CharactersNoInstalledFaceHasAreNamedInTheLog) {
  const testspelling::WarningCapture capture;
  // Other warnings may be logged during an export, so only those with this phrase are counted.
  const auto blankWarnings = [] {
    QStringList found;
    for (const QString& warning : testspelling::WarningCapture::warnings())
      if (warning.contains(QStringLiteral("which no installed font has"))) found << warning;
    return found;
  };
  // The list is shared and keeps growing, so it is emptied before each export to tie the warnings
  // to that one page.
  testspelling::WarningCapture::warnings().clear();
  EXPECT_EQ(printHTML(QStringLiteral("<html><body><p>Latin 中文 and 中文 again</p></body></html>"), path("Blank.pdf")),
            std::nullopt);
  // The two characters occur twice on the page but are reported in one warning and counted as 2.
  // This needs a machine without a CJK face, while the font test below needs one.
  ASSERT_EQ(blankWarnings().size(), 1) << qPrintable(testspelling::WarningCapture::warnings().join(u'\n'));
  EXPECT_TRUE(blankWarnings().first().startsWith(
      QStringLiteral("The page shows 2 characters blank, which no installed font has: 中文 (install")))
      << qPrintable(blankWarnings().first());
  testspelling::WarningCapture::warnings().clear();
  EXPECT_EQ(printHTML(QStringLiteral("<html><body><p>Latin, Ελληνικά, Русский</p></body></html>"), path("Drawn.pdf")),
            std::nullopt);
  EXPECT_TRUE(blankWarnings().isEmpty()) << qPrintable(blankWarnings().join(u'\n'));
}

// Run with the CJK face of NORVEL_TEST_CJK_FONT beside DejaVu (tests/CMakeLists.txt).
using PagePrinterFontTest = PagePrinterTest;

// A theme that names families this machine lacks, over Chinese, Japanese and
// Latin text: each character is drawn in an installed face that has it, and
// that face is embedded. pdftotext alone cannot tell, since it reads the
// characters of glyphs no face drew as well.
TEST_F(PagePrinterFontTest, TextInMissingFamiliesIsDrawnInAnInstalledFace) {
  // Without this variable there may be no CJK face at all, and the test would then report a lack
  // on the machine as a failure of the export.
  if (!qEnvironmentVariableIsSet("NORVEL_TEST_CJK_FONT")) {
    GTEST_SKIP() << "no CJK face to draw with (scripts/setup-deps installs fonts-wqy-microhei)";
  }
  ExportLook look = ExportLook::make(false, {{"editorTheme", "sumi"}});
  // Neither name should match an installed family, so body and heading text both depend on the
  // fallback.
  look.theme.textFont = QStringLiteral("Absent Text Face");
  look.theme.headingFont = QStringLiteral("Absent Heading Face");
  const QString markdown = QStringLiteral(
      "# 标题 Heading\n\n中文文本 and 日本語のテキスト in *斜体 italic* and **粗体 bold**.\n\n`代码 code`\n");
  const QString pdf = path("Fonts.pdf");
  ASSERT_EQ(printHTML(ExportPage::html(markdown, "Fonts", std::nullopt, look, false, false), pdf), std::nullopt);
  const auto text = testing::runPoppler("pdftotext", {pdf, "-"});
  const auto fonts = testing::runPoppler("pdffonts", {pdf});
  if (!text || !fonts) GTEST_SKIP() << "poppler-utils is not installed";
  // One sample for each style: heading, body, italic, bold and code. The samples have no spaces
  // because the PDF's text is stripped of them before the search.
  for (const char* words : {"标题Heading", "中文文本and日本語のテキスト", "斜体italic", "粗体bold", "代码code"}) {
    EXPECT_TRUE(withoutSpaces(text->output).contains(QString::fromUtf8(words))) << words << "\n"
                                                                                << qPrintable(text->output);
  }
  // One line per face after the two header lines, ending in its "emb", "sub"
  // and "uni" columns and its object number: a CJK face besides DejaVu's, and
  // every face embedded.
  QStringList faces;
  // The first two lines are the column titles and a rule. The empty line at the end is dropped by
  // the check on the number of fields.
  for (const QString& line : fonts->output.split(u'\n').mid(2)) {
    const QStringList fields = line.simplified().split(u' ');
    if (fields.size() < 6) continue;
    faces << fields.first();
    // Columns are counted from the end because a font type such as "CID TrueType" contains a space
    // and shifts those after it. The object number takes two fields, "uni" and "sub" one each,
    // which puts "emb" fifth from the end.
    EXPECT_EQ(fields.at(fields.size() - 5), "yes") << "not embedded: " << qPrintable(line);
  }
  const auto notDejaVu = [](const QString& face) { return !face.contains(QStringLiteral("DejaVu")); };
  // Together the two checks ask for a mixture: at least one face that is not DejaVu for the CJK
  // text, and at least one DejaVu face for the rest.
  EXPECT_TRUE(std::any_of(faces.cbegin(), faces.cend(), notDejaVu)) << qPrintable(fonts->output);
  EXPECT_FALSE(std::all_of(faces.cbegin(), faces.cend(), notDejaVu)) << qPrintable(fonts->output);
}

TEST_F(PagePrinterTest, ThePdfIsTitledByItsFirstHeadingElseByThePage) {
  struct Case {
    QString html;
    QString title;
  };
  // The first case puts an h2 before an h1, so the first heading in the page wins and not the
  // highest. It also expects inner markup to be dropped and runs of white space, line breaks
  // included, to become one space.
  const Case cases[] = {
      {"<html><head><title>File</title></head><body><p>Intro</p><h2>The  <em>first</em>\nheading</h2>"
       "<h1>Later</h1></body></html>",
       "The first heading"},
      {"<html><head><title>File name</title></head><body><p>No heading</p></body></html>", "File name"},
  };
  for (const Case& c : cases) {
    const QString pdf = path("Titled.pdf");
    ASSERT_EQ(printHTML(c.html, pdf), std::nullopt);
    const auto file = PdfFile::open(pdf);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->information("/Title"), c.title);
    EXPECT_EQ(file->information("/Creator"), DefaultFolder::appName());
    if (const auto info = testing::runPoppler("pdfinfo", {pdf})) {
      // The title goes into the pattern unescaped, so the titles in the table must not contain
      // characters special to regular expressions.
      EXPECT_TRUE(info->output.contains(QRegularExpression(QStringLiteral("Title:\\s+") + c.title + u'\n')))
          << qPrintable(info->output);
    }
  }
}

TEST_F(PagePrinterTest, TwoExportsStartedTogetherEachFinishWithTheirOwnFile) {
  std::vector<std::optional<ExportError>> outcomes;
  // Both exports start before the event loop runs again, so they overlap for certain.
  for (const char* name : {"One", "Two"}) {
    PagePrinter::printHTML(QStringLiteral("<html><body><h1>%1</h1></body></html>").arg(name),
                           path(QStringLiteral("%1.pdf").arg(name)), nullptr, std::nullopt,
                           [&](const std::optional<ExportError>& outcome) { outcomes.push_back(outcome); });
  }
  // Each printer is listed as active before printHTML returns.
  EXPECT_EQ(PagePrinter::activePrinters().size(), 2);
  // Outcomes are stored in the order they arrive, so an index does not say which export it belongs
  // to. That is enough here, as both must succeed; the files are told apart by their text below.
  ASSERT_TRUE(testwait::until([&] { return outcomes.size() == 2; }, 120000));
  EXPECT_EQ(outcomes[0], std::nullopt);
  EXPECT_EQ(outcomes[1], std::nullopt);
  for (const char* name : {"One", "Two"}) {
    const auto text = testing::runPoppler("pdftotext", {path(QStringLiteral("%1.pdf").arg(name)), "-"});
    if (text) {
      EXPECT_EQ(text->output.trimmed(), name);
    }
  }
  testwait::run(20);
  EXPECT_TRUE(temporaryEntries().isEmpty());
  EXPECT_TRUE(PagePrinter::activePrinters().isEmpty());
}

TEST_F(PagePrinterTest, HostileDocumentLoadsNothingAndLeavesNoScript) {
  QTcpServer server;
  // No port is given, so the system picks a free one. It goes into both image addresses of the
  // document, which makes any attempt to load them show up as a connection.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      ++connections;
      socket->close();
    }
  });
  const QString markdown =
      QStringLiteral(
          "# Hostile\n\n<script>document.title='ran'</script>\n\n<img src=x onerror=alert(1)>\n\n"
          "<iframe src=https://example.com>\n\n[a](javascript:alert(1)) [b](JaVaScRiPt:alert(2)) "
          "[d](https://example.com)\n\n<a href=\"javascript:alert(3)\">c</a>\n\n![r](http://127.0.0.1:%1/r.png)\n\n"
          "![f](file:///etc/hostname)\n\n<img src=\"http://127.0.0.1:%1/raw.png\">\n")
          .arg(server.serverPort());
  const QString page = ExportPage::html(markdown, "Hostile", std::nullopt, ExportLook::make(false, {}), false, false);
  const QString pdf = path("Hostile.pdf");
  EXPECT_EQ(printHTML(page, pdf), std::nullopt);
  // The export is already over. The extra time lets a late request reach the server before the
  // count is read.
  testwait::run(100);
  EXPECT_EQ(connections, 0);
  const PdfScripts scripts = pdfScripts(pdf);
  EXPECT_FALSE(scripts.scriptKey);
  // An empty list would let the loop below pass without checking anything, so at least the
  // ordinary link has to be there.
  EXPECT_FALSE(scripts.uris.isEmpty()) << "the page's own link stays";
  // The comparison ignores case and leading space, so it also covers the mixed-case link in the
  // document.
  for (const QString& uri : scripts.uris) EXPECT_FALSE(uri.trimmed().startsWith("javascript", Qt::CaseInsensitive));
}

TEST_F(PagePrinterTest, PrintsThroughThePanelOnAVisibleWindow) {
  // The scope stands in for the print panel: it records the window of each panel and answers from
  // the queue printAnswers. With an empty queue the panel counts as cancelled.
  nv::testing::ScriptedDialogsScope dialogs;
  const QString html = QStringLiteral("<html><body><h1>Printed</h1></body></html>");

  // No visible window: no panel, no error.
  EXPECT_EQ(printHTML(html, std::nullopt), std::nullopt);
  EXPECT_TRUE(dialogs->printPanels.empty());

  QWidget window;
  window.resize(400, 300);
  window.show();
  // A cancelled panel: nothing printed, nothing reported.
  EXPECT_EQ(printHTML(html, std::nullopt, std::nullopt, &window), std::nullopt);
  ASSERT_EQ(dialogs->printPanels.size(), 1u);
  EXPECT_EQ(dialogs->printPanels[0], &window);

  // Printed to a file on the paper chosen in the panel: vector text inside
  // the margins, titled, and the same pages as a PDF export at that paper.
  const QString printed = path("Printed.pdf");
  // The answer plays the user's part: it sets up the printer the way the panel would, here as a
  // PDF file on Letter paper, and returns true for Print.
  dialogs->printAnswers.push_back([&](QPrinter* printer) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printed);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    return true;
  });
  EXPECT_EQ(printHTML(html, std::nullopt, std::nullopt, &window), std::nullopt);
  ASSERT_EQ(dialogs->printPanels.size(), 2u);
  const auto file = PdfFile::open(printed);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->pageCount(), 1);
  // The shared setup is still A4, 595 points wide, so a width of 612 can come only from the paper
  // chosen in the panel.
  EXPECT_NEAR(file->mediaBox(0).value_or(QRectF()).width(), 612, 1);
  EXPECT_EQ(file->information("/Title"), "Printed");
  EXPECT_TRUE(temporaryEntries().isEmpty());
  if (const auto text = testing::runPoppler("pdftotext", {printed, "-"})) {
    EXPECT_EQ(text->output.trimmed(), "Printed");
  }
  if (const auto first = firstWordPosition(printed)) {
    // The margin is 54 points, with one point allowed for rounding. The upper limit on x shows
    // that the text starts at the margin and is neither shifted nor scaled inwards.
    EXPECT_GE(first->x(), 53);
    EXPECT_GE(first->y(), 53);
    EXPECT_LT(first->x(), 60);
  }
  // An export shows no panel and takes its paper from the shared setup, so that has to be Letter
  // as well before the two files can be compared.
  SharedPageSetup::set(paperSetup(QPageSize::Letter));
  const QString exported = path("Exported.pdf");
  EXPECT_EQ(printHTML(html, exported), std::nullopt);
  // Without poppler both positions are nullopt and compare equal, so the line needs no guard.
  EXPECT_EQ(firstWordPosition(exported), firstWordPosition(printed));
  EXPECT_EQ(PdfFile::open(exported)->pageCount(), 1);
  SharedPageSetup::set(paperSetup(QPageSize::A4));

  // Cancelled from its progress: the run ends, nothing is written.
  const QString cancelled = path("Cancelled.pdf");
  // This answer leaves the paper alone; only the file name matters, since the file must never
  // appear.
  dialogs->printAnswers.push_back([&](QPrinter* printer) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(cancelled);
    return true;
  });
  // A long page, so that its PDF is still being made when Cancel comes.
  QString longPage = QStringLiteral("<html><body><h1>Long</h1>");
  for (int i = 0; i < 3000; ++i) longPage += QStringLiteral("<p>Paragraph %1 of a long page.</p>").arg(i);
  longPage += QStringLiteral("</body></html>");
  int cancelOutcomes = 0;
  PagePrinter::printHTML(longPage, std::nullopt, &window, std::nullopt, [&](const std::optional<ExportError>& outcome) {
    ++cancelOutcomes;
    // A cancelled run reports no error, just like a cancelled panel.
    EXPECT_EQ(outcome, std::nullopt);
  });
  QProgressDialog* progress = nullptr;
  // The progress dialog is a child of the window and appears some time after the call, so the
  // search is repeated until it turns up.
  ASSERT_TRUE(testwait::until([&] { return (progress = window.findChild<QProgressDialog*>()) != nullptr; }, 300000));
  EXPECT_EQ(progress->labelText(), "Printing…");
  auto* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  ASSERT_TRUE(testwait::until([&] { return cancelOutcomes > 0; }, 300000));
  testwait::run(20);
  EXPECT_EQ(cancelOutcomes, 1);
  // The printer was accepted and had its output file set, yet cancelling must come before anything
  // is written to it.
  EXPECT_FALSE(QFile::exists(cancelled));
  EXPECT_TRUE(PagePrinter::activePrinters().isEmpty());
  EXPECT_TRUE(temporaryEntries().isEmpty());

  // The window closes while its page prints: the progress went with it, and
  // the outcome still arrives once.
  auto* closing = new QWidget;
  closing->resize(400, 300);
  closing->show();
  dialogs->printAnswers.push_back([&](QPrinter* printer) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path("Closed.pdf"));
    return true;
  });
  int outcomes = 0;
  PagePrinter::printHTML(html, std::nullopt, closing, std::nullopt,
                         [&](const std::optional<ExportError>&) { ++outcomes; });
  // The page is short and may finish before its dialog is ever seen. Accepting an outcome as well
  // keeps the wait from running to its limit in that case.
  ASSERT_TRUE(testwait::until([&] { return closing->findChild<QProgressDialog*>() != nullptr || outcomes > 0; }));
  // Deleting the window deletes its child dialog too, while the printer may still be working. The
  // printer must not touch either afterwards and still has to report once.
  delete closing;
  EXPECT_TRUE(testwait::until([&] { return outcomes > 0; }, 300000));
  testwait::run(20);
  EXPECT_EQ(outcomes, 1);
  EXPECT_TRUE(PagePrinter::activePrinters().isEmpty());
}

TEST_F(PagePrinterTest, CorpusDocumentsBecomePdfsInTheDarkTheme) {
  const auto documents = test::corpusDocuments();
  if (documents.empty()) GTEST_SKIP() << "no corpus";
  const ExportLook look = ExportLook::make(false, {{"editorTheme", "sumi"}});
  const Color background = look.pageBackground();
  const QColor expected = background.toQColor().toRgb();
  // Holds the page count of the longest document, not the highest count. It must exceed 1 at the
  // end, so that the corpus run is known to cover page breaks.
  int longestPages = 0;
  qsizetype longest = 0;
  for (const auto& [name, markdown] : documents) {
    SCOPED_TRACE(name.toStdString());
    const QString page = ExportPage::html(markdown, name, std::nullopt, look, false, false);
    const QString pdf = path(name + QStringLiteral(".pdf"));
    ASSERT_EQ(printHTML(page, pdf, background), std::nullopt);

    const auto file = PdfFile::open(pdf);
    ASSERT_NE(file, nullptr);
    const auto raster = PdfRaster::open(pdf);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->pageCount(), file->pageCount());
    if (const auto info = testing::runPoppler("pdfinfo", {pdf})) {
      EXPECT_TRUE(info->output.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(file->pageCount()))))
          << qPrintable(info->output);
    }
    if (markdown.size() > longest) {
      longest = markdown.size();
      longestPages = file->pageCount();
    }
    for (int index = 0; index < file->pageCount(); ++index) {
      // A missing media box becomes an empty rectangle, which fails the size checks with the
      // page's index instead of ending the test.
      const QRectF box = file->mediaBox(index).value_or(QRectF());
      EXPECT_NEAR(box.width(), 595.28, 1) << index;
      EXPECT_NEAR(box.height(), 841.89, 1) << index;
    }
    // A margin pixel of the first page has the theme's background.
    const QImage first = raster->render(0, QSize(298, 421)).convertToFormat(QImage::Format_RGB32);
    const QColor margin = first.pixelColor(4, 4);
    // The tolerance of 6 is summed over the three channels, two steps each.
    EXPECT_LE(std::abs(margin.red() - expected.red()) + std::abs(margin.green() - expected.green()) +
                  std::abs(margin.blue() - expected.blue()),
              6)
        << qPrintable(margin.name());
    // The headings, in order.
    if (const auto text = testing::runPoppler("pdftotext", {pdf, "-"})) {
      const QString flat = withoutSpaces(text->output);
      qsizetype from = 0;
      for (const QString& heading : headingTexts(page)) {
        const qsizetype at = flat.indexOf(withoutSpaces(heading), from);
        EXPECT_GE(at, 0) << qPrintable(heading);
        // The next search starts from this match, so a heading that comes earlier in the PDF than
        // its predecessor is not found. A missing heading leaves the position alone, and the ones
        // after it are still checked on their own.
        if (at >= 0) from = at;
      }
    }
    // The prefix covers http and https links. Only documents that contain one must have link
    // annotations, so a document without links passes.
    if (page.contains(QStringLiteral("<a href=\"http"))) {
      EXPECT_GT(linkAnnotationCount(pdf), 0);
    }
  }
  EXPECT_GT(longestPages, 1);
  EXPECT_TRUE(temporaryEntries().isEmpty());

  // Letter paper gives Letter pages.
  SharedPageSetup::set(paperSetup(QPageSize::Letter));
  const QString letter = path("Letter.pdf");
  // The look and background are the same as before. Only the shared paper has changed, so the new
  // page size must come from there.
  ASSERT_EQ(printHTML(ExportPage::html(documents.front().second, "Letter", std::nullopt, look, false, false), letter,
                      background),
            std::nullopt);
  const auto file = PdfFile::open(letter);
  ASSERT_NE(file, nullptr);
  for (int index = 0; index < file->pageCount(); ++index) {
    EXPECT_NEAR(file->mediaBox(index).value_or(QRectF()).width(), 612, 1);
    EXPECT_NEAR(file->mediaBox(index).value_or(QRectF()).height(), 792, 1);
  }
}

}  // namespace
}  // namespace nv
