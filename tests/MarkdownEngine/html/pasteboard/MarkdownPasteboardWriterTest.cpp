#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PropertyListReader.h"

namespace writer = nv::MarkdownPasteboardWriter;
namespace formats = nv::pasteboardformats;
using nv::MarkdownHTMLHooks;
using nv::platform::PropertyList;
using nv::testing::ImageFiles;

namespace {

QString page(const QString& fragment) {
  return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + fragment +
         QStringLiteral("</body></html>");
}

// A span "%%…%%" written as "<kbd>…</kbd>" that counts how often it is
// rendered and notes whether the clipboard still held its old text then.
class WatchExtension final : public nv::MarkdownExtension {
 public:
  QString id() const override { return QStringLiteral("watch"); }
  std::optional<nv::InlineSyntax> inlineSyntax() const override {
    return nv::InlineSyntax(QStringLiteral("%%"), QStringLiteral("%%"), true, true, false, false);
  }
  nv::platform::AttributeDict contentAttributes(const nv::MarkdownEditorTheme&) const override { return {}; }
  QString html(const QString& childrenHTML) const override {
    ++renders;
    if (QGuiApplication::clipboard()->text() != QLatin1String("before")) clipboardKeptUntilDone = false;
    return QStringLiteral("<kbd>") + childrenHTML + QStringLiteral("</kbd>");
  }

  mutable int renders = 0;
  mutable bool clipboardKeptUntilDone = true;
};

struct Copy {
  const QMimeData* contents = nullptr;
  std::shared_ptr<WatchExtension> watch;
};

// Copies `source`; the clipboard holds "before" until the copy is complete.
Copy copy(const QString& source, ImageFiles& files) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Copy result;
  result.watch = std::make_shared<WatchExtension>();
  nv::platform::Pasteboard pasteboard = nv::platform::Pasteboard::general();
  writer::write(source, pasteboard, {result.watch}, {}, nv::DirectiveRegistrySettings::defaults(), files.provider);
  result.contents = pasteboard.contents();
  return result;
}

PropertyList archive(const QMimeData& contents) {
  const auto read = nv::testing::PropertyListReader(contents.data(formats::webArchive())).read();
  EXPECT_TRUE(read);
  return read.value_or(PropertyList());
}

QString mainHTML(const PropertyList& archive) {
  const PropertyList* main = archive.value(QStringLiteral("WebMainResource"));
  if (!main || !main->value(QStringLiteral("WebResourceData"))) return {};
  return QString::fromUtf8(main->value(QStringLiteral("WebResourceData"))->data);
}

}  // namespace

TEST(MarkdownPasteboardWriter, CopiesEveryFormOntoOneItem) {
  ImageFiles files;
  const QByteArray bytes = files.png(QStringLiteral("a b.png"));
  const QString source = QStringLiteral(
      "# Caf\u00e9\n- [ ] open\n- [x] done\n---\n![one](a b.png) ![two](a b.png) ![gone](missing.png) %%k%%");
  const Copy copied = copy(source, files);
  ASSERT_TRUE(copied.contents);
  const QMimeData& contents = *copied.contents;

  EXPECT_EQ(contents.formats(), (QStringList{"text/rtf", "application/rtf", "application/x-norvel-webarchive",
                                             "text/html", "application/x-norvel-markdown", "text/plain"}));
  EXPECT_EQ(copied.watch->renders, 3);
  EXPECT_TRUE(copied.watch->clipboardKeptUntilDone);
  EXPECT_EQ(contents.text(), source);
  EXPECT_EQ(QString::fromUtf8(contents.data(formats::rawMarkdown())), source);

  // HTML: the renderer's own output, checkboxes and sources as written.
  EXPECT_EQ(contents.html(),
            page(QStringLiteral("<h1>Caf\u00e9</h1>\n<ul>\n<li><input type=\"checkbox\" disabled> open</li>\n"
                                "<li><input type=\"checkbox\" checked disabled> done</li>\n</ul>\n<hr>\n"
                                "<p><img src=\"a b.png\" alt=\"one\"> <img src=\"a b.png\" alt=\"two\"> "
                                "<img src=\"missing.png\" alt=\"gone\"> <kbd>k</kbd></p>")));

  // Web archive: no checkboxes, the rule kept, one subresource for the image
  // used twice, the unloadable image with its reference.
  const PropertyList web = archive(contents);
  const QString url = QStringLiteral("file://") + files.path(QStringLiteral("a%20b.png"));
  const QString fragment = QStringLiteral(
                               "<h1>Caf\u00e9</h1>\n<ul>\n<li>open</li>\n<li>done</li>\n</ul>\n<hr>\n"
                               "<p><img src=\"%1\" alt=\"one\"> <img src=\"%1\" alt=\"two\"> "
                               "<img src=\"missing.png\" alt=\"gone\"> <kbd>k</kbd></p>")
                               .arg(url);
  EXPECT_EQ(web,
            PropertyList::fromDictionary({
                {QStringLiteral("WebMainResource"),
                 PropertyList::fromDictionary({
                     {QStringLiteral("WebResourceData"), PropertyList::fromData(page(fragment).toUtf8())},
                     {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(QStringLiteral("text/html"))},
                     {QStringLiteral("WebResourceTextEncodingName"), PropertyList::fromString(QStringLiteral("UTF-8"))},
                     {QStringLiteral("WebResourceURL"), PropertyList::fromString(QStringLiteral("about:blank"))},
                 })},
                {QStringLiteral("WebSubresources"),
                 PropertyList::fromArray({PropertyList::fromDictionary({
                     {QStringLiteral("WebResourceData"), PropertyList::fromData(bytes)},
                     {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(QStringLiteral("image/png"))},
                     {QStringLiteral("WebResourceURL"), PropertyList::fromString(url)},
                 })})},
            }));

  // Rich text: two pictures, the rule as a paragraph, no checkboxes.
  const QByteArray rtf = contents.data(QStringLiteral("text/rtf"));
  EXPECT_EQ(rtf.count("\\pngblip"), 2);
  EXPECT_TRUE(rtf.contains(QByteArray("\\u9472?").repeated(40)));
  EXPECT_TRUE(rtf.contains("Caf\\u233?"));
  EXPECT_TRUE(rtf.contains("open}\\par"));
  EXPECT_FALSE(rtf.contains("checkbox"));
  EXPECT_EQ(contents.data(QStringLiteral("application/rtf")), rtf);

  // Each reference was resolved once; the failing one by both renderings
  // that ask for image sources.
  EXPECT_EQ(files.provider->asked.count(QStringLiteral("a b.png")), 1);
  EXPECT_EQ(files.provider->asked.count(QStringLiteral("missing.png")), 2);
}

TEST(MarkdownPasteboardWriter, ACopyWithoutImagesHasNoSubresources) {
  ImageFiles files;
  const Copy copied = copy(QStringLiteral("plain *text*\n---"), files);
  ASSERT_TRUE(copied.contents);
  const PropertyList web = archive(*copied.contents);
  EXPECT_EQ(web.value(QStringLiteral("WebSubresources")), nullptr);
  EXPECT_EQ(mainHTML(web), page(QStringLiteral("<p>plain <em>text</em></p>\n<hr>")));
  EXPECT_FALSE(copied.contents->data(QStringLiteral("text/rtf")).contains("\\pict"));
}

namespace {

// A span "%%…%%" written between two checkbox-like inputs that are not the
// renderer's task boxes.
class NearMissExtension final : public nv::MarkdownExtension {
 public:
  QString id() const override { return QStringLiteral("near"); }
  std::optional<nv::InlineSyntax> inlineSyntax() const override {
    return nv::InlineSyntax(QStringLiteral("%%"), QStringLiteral("%%"), true, true, false, false);
  }
  nv::platform::AttributeDict contentAttributes(const nv::MarkdownEditorTheme&) const override { return {}; }
  QString html(const QString& childrenHTML) const override {
    return QStringLiteral("<input type=\"checkbox\" disabled>") + childrenHTML +
           QStringLiteral("<input type=\"checkbox\"> d");
  }
};

}  // namespace

TEST(MarkdownPasteboardWriter, CopyHTMLRemovesOnlyTheTaskCheckboxes) {
  MarkdownHTMLHooks hooks;
  hooks.imageSource = [](const QString& source) { return QStringLiteral("/") + source; };
  EXPECT_EQ(
      writer::copyHTML(QStringLiteral("- [x] a\n- [ ] b ![i](p.png)\n\n%%c%%"), {std::make_shared<NearMissExtension>()},
                       {}, nv::DirectiveRegistrySettings::defaults(), hooks),
      QStringLiteral("<ul>\n<li>a</li>\n<li>b <img src=\"/p.png\" alt=\"i\"></li>\n</ul>\n"
                     "<p><input type=\"checkbox\" disabled>c<input type=\"checkbox\"> d</p>"));
}
