// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RTFText.h"

using nv::CopiedImages;
using nv::MarkdownHTMLHooks;
using nv::RichTextPromise;
using nv::testing::ImageFiles;
using nv::testing::rtfText;

namespace {

// Passes empty extension and directive lists, so the hooks the promise supplies are what sets this
// output apart from plain built-in rendering.
QString html(const QString& markdown, const MarkdownHTMLHooks& hooks) {
  return nv::MarkdownHTMLRenderer::html(markdown, {}, {}, nv::DirectiveRegistrySettings::defaults(), hooks,
                                        std::nullopt);
}

// The callback holds its own copy of the markdown, because callers may pass a temporary, such as a
// concatenated string.
auto rendering(const QString& markdown) {
  return [markdown](const MarkdownHTMLHooks& hooks) { return html(markdown, hooks); };
}

}  // namespace

TEST(RichTextPromise, MarksLoadedImagesAndTurnsRulesIntoParagraphs) {
  ImageFiles files;
  const QByteArray bytes = files.png(QStringLiteral("a.png"));
  CopiedImages images(files.provider);
  int renders = 0;
  RichTextPromise promise(images, [&](const MarkdownHTMLHooks& hooks) {
    ++renders;
    return html(QStringLiteral("![x](a.png) ![y](gone.png) ![x](a.png)\n---"), hooks);
  });

  // No format has been requested yet, so the one render happens while the promise is constructed;
  // the later rtf() and provideData() calls work from that result.
  EXPECT_EQ(renders, 1);
  const QString rule = QStringLiteral("<p>") + QString(40, QChar(0x2500)) + QStringLiteral("</p>");
  EXPECT_EQ(promise.body(), QStringLiteral("<p>\uE0000\uE040 <img src=\"\" alt=\"y\"> \uE0001\uE040</p>\n") + rule);
  ASSERT_EQ(promise.files().size(), 2u);
  EXPECT_EQ(promise.files()[0], (nv::CopiedFile{files.path(QStringLiteral("a.png")), bytes}));
  // The repeated picture gets an entry of its own, index 1, with the same path and bytes as index
  // 0.
  EXPECT_EQ(promise.files()[1], promise.files()[0]);
  // a.png occurs twice in the text but the provider is asked once; the second use takes the answer
  // already held.
  EXPECT_EQ(files.provider->asked, (QStringList{"a.png", "gone.png"}));

  const QByteArray& text = promise.rtf();
  EXPECT_EQ(&promise.rtf(), &text);  // written once
  // The image without a source shows nothing.
  EXPECT_EQ(rtfText(text), QStringLiteral("[picture] [picture]\n") + QString(40, QChar(0x2500)) + u'\n');
  EXPECT_TRUE(text.contains(bytes.toHex().left(128)));

  const auto rtf = promise.provideData(QStringLiteral("text/rtf"));
  ASSERT_TRUE(rtf);
  EXPECT_EQ(*rtf, text);
  // The picture data is written at both places, not shared between them.
  EXPECT_EQ(rtf->count("\\pngblip"), 2);
  EXPECT_EQ(promise.provideData(QStringLiteral("application/rtf")), rtf);
  EXPECT_EQ(promise.provideData(QStringLiteral("text/html")), std::nullopt);
}

TEST(RichTextPromise, TextThatLooksLikeAMarkerIsKeptAsTyped) {
  ImageFiles files;
  files.png(QStringLiteral("a.png"));
  const QString typed[] = {
      QStringLiteral("\uE0000\uE040"),             // the form of attachment 0
      QStringLiteral("\uE0007\uE040"),             // an index without attachment
      QStringLiteral("\uE001\uE002\uE001\uE001"),  // the escaped forms
      QStringLiteral("\uE000\uE000\uE040\uE001"),
  };
  for (const QString& text : typed) {
    // Fresh images in each pass make the real attachment index 0 again, the same index the first
    // typed form imitates.
    CopiedImages images(files.provider);
    RichTextPromise promise(images, rendering(text + QStringLiteral(" ![x](a.png) ") + text));
    ASSERT_EQ(promise.files().size(), 1u);
    EXPECT_EQ(rtfText(promise.rtf()), text + QStringLiteral(" [picture] ") + text + u'\n');
  }

  // Attribute values are left alone as well.
  CopiedImages images(nullptr);
  RichTextPromise promise(images, [](const MarkdownHTMLHooks&) {
    return QStringLiteral("<p><a href=\"x\uE0000\uE040\uE001\">\uE0000\uE040</a></p>");
  });
  EXPECT_EQ(rtfText(promise.rtf()), QStringLiteral("\uE0000\uE040\n"));
  // RTF writes a UTF-16 unit as a signed 16-bit number: U+E000 is 57344, and 57344 - 65536 =
  // -8192. The \'3f after it is the "?" shown by readers without Unicode support.
  EXPECT_TRUE(promise.rtf().contains("HYPERLINK \"x\\u-8192\\'3f0\\u-8128\\'3f\\u-8191\\'3f\""))
      << promise.rtf().constData();
}

TEST(RichTextPromise, PlaceholdersWithoutAnAttachmentAreDropped) {
  CopiedImages images(nullptr);
  // Index 7 points past an empty attachment list and the second number overflows an integer; both
  // elements vanish and the text around them closes up to "abc".
  RichTextPromise promise(images, [](const MarkdownHTMLHooks&) {
    return QStringLiteral(
        "<p>a<img src=\"norvel-copied-image:7\" alt=\"x\">b"
        "<img src=\"norvel-copied-image:99999999999999999999999\">c</p>");
  });
  EXPECT_TRUE(promise.files().empty());
  EXPECT_EQ(rtfText(promise.rtf()), QStringLiteral("abc\n"));
}

TEST(RichTextPromise, AttachmentsInTableCellsLandWhereTheirMarkersWere) {
  ImageFiles files;
  files.png(QStringLiteral("a.png"));
  CopiedImages images(files.provider);
  RichTextPromise promise(images, [](const MarkdownHTMLHooks& hooks) {
    const QString source = *hooks.imageSource(QStringLiteral("a.png"));
    return QStringLiteral(
               "<table><tr><td>\uE001</td><td>b<img src=\"%1\" alt=\"\">c</td></tr></table>\n"
               "<p>\uE000 d <img src=\"%1\" alt=\"\"></p>")
        .arg(source);
  });
  EXPECT_EQ(rtfText(promise.rtf()), QStringLiteral("\uE001\tb[picture]c\n\uE000 d [picture]\n"));
}
