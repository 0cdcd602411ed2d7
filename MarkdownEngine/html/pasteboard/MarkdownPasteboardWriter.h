// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts a copied selection on the clipboard as one item carrying rich text
// (made only when asked for), a web archive, HTML, the raw Markdown and
// plain text, so that every receiving application finds a form it reads.
// Runs on the main thread.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "MarkdownEngine/html/pasteboard/CopiedImages.h"
#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"
#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "MarkdownEngine/services/EditorServices.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistrySettings.h"
#include "MarkdownEngine/syntax/directives/MarkdownDirective.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/pasteboard/PasteboardItem.h"

namespace nv::MarkdownPasteboardWriter {

// Task checkboxes as the renderer writes them; copies for other
// applications leave them out.
inline constexpr char16_t kCheckedTaskBox[] = u"<input type=\"checkbox\" checked disabled> ";
inline constexpr char16_t kOpenTaskBox[] = u"<input type=\"checkbox\" disabled> ";

// Writes `source` to `pasteboard` as one item: rich text (promised), the web
// archive, HTML with task checkboxes, the raw Markdown and plain text, in
// that order. The clipboard is cleared only once the item is complete.
// Every form is rendered with `extensions`, `directives` and
// `directiveSettings`; images are found through `images`.
void write(const QString& source, platform::Pasteboard& pasteboard, const std::vector<MarkdownExtensionRef>& extensions,
           const std::vector<MarkdownDirectiveRef>& directives, const DirectiveRegistrySettings& directiveSettings,
           std::shared_ptr<EmbeddedImageProvider> images);

// The fragment for copying: rendered with `hooks` and no paragraph class,
// without task checkboxes, control characters as their visible stand-ins.
QString copyHTML(const QString& markdown, const std::vector<MarkdownExtensionRef>& extensions,
                 const std::vector<MarkdownDirectiveRef>& directives,
                 const DirectiveRegistrySettings& directiveSettings, const MarkdownHTMLHooks& hooks);

// Promises the rich-text types on `item` from `promise`; the item keeps it.
void registerRichText(std::shared_ptr<RichTextPromise> promise, platform::PasteboardItem& item);

// The web archive of a whole HTML page and its images: a binary property
// list with the page as main resource and one subresource per file.
QByteArray webArchive(const QString& document, const std::vector<CopiedFile>& resources);

// Image source hook of the web archive: the file URL of a loaded image,
// adding the file to `resources` on its first use; nothing when the image
// cannot be loaded, so the element keeps its reference.
std::optional<QString> archiveImageSource(const QString& reference, CopiedImages& images,
                                          std::vector<CopiedFile>& resources);

// Image source hook of the rich text: a placeholder for a new attachment
// appended to `attachments` (one per use), or the empty source when the
// image cannot be loaded.
std::optional<QString> richTextImageSource(const QString& reference, CopiedImages& images,
                                           std::vector<CopiedFile>& attachments);

}  // namespace nv::MarkdownPasteboardWriter
