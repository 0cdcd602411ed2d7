#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>

#include "Platform/pasteboard/RTFWriter.h"
#include "Platform/pasteboard/RichTextImport.h"

using nv::platform::richtextimport::documentFromHTML;
using nv::platform::rtfwriter::rtf;

namespace {

QByteArray rtfOf(const QString& html) { return rtf(*documentFromHTML(html.toUtf8())); }

bool bracesBalance(const QByteArray& text) {
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace

TEST(RTFWriter, WritesParagraphsAndCharacterStyles) {
  const QByteArray out = rtfOf(QStringLiteral(
      "<h1>Title</h1>\n<h3>Third</h3>\n<p>a <strong>b</strong> <em>i</em> <u>u</u> <del>s</del> <code>c</code> "
      "<a href=\"https://x.org/?a=\\&quot;\">link</a> {br\\ace}</p>\n<pre><code>one\ntwo</code></pre>"));
  EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi")) << out.constData();
  EXPECT_TRUE(bracesBalance(out)) << out.constData();
  const char* expected[] = {
      "{\\b\\fs48 Title}", "{\\b\\fs32 Third}",
      "{\\b b}",           "{\\i i}",
      "{\\ul u}",          "{\\strike s}",
      "{\\f1 c}",          "{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/?a=%5C%22\"}}{\\fldrslt{\\ul link}}}",
      "\\{br\\\\ace\\}",   "{\\f1 one}\\par",
      "{\\f1 two}\\par",
  };
  for (const char* piece : expected) EXPECT_TRUE(out.contains(piece)) << piece << "\n" << out.constData();
}

TEST(RTFWriter, WritesNonASCIIAsUnicodeEscapes) {
  const QByteArray out = rtfOf(QStringLiteral("<p>caf\u00e9 \u2500 \U0001F600 a\u00a0b</p>"));
  EXPECT_TRUE(out.contains("caf\\u233?")) << out.constData();
  EXPECT_TRUE(out.contains("\\u9472?")) << out.constData();
  EXPECT_TRUE(out.contains("\\u-10179?\\u-8704?")) << out.constData();
  EXPECT_TRUE(out.contains("a\\~b")) << out.constData();
}

TEST(RTFWriter, WritesListMarkersAndTableRows) {
  const QByteArray out = rtfOf(QStringLiteral(
      "<ul><li>one</li><li>two</li></ul><ol><li>first</li><li>second</li></ol>"
      "<table><thead><tr><th>H1</th><th>H2</th></tr></thead><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"));
  EXPECT_TRUE(bracesBalance(out)) << out.constData();
  EXPECT_TRUE(out.contains("\\u8226?\\tab {one}\\par")) << out.constData();
  EXPECT_TRUE(out.contains("\\u8226?\\tab {two}\\par")) << out.constData();
  EXPECT_TRUE(out.contains("1.\\tab {first}\\par")) << out.constData();
  EXPECT_TRUE(out.contains("2.\\tab {second}\\par")) << out.constData();
  EXPECT_TRUE(out.contains("{\\b H1}\\tab {\\b H2}\\par")) << out.constData();
  EXPECT_TRUE(out.contains("{a}\\tab {b}\\par")) << out.constData();
}

TEST(RTFWriter, EmbedsImagesTheDocumentHoldsAsPNGOrJPEG) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray png = encoded(image, "PNG");
  const QByteArray jpeg = encoded(image, "JPEG");
  const QByteArray bmp = encoded(image, "BMP");

  auto document = documentFromHTML("<p>x</p>");
  QTextCursor cursor(document.get());
  cursor.movePosition(QTextCursor::End);
  const struct {
    const char* name;
    QByteArray bytes;
  } images[] = {{"a:png", png}, {"a:jpeg", jpeg}, {"a:bmp", bmp}, {"a:broken", QByteArray("\x89PNG\r\n\x1a\nxx")}};
  for (const auto& entry : images) {
    document->addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(entry.name)), entry.bytes);
    QTextImageFormat format;
    format.setName(QString::fromLatin1(entry.name));
    cursor.insertImage(format);
  }
  const QByteArray out = rtf(*document);
  EXPECT_TRUE(bracesBalance(out));
  EXPECT_EQ(out.count("{\\pict"), 3) << out.constData();
  EXPECT_TRUE(out.contains("{\\pict\\pngblip\\picw3\\pich2\\picwgoal60\\pichgoal40\n" + png.toHex().left(128)));
  EXPECT_TRUE(out.contains("{\\pict\\jpegblip\\picw3\\pich2\\picwgoal60\\pichgoal40\n" + jpeg.toHex().left(128)));
  EXPECT_EQ(out.count("\\pngblip"), 2);  // the bitmap converted
}

TEST(RTFWriter, ImportReadsNoFilesFromDisk) {
  QTemporaryDir dir;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString path = dir.filePath(QStringLiteral("i.png"));
  ASSERT_TRUE(image.save(path));
  const QByteArray out = rtfOf(QStringLiteral("<p><img src=\"%1\"><img src=\"file://%1\"></p>").arg(path));
  EXPECT_FALSE(out.contains("\\pict")) << out.constData();
}
