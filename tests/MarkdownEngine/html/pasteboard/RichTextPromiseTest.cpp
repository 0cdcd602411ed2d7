#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>

#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "tests/support/ImageFiles.h"

using nv::CopiedImages;
using nv::MarkdownHTMLHooks;
using nv::RichTextPromise;
using nv::testing::ImageFiles;

namespace {

QString html(const QString& markdown, const MarkdownHTMLHooks& hooks) {
  return nv::MarkdownHTMLRenderer::html(markdown, {}, {}, nv::DirectiveRegistrySettings::defaults(), hooks,
                                        std::nullopt);
}

auto rendering(const QString& markdown) {
  return [markdown](const MarkdownHTMLHooks& hooks) { return html(markdown, hooks); };
}

// The document's text with each image written as "[name]".
QString describe(const QTextDocument& document) {
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) {
        for (int i = 0; i < it.fragment().length(); ++i) text += "[" + format.toImageFormat().name() + "]";
      } else {
        text += it.fragment().text();
      }
    }
  }
  return text;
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

  EXPECT_EQ(renders, 1);
  const QString rule = QStringLiteral("<p>") + QString(40, QChar(0x2500)) + QStringLiteral("</p>");
  EXPECT_EQ(promise.body(), QStringLiteral("<p>\uE0000\uE040 <img src=\"\" alt=\"y\"> \uE0001\uE040</p>\n") + rule);
  ASSERT_EQ(promise.files().size(), 2u);
  EXPECT_EQ(promise.files()[0], (nv::CopiedFile{files.path(QStringLiteral("a.png")), bytes}));
  EXPECT_EQ(promise.files()[1], promise.files()[0]);
  EXPECT_EQ(files.provider->asked, (QStringList{"a.png", "gone.png"}));

  const QTextDocument* text = promise.text();
  ASSERT_TRUE(text);
  EXPECT_EQ(promise.text(), text);  // imported once
  // No trailing space: the paragraph's own line end is not written.
  EXPECT_EQ(describe(*text),
            QStringLiteral("[norvel-copied-image:0] [] [norvel-copied-image:1]\n") + QString(40, QChar(0x2500)));
  EXPECT_EQ(text->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("norvel-copied-image:1"))).toByteArray(),
            bytes);

  const auto rtf = promise.provideData(QStringLiteral("text/rtf"));
  ASSERT_TRUE(rtf);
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
    CopiedImages images(files.provider);
    RichTextPromise promise(images, rendering(text + QStringLiteral(" ![x](a.png) ") + text));
    ASSERT_EQ(promise.files().size(), 1u);
    ASSERT_TRUE(promise.text());
    EXPECT_EQ(describe(*promise.text()), text + QStringLiteral(" [norvel-copied-image:0] ") + text);
  }

  // Attribute values are left alone as well.
  CopiedImages images(nullptr);
  RichTextPromise promise(images, [](const MarkdownHTMLHooks&) {
    return QStringLiteral("<p><a href=\"x\uE0000\uE040\uE001\">\uE0000\uE040</a></p>");
  });
  ASSERT_TRUE(promise.text());
  const QTextFragment link = promise.text()->begin().begin().fragment();
  EXPECT_EQ(link.text(), QStringLiteral("\uE0000\uE040"));
  EXPECT_EQ(link.charFormat().anchorHref(), QStringLiteral("x\uE0000\uE040\uE001"));
}

TEST(RichTextPromise, PlaceholdersWithoutAnAttachmentAreDropped) {
  CopiedImages images(nullptr);
  RichTextPromise promise(images, [](const MarkdownHTMLHooks&) {
    return QStringLiteral(
        "<p>a<img src=\"norvel-copied-image:7\" alt=\"x\">b"
        "<img src=\"norvel-copied-image:99999999999999999999999\">c</p>");
  });
  EXPECT_TRUE(promise.files().empty());
  ASSERT_TRUE(promise.text());
  EXPECT_EQ(describe(*promise.text()), QStringLiteral("abc"));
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
  ASSERT_TRUE(promise.text());
  // A table is followed by an empty block of its own.
  EXPECT_EQ(describe(*promise.text()),
            QStringLiteral("\uE001\nb[norvel-copied-image:0]c\n\n\uE000 d [norvel-copied-image:0]"));
}
