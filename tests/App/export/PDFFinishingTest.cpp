// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>

#include "App/export/PDFFinishing.h"
#include "Platform/pdf/PdfFile.h"
#include "Platform/pdf/PdfRaster.h"
#include "Platform/runtime/Localization.h"
#include "tests/support/FileSandbox.h"
#include "tests/support/PdfFixtures.h"

namespace nv {
namespace {

using platform::Color;
using platform::FileError;
using platform::FileErrorCode;
using platform::PdfFile;
using platform::PdfRaster;
using testing::PdfFixturePage;

// A fill colour in content-stream text that every renderer turns into
// exactly these bytes, whether it rounds or truncates.
QByteArray fillColor(int red, int green, int blue) {
  // The added quarter keeps the component clear of a byte boundary. 30 is written as 30.25 / 255 =
  // 0.11862745, which scales back to about 30.25, so rounding and truncating both give 30. The
  // callers here stay at 252 or below, which keeps the result under 1.
  auto component = [](int value) { return QByteArray::number((value + 0.25) / 255, 'f', 8); };
  return component(red) + ' ' + component(green) + ' ' + component(blue) + " rg ";
}
QByteArray pageFill(int red, int green, int blue) { return fillColor(red, green, blue) + "0 0 612 792 re f"; }

const char* const darkBackground = "#1E1E1E";  // (30, 30, 30)

// A null pointer stands for "no background" and gives nullopt. Callers that dereference the result
// must therefore pass a colour string that parses.
std::optional<Color> colorFromHex(const char* hex) {
  if (!hex) return std::nullopt;
  return Color::fromHex(QString::fromLatin1(hex));
}

class PDFFinishingTest : public testing::FileSandbox {
 protected:
  // The counter goes up before the name is built, so the first file is printed-1.pdf and a test
  // can hold several fixtures without one replacing another. An empty list asks for a PDF without
  // pages.
  QString fixture(const std::vector<PdfFixturePage>& pages) {
    const QString file = path(QStringLiteral("printed-%1.pdf").arg(++made_));
    testing::writeFixturePdf(file, pages);
    return file;
  }
  // The name is the same on each call, so a test that loops starts every round from known bytes
  // instead of the last round's result.
  QString destination(const QByteArray& oldBytes = "old destination bytes") {
    const QString file = path("Chosen.pdf");
    write(file, oldBytes);
    return file;
  }
  // Pages count from 0. A file that does not open, or a page past the end, gives an invalid
  // QColor, so the caller's comparison with a real colour fails without a crash.
  static QColor corner(const QString& file, int page) {
    const auto raster = PdfRaster::open(file);
    if (!raster || page >= raster->pageCount()) return {};
    return raster->render(page, QSize(40, 40)).pixelColor(1, 1);
  }
  // Hidden files are listed too, since QDir leaves out dot files by default. Only the sandbox's
  // top folder is searched, which is where destination() puts the chosen file.
  QStringList leftovers() const { return QDir(path("")).entryList({"*.sb-*", "*.tmp"}, QDir::Files | QDir::Hidden); }

  int made_ = 0;
};

TEST(PDFExportErrorTest, DescribesEachCase) {
  EXPECT_EQ(PDFExportError(PDFExportError::load).description(), "The document could not be prepared for printing.");
  EXPECT_EQ(PDFExportError(PDFExportError::emptyOutput).description(),
            "The PDF export did not produce any document content.");
  EXPECT_NE(PDFExportError(PDFExportError::load), PDFExportError(PDFExportError::emptyOutput));
  EXPECT_EQ(failureDescription(PDFExportError(PDFExportError::emptyOutput)),
            "The PDF export did not produce any document content.");

  // The language is shared by the whole process. The text is fetched and English restored before
  // the comparison, so later tests see English whatever the comparison gives.
  ASSERT_TRUE(platform::Localization::setLanguage(QStringLiteral("ja")));
  const QString japanese = PDFExportError(PDFExportError::emptyOutput).description();
  platform::Localization::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(japanese, QString::fromUtf8("PDF の書き出しで書類の内容が作成されませんでした。"));
}

TEST(PDFPixelTestSizeTest, LongerSideIsFourHundredPixels) {
  // The shorter side is rounded up: 612 / 792 * 400 is 309.09 and gives 310, where rounding to
  // nearest would give 309.
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, 612, 792)), QSize(310, 400));
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, 842, 595)), QSize(400, 283));
  // The origin plays no part, and a page smaller than the target is scaled up.
  EXPECT_EQ(pdfPixelTestSize(QRectF(10, 10, 100, 100)), QSize(400, 400));
  // A side that is zero, infinite or not a number gives no size at all, so there is nothing to
  // render at.
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, 0, 792)), std::nullopt);
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, 612, 0)), std::nullopt);
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, qInf(), 792)), std::nullopt);
  EXPECT_EQ(pdfPixelTestSize(QRectF(0, 0, qQNaN(), 792)), std::nullopt);
}

struct VisibleContentCase {
  const char* name;
  std::vector<PdfFixturePage> pages;
  const char* background;
  // One page with visible content is enough for the whole document. A page whose content does not
  // parse adds nothing, not even the text ahead of the error, but a good page after it still
  // counts.
  bool visible;
};

TEST_F(PDFFinishingTest, VisibleContentFollowsThePaintFillAndPixelRules) {
  // The distance is judged per channel, not as a sum: (33, 33, 33) is 9 away from (30, 30, 30) in
  // total and still counts as background, while (34, 30, 30) is only 4 away and is visible.
  // Near-white likewise needs all three channels at 252; a single 251 makes the fill visible.
  const std::vector<VisibleContentCase> cases = {
      {"text", {{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}}, "#FFFFFF", true},
      {"nothing drawn", {{""}, {"q 1 0 0 1 0 0 cm Q"}}, "#FFFFFF", false},
      {"fill in the background", {{pageFill(30, 30, 30)}}, darkBackground, false},
      {"fill 4 away in one channel", {{pageFill(34, 30, 30)}}, darkBackground, true},
      {"fill 3 away in every channel", {{pageFill(33, 33, 33)}}, darkBackground, false},
      {"near-white fill on dark", {{pageFill(252, 252, 252)}}, darkBackground, false},
      {"fill just below near-white", {{pageFill(251, 252, 252)}}, darkBackground, true},
      {"black fill on white", {{pageFill(0, 0, 0)}}, "#FFFFFF", true},
      // Paint operators answer without the pixel test: this stroke is drawn in
      // the background colour and the image does not exist.
      {"stroke only", {{"0.1176 0.1176 0.1176 RG 0 0 m 100 100 l S"}}, darkBackground, true},
      {"image only", {{"/Missing Do"}}, darkBackground, true},
      {"unparsable stream, then text",
       {{"x\x9c no flate data", {612, 792}, true}, {"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}},
       "#FFFFFF",
       true},
      {"text before a syntax error", {{"BT /F1 12 Tf 72 700 Td (Hello) Tj ) ET"}}, "#FFFFFF", false},
      {"fill on an empty media box", {{pageFill(0, 0, 0), {0, 792}}}, "#FFFFFF", false},
      {"blank pages, then a landscape fill",
       {{""}, {pageFill(30, 30, 30)}, {pageFill(0, 0, 0), {842, 595}}},
       darkBackground,
       true},
  };
  for (const VisibleContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = PdfFile::open(fixture(c.pages));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pdfHasVisibleContent(*file, *colorFromHex(c.background)), c.visible);
  }
}

TEST_F(PDFFinishingTest, OnlyABackgroundOtherThanWhiteIsPainted) {
  struct Case {
    const char* background;
    bool painted;
  };
  // The last case is one step from white in a single channel, so the comparison with white has to
  // be exact, without the tolerance used for visible content.
  for (const Case& c : {Case{nullptr, false}, Case{"#FFFFFF", false}, Case{"#FEFFFF", true}}) {
    SCOPED_TRACE(c.background ? c.background : "none");
    const QString printed = fixture({{"BT /F1 12 Tf 72 400 Td (Hello) Tj ET"}});
    // The bytes are taken before finishing because finishing may rewrite the printed file itself.
    const QByteArray before = read(printed);
    const QString chosen = destination();
    ASSERT_TRUE(finishPDFExport(printed, chosen, colorFromHex(c.background), true));
    if (c.painted) {
      EXPECT_NE(read(chosen), before);
      EXPECT_EQ(corner(chosen, 0), QColor(254, 255, 255));
    } else {
      EXPECT_EQ(read(chosen), before);
    }
    // Painted or not, both files end up equal: the background goes into the printed file, and the
    // destination receives the same bytes.
    EXPECT_EQ(read(chosen), read(printed));
  }
}

TEST_F(PDFFinishingTest, NoPagesIsEmptyOutputAndTheDestinationKeepsItsBytes) {
  const QString notPdf = path("text.pdf");
  write(notPdf, "These bytes are not a PDF file.\n");
  // Three ways to have no pages: no file, a valid PDF with an empty page list, and bytes that are
  // not a PDF. All must end in the same error.
  for (const QString& printed : {path("missing.pdf"), fixture({}), notPdf}) {
    SCOPED_TRACE(printed.toStdString());
    const QString chosen = destination();
    // The flag makes no difference here. It excuses pages that show nothing, not a document that
    // has no pages.
    for (bool expectContent : {true, false}) {
      const auto finished = finishPDFExport(printed, chosen, colorFromHex(darkBackground), expectContent);
      ASSERT_FALSE(finished);
      EXPECT_EQ(finished.error(), PDFExportFailure(PDFExportError::emptyOutput));
    }
    EXPECT_EQ(read(chosen), "old destination bytes");
  }
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PDFFinishingTest, DestinationInAMissingFolderFailsAndLeavesNothing) {
  const QString printed = fixture({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}});
  const QString chosen = path("missing/Chosen.pdf");
  const auto finished = finishPDFExport(printed, chosen, std::nullopt, true);
  ASSERT_FALSE(finished);
  // The error is a variant, so this check has to come before std::get, which throws when the
  // variant holds the other kind.
  ASSERT_TRUE(std::holds_alternative<FileError>(finished.error()));
  EXPECT_TRUE(std::get<FileError>(finished.error()).isNoSuchFile());
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(PDFFinishingTest, AFailedRepaintWriteIsAWriteErrorAndLeavesTheFile) {
  const QString printed = fixture({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}});
  const QByteArray before = read(printed);
  bool asked = false;
  // The third argument replaces the step that writes the file. This one writes nothing and reports
  // an I/O error, which must come back to the caller as fileWriteUnknown.
  const auto painted = paintPDFBackground(printed, *colorFromHex(darkBackground), [&](PdfFile&, const QString& file) {
    asked = true;
    return platform::FileResult<void>(FileError::posix(EIO, file));
  });
  // Without this check, a failure that came before the write would look the same as the one under
  // test.
  EXPECT_TRUE(asked);
  ASSERT_FALSE(painted);
  EXPECT_TRUE(painted.error().is(FileErrorCode::fileWriteUnknown));
  EXPECT_EQ(read(printed), before);

  // What cannot be opened, or has no pages, is left alone without an error.
  write(path("text.pdf"), "not a PDF");
  EXPECT_TRUE(paintPDFBackground(path("text.pdf"), Color::black()));
  EXPECT_EQ(read(path("text.pdf")), "not a PDF");
  EXPECT_TRUE(paintPDFBackground(fixture({}), Color::black()));
}

TEST_F(PDFFinishingTest, DocumentInformationIsWrittenAndKeptByTheRepaint) {
  const QString printed = fixture({{"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}});
  // The title goes beyond Latin-1, which tests the text encoding. The author is empty, and below
  // that must mean no /Author entry at all, not an empty one.
  ASSERT_TRUE(writePDFDocumentInfo(printed, {QStringLiteral("Caf\u00e9 \u65e5\u8a18"), QString(), "Norvel"}));
  // The repaint comes second on purpose: it rewrites the file and has to carry the information
  // over.
  ASSERT_TRUE(paintPDFBackground(printed, *colorFromHex(darkBackground)));
  const auto file = PdfFile::open(printed);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->information("/Title"), QStringLiteral("Caf\u00e9 \u65e5\u8a18"));
  EXPECT_EQ(file->information("/Author"), std::nullopt);
  EXPECT_EQ(file->information("/Creator"), "Norvel");

  // Only the title follows from the argument, so only it is compared exactly; creator and author
  // are checked for their form.
  const PDFDocumentInfo info = pdfDocumentInfo(QStringLiteral("  Title \n"));
  EXPECT_EQ(info.title, "Title");
  EXPECT_FALSE(info.creator.isEmpty());
  EXPECT_FALSE(info.author.contains(u','));

  // What cannot be opened is left alone without an error.
  write(path("text.pdf"), "not a PDF");
  EXPECT_TRUE(writePDFDocumentInfo(path("text.pdf"), info));
  EXPECT_EQ(read(path("text.pdf")), "not a PDF");
}

// The printed file as a print job leaves it: pages drawn by Qt's PDF writer,
// with a link and document information added.
QString writePrintedPages(const QString& file, const QColor& background, bool withText) {
  {
    // The inner scope matters: painter and writer must be destroyed, painter first, so that the
    // PDF is complete before the link and information are added to it.
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the rectangles below are in points
    // from the top-left corner.
    writer.setResolution(72);
    QPainter painter(&writer);
    // Both rectangles have the background's own colour. Without the text page the file therefore
    // holds paint operators but nothing a reader could see.
    painter.fillRect(QRect(100, 100, 300, 200), background);
    writer.newPage();
    painter.fillRect(QRect(50, 400, 200, 200), background);
    if (withText) {
      writer.newPage();
      painter.setPen(Qt::white);
      painter.drawText(QPointF(72, 120), QStringLiteral("Exported text line"));
    }
  }
  testing::addFixtureLinkAndInformation(file, "Export Title", "Export Author", "https://example.org/linked");
  return file;
}

TEST_F(PDFFinishingTest, FinishingPaintsEveryPageAndKeepsTextLinksAndInformation) {
  const QColor dark(30, 30, 30);
  const QString printed = writePrintedPages(path("Export.pdf"), dark, true);
  const QString chosen = destination();
  ASSERT_TRUE(finishPDFExport(printed, chosen, Color::fromQColor(dark), true));

  const auto raster = PdfRaster::open(chosen);
  ASSERT_NE(raster, nullptr);
  ASSERT_EQ(raster->pageCount(), 3);
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const QImage picture = raster->render(page, QSize(62, 80));
    // The four corner pixels of the 62 by 80 picture lie outside everything drawn, so they show
    // the painted background alone. The summed tolerance of 3 allows one step in each channel.
    for (const QPoint& point : {QPoint(0, 0), QPoint(61, 0), QPoint(0, 79), QPoint(61, 79)}) {
      const QColor color = picture.pixelColor(point);
      EXPECT_LE(std::abs(color.red() - 30) + std::abs(color.green() - 30) + std::abs(color.blue() - 30), 3)
          << color.name().toStdString();
    }
  }
  EXPECT_EQ(testing::fixtureLinkURIs(chosen), (std::vector<QStringList>{{}, {}, {"https://example.org/linked"}}));

  const auto info = testing::runPoppler("pdfinfo", {chosen});
  const auto text = testing::runPoppler("pdftotext", {chosen, "-"});
  // The skip comes after the raster and link checks, so those still run on a machine without
  // poppler.
  if (!info || !text) GTEST_SKIP() << "poppler-utils is not installed";
  EXPECT_EQ(info->exitCode, 0);
  EXPECT_EQ(info->errors, "");
  EXPECT_TRUE(info->output.contains(QRegularExpression("Title: +Export Title\n"))) << info->output.toStdString();
  EXPECT_TRUE(info->output.contains(QRegularExpression("Author: +Export Author\n")));
  EXPECT_TRUE(info->output.contains(QRegularExpression("Pages: +3\n")));
  EXPECT_EQ(text->errors, "");
  EXPECT_TRUE(text->output.contains("Exported text line"));
}

TEST_F(PDFFinishingTest, BlankPagesFailOnlyWhenContentIsExpected) {
  const QColor dark(30, 30, 30);
  const QString printed = writePrintedPages(path("Export.pdf"), dark, false);
  const QString chosen = destination();
  const auto finished = finishPDFExport(printed, chosen, Color::fromQColor(dark), true);
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error(), PDFExportFailure(PDFExportError::emptyOutput));
  EXPECT_EQ(read(chosen), "old destination bytes");

  // The same printed file is finished again after the refusal, so a refused run must leave it
  // usable.
  ASSERT_TRUE(finishPDFExport(printed, chosen, Color::fromQColor(dark), false));
  const auto reread = PdfFile::open(chosen);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->pageCount(), 2);
  EXPECT_EQ(corner(chosen, 1), dark);
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
}  // namespace nv
