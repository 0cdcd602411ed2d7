// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "Platform/pasteboard/RTFWriter.h"
#include "tests/support/RTFText.h"

using nv::platform::RTFCharacterStyle;
using nv::platform::RTFParagraphStyle;
using nv::platform::RTFWriter;
using nv::testing::bracesBalance;

namespace {

// Checks the RTF writer by feeding it paragraphs, styled runs, links and pictures, then searching
// the finished bytes for exact pieces of markup. Calls follow the document's nesting: a paragraph
// is begun, filled and ended, a link is begun and ended inside it, and the output is taken last.
// Pictures are encoded in memory, so no image files are needed.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Uses default styles, so the run's group holds the escaped text with no control words before it.
QByteArray paragraphOf(const QString& text) {
  RTFWriter writer;
  writer.beginParagraph({});
  writer.text(text, {});
  writer.endParagraph();
  return writer.finish();
}

}  // namespace

TEST(RTFWriter, WritesParagraphsRunsAndLinks) {
  RTFWriter writer;
  RTFCharacterStyle heading;
  heading.headingLevel = 1;
  // The values are left indent, space before, space after and list marker, as the expected \li,
  // \sb and \sa show. A zero writes no control word.
  writer.beginParagraph({0, 240, 120, {}});
  writer.text(u"Title", heading);
  writer.endParagraph();
  writer.beginParagraph({720, 0, 0, {}});
  RTFCharacterStyle styled;
  styled.bold = styled.italic = styled.strikeOut = styled.monospace = true;
  writer.text(u"all", styled);
  // The address ends in a backslash and a quote. They come out as %5C and %22, since a bare quote
  // would end the quoted field argument early.
  writer.beginLink(QStringLiteral("https://x.org/?a=\\\""));
  RTFCharacterStyle link;
  link.underline = true;
  writer.text(u"link", link);
  writer.endLink();
  writer.tab();
  writer.text(u"{br\\ace}", {});
  writer.lineBreak();
  writer.endParagraph();
  const QByteArray out = writer.finish();

  EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi")) << out.constData();
  EXPECT_TRUE(out.contains("\\uc1")) << out.constData();
  EXPECT_TRUE(bracesBalance(out)) << out.constData();
  const char* expected[] = {
      "\\pard\\sb240\\sa120 {\\b\\fs48 Title}\\par\n",
      "\\pard\\li720 {\\b\\i\\strike\\f1 all}",
      "{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/?a=%5C%22\"}}{\\fldrslt{\\ul link}}}\\tab "
      "{\\{br\\\\ace\\}}\\line "
      "\\par\n",
  };
  for (const char* piece : expected) EXPECT_TRUE(out.contains(piece)) << piece << "\n" << out.constData();
}

// Readers skip one character after a Unicode escape; written as a hex
// escape, that character cannot swallow a letter of the text. Controls keep
// a visible stand-in in their place.
TEST(RTFWriter, EscapesEveryCharacterOutsidePrintableASCII) {
  // Escapes are signed 16-bit decimals, one per UTF-16 unit. U+1F600 is the pair D83D DE00: 55357
  // - 65536 = -10179 and 56832 - 65536 = -8704. The replacement character, 65533, becomes -3. A
  // control below 0x20 maps to 9216 plus its code, so 0x1B gives 9243. A carriage return with its
  // line feed makes one line break.
  const struct {
    QString text;
    const char* rtf;
  } cases[] = {
      {QStringLiteral("t\u00e9st"), "t\\u233\\'3fst"},
      {QStringLiteral("try\u2026catch"), "try\\u8230\\'3fcatch"},
      {QStringLiteral("\u200F\u05E9"), "\\u8207\\'3f\\u1513\\'3f"},
      {QStringLiteral("\U0001F600!"), "\\u-10179\\'3f\\u-8704\\'3f!"},
      // Half a pair, either half, stands for nothing: the replacement character.
      {QString(QChar(u'a')) + QChar(0xD800) + u'b' + QChar(0xDC00), "a\\u-3\\'3fb\\u-3\\'3f"},
      {QStringLiteral("a\u00a0b"), "a\\~b"},
      {QString::fromUtf16(u"a\u0000b", 3), "a\\u9216\\'3fb"},
      {QStringLiteral("a\u0007b\u001bc"), "a\\u9223\\'3fb\\u9243\\'3fc"},
      {QStringLiteral("a\u007fb"), "a\\u9249\\'3fb"},
      {QStringLiteral("a\u0085b\u0090c"), "a\\u9252\\'3fb\\u-3\\'3fc"},
      {QStringLiteral("a\uFFFCb"), "a b"},
      {QStringLiteral("a\tb\nc\r\nd\re"), "a\\tab b\\line c\\line d\\line e"},
  };
  for (const auto& entry : cases) {
    const QByteArray out = paragraphOf(entry.text);
    // The braces make the match cover the whole run, so a stray character at either end fails.
    EXPECT_TRUE(out.contains(QByteArray("{") + entry.rtf + "}")) << entry.rtf << "\n" << out.constData();
    for (char c : out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
  }
}

TEST(RTFWriter, KeepsIndentsAndSpacingWithinTheParameterRange) {
  RTFWriter writer;
  // 45 * 800 is 36000, past the largest parameter, 32767. The indent and its tab stop are both
  // held to that limit.
  writer.beginParagraph({45 * 800, 0, 0, QStringLiteral("\u2022")});
  writer.endParagraph();
  // An indent of 100 is less than the 360 by which the marker hangs, so it is raised to 360.
  writer.beginParagraph({100, 0, 0, QStringLiteral("1.")});
  writer.endParagraph();
  writer.beginParagraph({1 << 20, 1 << 20, 40000, {}});
  writer.endParagraph();
  const QByteArray out = writer.finish();
  EXPECT_TRUE(out.contains("\\pard\\fi-360\\li32767\\tx32767 \\u8226\\'3f\\tab \\par")) << out.constData();
  // The marker always fits left of the text.
  EXPECT_TRUE(out.contains("\\pard\\fi-360\\li360\\tx360 1.\\tab \\par")) << out.constData();
  EXPECT_TRUE(out.contains("\\pard\\sb32767\\sa32767\\li32767 \\par")) << out.constData();
}

TEST(RTFWriter, EmbedsPicturesAsPNGOrJPEG) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray png = encoded(image, "PNG");
  const QByteArray jpeg = encoded(image, "JPEG");
  RTFWriter writer;
  writer.beginParagraph({});
  EXPECT_TRUE(writer.picture(png));
  EXPECT_TRUE(writer.picture(jpeg));
  EXPECT_TRUE(writer.picture(encoded(image, "BMP")));
  // A PNG signature alone is not enough: data that cannot be decoded is refused. The count of four
  // pictures below shows that refused data leaves no group behind.
  EXPECT_FALSE(writer.picture(QByteArray("\x89PNG\r\n\x1a\nxx")));
  EXPECT_FALSE(writer.picture("not an image"));
  // Too wide for the format at a point per pixel: scaled down whole.
  QImage wide(4000, 1000, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  EXPECT_TRUE(writer.picture(encoded(wide, "PNG")));
  writer.endParagraph();
  const QByteArray out = writer.finish();

  EXPECT_TRUE(bracesBalance(out));
  EXPECT_EQ(out.count("{\\pict"), 4) << out.constData();
  // Goal sizes are in twentieths of a point, at one point per pixel: 3 * 20 = 60 and 2 * 20 = 40.
  // The first 64 bytes, 128 hex digits, are compared.
  EXPECT_TRUE(out.contains("{\\pict\\pngblip\\picw3\\pich2\\picwgoal60\\pichgoal40\n" + png.toHex().left(128)));
  EXPECT_TRUE(out.contains("{\\pict\\jpegblip\\picw3\\pich2\\picwgoal60\\pichgoal40\n" + jpeg.toHex().left(128)));
  EXPECT_EQ(out.count("\\pngblip"), 3);  // the bitmap converted
  // The width would be 4000 * 20 = 80000, so both goals shrink by 32767 / 80000. The height's
  // 20000 becomes 8191.75, rounded to 8192. The pixel sizes stay as they were.
  EXPECT_TRUE(out.contains("\\picw4000\\pich1000\\picwgoal32767\\pichgoal8192\n")) << out.left(400).constData();
}
