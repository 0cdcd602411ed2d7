// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the table at the selection whole: as Markdown, as comma-separated
// values, or as HTML with a web archive, rich text made on first request and
// tab-separated values for plain-text readers.
#include <vector>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/html/pasteboard/CopiedImages.h"
#include "MarkdownEngine/html/pasteboard/MarkdownPasteboardWriter.h"
#include "MarkdownEngine/html/pasteboard/PasteboardFormats.h"
#include "MarkdownEngine/html/pasteboard/RichTextPromise.h"
#include "MarkdownEngine/tables/MarkdownTableCopy.h"
#include "MarkdownEngine/tables/MarkdownTableEditing.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/pasteboard/Pasteboard.h"
#include "Platform/pasteboard/PasteboardItem.h"
#include "Platform/runtime/MainThread.h"
#include "Platform/text/ControlPictures.h"
#include "Platform/text/UnicodeScalars.h"

namespace nv {

namespace {

// The table's HTML as every copied flavour carries it: control characters
// as their visible stand-ins and half surrogate pairs as U+FFFD, which HTML
// readers accept.
QString copiedTableHTML(const MarkdownTableSource& table, const std::vector<MarkdownExtensionRef>& extensions,
                        const MarkdownHTMLHooks& hooks) {
  return platform::controlpictures::replaced(
      platform::textutil::replacingLoneSurrogates(tablecopy::html(table, extensions, hooks)));
}

}  // namespace

bool NativeTextViewCoordinator::copyTableAtSelection(MarkdownTableCopyFormat format, platform::Pasteboard& pasteboard) {
  NativeTextView* view = textView();
  if (!view) return false;
  const platform::Range selection = view->selectedRange();
  const std::optional<LocatedTable> located = tableSource(selection.location, view->string());
  if (!located) return false;
  if (!selection.isEmpty() && located->range.end() < selection.end()) return false;
  return writeTable(located->table, format, pasteboard);
}

bool NativeTextViewCoordinator::writeTable(const MarkdownTableSource& table, MarkdownTableCopyFormat format,
                                           platform::Pasteboard& pasteboard) {
  pasteboard.clearContents();
  auto item = std::make_unique<platform::PasteboardItem>();
  switch (format) {
    case MarkdownTableCopyFormat::markdown:
      // Always LF, whatever the table's own line ends.
      item->setStringForType(pasteboardformats::plainText(), tableediting::markdown(table, u"\n") + u'\n');
      break;
    case MarkdownTableCopyFormat::csv: {
      const QString csv = tablecopy::csv(table);
      item->setStringForType(pasteboardformats::plainText(), csv);
      item->setStringForType(pasteboardformats::commaSeparatedValues(), csv);
      break;
    }
    case MarkdownTableCopyFormat::html: {
      const std::vector<MarkdownExtensionRef>& extensions = configuration().extensions;
      CopiedImages images(configuration().services.images);
      addRichTableFlavors(*item, images, table, extensions);
      item->setStringForType(pasteboardformats::html(), copiedTableHTML(table, extensions, MarkdownHTMLHooks()));
      // Tab-separated from the cells: a comma inside a cell stays a comma.
      item->setStringForType(pasteboardformats::plainText(), tablecopy::tabSeparatedValues(table));
      break;
    }
  }
  pasteboard.writeItem(std::move(item));
  return true;
}

void NativeTextViewCoordinator::addRichTableFlavors(platform::PasteboardItem& item, CopiedImages& images,
                                                    const MarkdownTableSource& table,
                                                    const std::vector<MarkdownExtensionRef>& extensions) {
  Q_ASSERT(platform::isMainThread());
  MarkdownPasteboardWriter::registerRichText(
      std::make_shared<RichTextPromise>(
          images, [&](const MarkdownHTMLHooks& hooks) { return copiedTableHTML(table, extensions, hooks); }),
      item);

  std::vector<CopiedFile> resources;
  MarkdownHTMLHooks archiveHooks;
  archiveHooks.imageSource = [&](const QString& reference) {
    return MarkdownPasteboardWriter::archiveImageSource(reference, images, resources);
  };
  const QString page = pasteboardformats::wrapDocument(copiedTableHTML(table, extensions, archiveHooks));
  const QByteArray archive = MarkdownPasteboardWriter::webArchive(page, resources);
  if (!archive.isEmpty()) item.setDataForType(pasteboardformats::webArchive(), archive);
}

}  // namespace nv
