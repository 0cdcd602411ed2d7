// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The compiled syntax extensions of a configuration: inline entries and block
// entries in configuration order, the directive registry, and the
// fingerprint that keys every parse cache.
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <vector>

#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "MarkdownEngine/syntax/extensions/InlineSyntax.h"
#include "MarkdownEngine/syntax/extensions/MarkdownExtension.h"
#include "MarkdownEngine/syntax/scan/InlineSpanStarts.h"

namespace nv {

class ExtensionRegistry {
 public:
  // UTF-16 code units, comparable as a QStringView.
  using CodeUnits = std::u16string;

  struct Entry {
    QString id;
    CodeUnits open;
    CodeUnits close;
    InlineSyntax syntax;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  struct BlockEntry {
    QString id;
    QString fence;
    CodeUnits fenceChars;  // never empty
    bool documentStartOnly;
    friend bool operator==(const BlockEntry&, const BlockEntry&) = default;
  };

  // The empty registry.
  ExtensionRegistry() = default;
  // Compiles the extensions in configuration order, unsorted and with
  // duplicates kept. A block syntax with an empty fence is left out but still
  // shapes the fingerprint.
  ExtensionRegistry(const std::vector<MarkdownExtensionRef>& extensions, const DirectiveRegistry& directiveRegistry);

  // No entries, the empty directive registry, the empty fingerprint (built once).
  static const ExtensionRegistry& empty();

  // One per extension with an inline syntax.
  const std::vector<Entry>& entries() const { return entries_; }
  // One per extension with a non-empty block fence.
  const std::vector<BlockEntry>& blockEntries() const { return blockEntries_; }
  const DirectiveRegistry& directives() const { return directives_; }
  // Where the inline span scan tries a directive or an extension span.
  const InlineSpanStarts& spanStarts() const { return spanStarts_; }
  // Equal fingerprints mean interchangeable registries.
  const QString& fingerprint() const { return fingerprint_; }

  // The first block entry, not document-start-only, whose fence begins
  // `line` (whole user-perceived characters). Named apart from the lookup by
  // id so that a line can never be taken for an id.
  std::optional<BlockEntry> blockEntryForLine(QStringView line) const;
  // The first block entry with this id.
  std::optional<BlockEntry> blockEntry(QStringView id) const;
  // The fences of the block entries that are not document-start-only.
  const std::vector<CodeUnits>& blockFences() const { return blockFences_; }
  // The first document-start-only block entry.
  std::optional<BlockEntry> documentStartEntry() const;
  // Where a front matter opening at line 0 of `text` ends, or may come to end:
  // after its closing fence line, else the end of the text, but never beyond
  // the start of line 400. Absent when the first line is not the fence. Lines
  // and fence lines are those of FrontMatterLines, as the block scanner reads
  // them, so an edit before this offset is an edit the scanner may see as
  // front matter.
  std::optional<qsizetype> documentStartBlockEnd(QStringView text) const;

 private:
  std::vector<Entry> entries_;
  std::vector<BlockEntry> blockEntries_;
  std::vector<CodeUnits> blockFences_;
  DirectiveRegistry directives_;
  InlineSpanStarts spanStarts_;
  QString fingerprint_;
};

}  // namespace nv
