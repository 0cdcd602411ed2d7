// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "Platform/pdf/PdfFile.h"
#include "Platform/pdf/PdfRaster.h"
#include "tests/support/PdfFixtures.h"

namespace nv {
namespace {

using platform::PdfFile;
using platform::PdfRaster;
using testing::PdfFixturePage;
using testing::writeFixturePdf;

// Exercises PdfFile and PdfRaster on small PDFs written into a temporary folder that is removed
// along with the fixture object. A test builds its pages with fixture(), opens the result and
// checks page counts, boxes, operator scans, prepended content or rendered pixels. operators()
// turns the callback-driven scan into a list that can be compared. The prepending test writes over
// the file it opened and then opens it again, so its checks read what reached the disk.
class PdfFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return folder_.filePath(name); }
  QString fixture(const std::vector<PdfFixturePage>& pages) {
    // The counter goes up before it is used, so the first file is fixture-1.pdf, and a test that
    // asks twice gets two files instead of overwriting the first.
    const QString file = path(QStringLiteral("fixture-%1.pdf").arg(++made_));
    writeFixturePdf(file, pages);
    return file;
  }
  // Copies each name with toByteArray(), because a QByteArrayView owns no bytes and the list
  // outlives the scan. Names gathered before a failure are still returned; completed, when given,
  // tells a full scan from a broken one.
  static QList<QByteArray> operators(const PdfFile& file, int page, bool* completed = nullptr) {
    QList<QByteArray> names;
    const bool ok = file.scanOperators(page, [&](QByteArrayView name) { names << name.toByteArray(); });
    if (completed) *completed = ok;
    return names;
  }

  QTemporaryDir folder_;
  int made_ = 0;
};

TEST_F(PdfFileTest, OpensOnlyWhatIsAPdf) {
  EXPECT_EQ(PdfFile::open(path("missing.pdf")), nullptr);
  QFile text(path("text.pdf"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("These bytes are not a PDF file.\n");
  text.close();
  EXPECT_EQ(PdfFile::open(text.fileName()), nullptr);
  EXPECT_EQ(PdfRaster::open(text.fileName()), nullptr);

  const auto empty = PdfFile::open(fixture({}));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->pageCount(), 0);
  const auto two = PdfFile::open(fixture({{"", {612, 792}}, {"", {842, 595}}}));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->pageCount(), 2);
  EXPECT_EQ(two->mediaBox(1), QRectF(0, 0, 842, 595));
}

TEST_F(PdfFileTest, ScansOperatorsInOrderAndFailsOnDamagedStreams) {
  const auto file = PdfFile::open(fixture({
      {"BT /F1 12 Tf 72 700 Td (a) Tj [(b)] TJ (c) ' 1 2 (d) \" ET"},
      {"0 0 m 10 10 l S ) 20 20 m 30 30 l S"},
      {"x\x9c garbage that does not inflate", {612, 792}, true},
      {"BT (never closed"},
  }));
  ASSERT_NE(file, nullptr);
  bool completed = false;
  // Operands are not reported: "1 2 (d)" before the double quote adds nothing to the list.
  EXPECT_EQ(operators(*file, 0, &completed), (QList<QByteArray>{"BT", "Tf", "Td", "Tj", "TJ", "'", "\"", "ET"}));
  EXPECT_TRUE(completed);
  // What follows a syntax error is not reported.
  EXPECT_EQ(operators(*file, 1, &completed), (QList<QByteArray>{"m", "l", "S"}));
  // The list above holds the m, l and S from before the stray ")"; the same three after it would
  // have made six names.
  EXPECT_FALSE(completed);
  EXPECT_TRUE(operators(*file, 2, &completed).isEmpty());
  EXPECT_FALSE(completed);
  // The names are ignored here: the test settles only that an unclosed string makes the scan fail,
  // not what was reported before it.
  operators(*file, 3, &completed);
  EXPECT_FALSE(completed);
  // A failed page leaves the next scan of a sound one sound.
  operators(*file, 0, &completed);
  EXPECT_TRUE(completed);
}

TEST_F(PdfFileTest, MediaBoxIsInheritedAndNormalised) {
  const QString file = path("inherited.pdf");
  {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "0 0 m S"));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
    // The box sits on the page tree root, not on the page, and names its far corner first, so [300
    // 400 0 0] has to come back with its origin at 0,0 and a size of 300 by 400.
    pdf.getRoot().getKey("/Pages").replaceKey("/MediaBox", QPDFObjectHandle::parse("[300 400 0 0]"));
    QPDFWriter(pdf, testing::pdfFixturePath(file).c_str()).write();
  }
  const auto opened = PdfFile::open(file);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->mediaBox(0), QRectF(0, 0, 300, 400));
}

TEST_F(PdfFileTest, PrependedContentComesFirstAndTheRestIsKept) {
  const QString file = fixture({{"BT /F1 24 Tf 72 700 Td (Kept text) Tj ET"}});
  testing::addFixtureLinkAndInformation(file, "Title", "Author", "https://example.org/kept");
  auto opened = PdfFile::open(file);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(opened->prependContent(0, "q 0 0 1 rg 0 0 612 792 re f Q\n"));
  ASSERT_TRUE(opened->write(file));
  // Hidden entries are listed as well, so a leftover whose name starts with a dot would also be
  // found.
  EXPECT_TRUE(QDir(folder_.path()).entryList({"*.sb-*"}, QDir::Files | QDir::Hidden).isEmpty());

  const auto reread = PdfFile::open(file);
  ASSERT_NE(reread, nullptr);
  // The five prepended operators come ahead of the page's own five, which keep their order.
  EXPECT_EQ(operators(*reread, 0), (QList<QByteArray>{"q", "rg", "re", "f", "Q", "BT", "Tf", "Td", "Tj", "ET"}));
  EXPECT_EQ(testing::fixtureLinkURIs(file), (std::vector<QStringList>{{"https://example.org/kept"}}));
  const auto text = testing::runPoppler("pdftotext", {file, "-"});
  // Only the text extraction needs an outside tool, so the checks above have already counted when
  // the test is skipped here.
  if (!text) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_EQ(text->errors, "");
  EXPECT_TRUE(text->output.contains("Kept text"));
}

TEST_F(PdfFileTest, RendersOnOpaqueWhiteAtTheAskedSize) {
  const auto raster = PdfRaster::open(fixture({{"0 0 1 rg 0 0 306 792 re f", {612, 792}}}));
  ASSERT_NE(raster, nullptr);
  ASSERT_EQ(raster->pageCount(), 1);
  // The page is 612 wide and filled up to 306, so in a picture 310 wide the edge lands near x =
  // 155. The samples at 10 and 300 are far enough from it that smoothing at the edge cannot touch
  // them.
  const QImage picture = raster->render(0, QSize(310, 400));
  ASSERT_EQ(picture.size(), QSize(310, 400));
  EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
  // The left half is filled, the right half is the white the page was drawn on.
  EXPECT_EQ(picture.pixelColor(10, 200), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(300, 200), QColor(255, 255, 255));
}

}  // namespace
}  // namespace nv
