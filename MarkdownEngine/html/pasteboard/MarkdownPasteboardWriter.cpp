// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"

#include <QFileInfo>
#include <algorithm>

#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/html/render/MarkdownHTMLRenderer.h"
#include "Platform/pasteboard/FileTypes.h"
#include "Platform/pasteboard/PropertyList.h"
#include "Platform/text/ControlPictures.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv::MarkdownPasteboardWriter {

// Renders one Markdown selection once for each HTML-based flavour and packs the results into a
// single clipboard item. The rich-text and archive passes share copyHTML but use different image
// hooks: richTextImageSource stores every use as a numbered attachment, while archiveImageSource
// stores a file once and answers with its URL. Both load through the same CopiedImages and fill a
// list while rendering runs, so a list is complete only after its render returns. The plain HTML
// pass takes no hooks and keeps image references and task checkboxes as rendered.
void write(const QString& selection, platform::Pasteboard& pasteboard,
           const std::vector<MarkdownExtensionRef>& extensions, const std::vector<MarkdownDirectiveRef>& directives,
           const DirectiveRegistrySettings& directiveSettings, std::shared_ptr<EmbeddedImageProvider> images) {
  // Every flavour is UTF-8 or escapes of whole characters: half of a
  // surrogate pair goes out as U+FFFD in all of them alike.
  const QString source = platform::textutil::replacingLoneSurrogates(selection);
  auto item = std::make_unique<platform::PasteboardItem>();
  CopiedImages copied(std::move(images));

  // The constructor calls the render function at once, so the references captured here and the one
  // to the local image store are not needed after this statement. Only the conversion to RTF is
  // put off.
  registerRichText(std::make_shared<RichTextPromise>(copied,
                                                     [&](const MarkdownHTMLHooks& hooks) {
                                                       return copyHTML(source, extensions, directives,
                                                                       directiveSettings, hooks);
                                                     }),
                   *item);

  std::vector<CopiedFile> resources;
  MarkdownHTMLHooks archiveHooks;
  archiveHooks.imageSource = [&](const QString& reference) { return archiveImageSource(reference, copied, resources); };
  // This render must come before the call to webArchive: the hook fills the resource list as it
  // meets images, and an archive written earlier would lack them.
  const QString archivePage =
      pasteboardformats::wrapDocument(copyHTML(source, extensions, directives, directiveSettings, archiveHooks));
  item->setDataForType(pasteboardformats::webArchive(), webArchive(archivePage, resources));

  // HTML readers reject raw control characters; they go out as stand-ins.
  const QString html = platform::controlpictures::replaced(
      MarkdownHTMLRenderer::html(source, extensions, directives, directiveSettings, MarkdownHTMLHooks(), std::nullopt));
  item->setDataForType(pasteboardformats::html(), pasteboardformats::wrapDocument(html).toUtf8());
  item->setStringForType(pasteboardformats::rawMarkdown(), source);
  item->setStringForType(pasteboardformats::plainText(), source);

  pasteboard.clearContents();
  pasteboard.writeItem(std::move(item));
}

QString copyHTML(const QString& markdown, const std::vector<MarkdownExtensionRef>& extensions,
                 const std::vector<MarkdownDirectiveRef>& directives,
                 const DirectiveRegistrySettings& directiveSettings, const MarkdownHTMLHooks& hooks) {
  QString html = MarkdownHTMLRenderer::html(markdown, extensions, directives, directiveSettings, hooks, std::nullopt);
  // The match is on the exact text, trailing space included, so both constants must follow the
  // renderer's output; a box written differently would stay in the copy.
  html.remove(QString::fromUtf16(kCheckedTaskBox));
  html.remove(QString::fromUtf16(kOpenTaskBox));
  return platform::controlpictures::replaced(html);
}

void registerRichText(std::shared_ptr<RichTextPromise> promise, platform::PasteboardItem& item) {
  // One provider answers for both RTF names, so a request under either reaches the same promise
  // and shares its cached bytes.
  item.setDataProvider(std::move(promise), pasteboardformats::richText());
}

QByteArray webArchive(const QString& document, const std::vector<CopiedFile>& resources) {
  using platform::PropertyList;
  std::vector<std::pair<QString, PropertyList>> archive;
  archive.emplace_back(
      QStringLiteral("WebMainResource"),
      PropertyList::fromDictionary({
          {QStringLiteral("WebResourceData"), PropertyList::fromData(document.toUtf8())},
          {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(QStringLiteral("text/html"))},
          {QStringLiteral("WebResourceTextEncodingName"), PropertyList::fromString(QStringLiteral("UTF-8"))},
          {QStringLiteral("WebResourceURL"), PropertyList::fromString(QStringLiteral("about:blank"))},
      }));
  if (!resources.empty()) {
    std::vector<PropertyList> subresources;
    for (const CopiedFile& file : resources) {
      // The type comes from the file name, not the bytes: photo.png is looked up as png, and an
      // extension without a known type goes out as generic binary data.
      const QString type = platform::filetypes::mimeTypeForExtension(QFileInfo(file.path).suffix())
                               .value_or(QStringLiteral("application/octet-stream"));
      subresources.push_back(PropertyList::fromDictionary({
          {QStringLiteral("WebResourceData"), PropertyList::fromData(file.data)},
          {QStringLiteral("WebResourceMIMEType"), PropertyList::fromString(type)},
          {QStringLiteral("WebResourceURL"), PropertyList::fromString(fileURLString(file.path))},
      }));
    }
    archive.emplace_back(QStringLiteral("WebSubresources"), PropertyList::fromArray(std::move(subresources)));
  }
  return platform::binarypropertylist::write(PropertyList::fromDictionary(std::move(archive)));
}

std::optional<QString> archiveImageSource(const QString& reference, CopiedImages& images,
                                          std::vector<CopiedFile>& resources) {
  const std::optional<QString> path = images.fileURL(reference);
  if (!path) return std::nullopt;
  std::optional<QByteArray> data = images.data(*path);
  if (!data) return std::nullopt;
  const bool listed =
      std::any_of(resources.begin(), resources.end(), [&](const CopiedFile& file) { return file.path == *path; });
  // A page showing one file three times gets one subresource, and all three elements carry the
  // same URL. webArchive builds the subresource's URL from the same path, which is how the two are
  // matched.
  if (!listed) resources.push_back({*path, std::move(*data)});
  return fileURLString(*path);
}

std::optional<QString> richTextImageSource(const QString& reference, CopiedImages& images,
                                           std::vector<CopiedFile>& attachments) {
  const std::optional<QString> path = images.fileURL(reference);
  // An empty string counts as an answer and replaces the reference; nullopt would make the image
  // renderer keep the original one.
  if (!path) return QString();
  std::optional<QByteArray> data = images.data(*path);
  if (!data) return QString();
  attachments.push_back({*path, std::move(*data)});
  // The index is taken after the append: a third image makes the size 3 and gives the number 2,
  // its position in the list. Repeated images are not merged.
  return QString::fromUtf16(RichTextPromise::kImagePlaceholderScheme) + QString::number(attachments.size() - 1);
}

}  // namespace nv::MarkdownPasteboardWriter
