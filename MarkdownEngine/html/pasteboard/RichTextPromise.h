// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rich text of one copy, promised on the clipboard and made when a
// receiving application first asks for it. The HTML is rendered at once,
// with each loaded image replaced by a marker that names its attachment;
// the RTF is written from that HTML at most once, on the first request, and
// serves every later one.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "MarkdownEngine/html/pasteboard/CopiedImages.h"
#include "MarkdownEngine/html/render/MarkdownHTMLHooks.h"
#include "Platform/pasteboard/PasteboardItem.h"

namespace nv {

class RichTextPromise final : public platform::PasteboardDataProvider {
 public:
  // Source of an image element that stands for attachment n: this and n.
  static constexpr char16_t kImagePlaceholderScheme[] = u"norvel-copied-image:";

  // Calls `render` once, here, with hooks whose only hook is the image
  // source, which loads images through `images` and attaches them.
  RichTextPromise(CopiedImages& images, const std::function<QString(const MarkdownHTMLHooks&)>& render);

  // The HTML prepared for rich text: images as markers, rules as paragraphs.
  const QString& body() const { return body_; }
  // Attachment n of the body is element n.
  const std::vector<CopiedFile>& files() const { return files_; }

  // The rich text as RTF, written on first use and kept.
  const QByteArray& rtf();

  // RTF for the rich-text types; nothing for others.
  std::optional<QByteArray> provideData(const QString& type) override;

 private:
  QString body_;
  std::vector<CopiedFile> files_;
  std::optional<QByteArray> rtf_;
};

}  // namespace nv
