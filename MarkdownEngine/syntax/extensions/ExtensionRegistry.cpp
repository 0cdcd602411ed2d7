// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/extensions/ExtensionRegistry.h"

#include <QStringList>

#include "MarkdownEngine/syntax/scan/FrontMatterLines.h"
#include "Platform/text/TextUtil.h"

namespace nv {

namespace {

// A text field of a fingerprint: its UTF-16 length, ".", the text.
QString counted(const QString& text) { return QString::number(text.size()) + u'.' + text; }

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The copy owns its code units, so entries do not depend on the extension's strings.
ExtensionRegistry::CodeUnits codeUnits(const QString& text) { return text.toStdU16String(); }

}  // namespace

// Fills the scan tables and the fingerprint in one pass. Each extension gives one component: its
// counted id, then "i" with the inline fields and "b" with the block fields where present. The
// counts keep a comma or bar inside a marker from passing for a separator. The footnote extension,
// for example, gives "8.footnote,i,2.[^,1.],false,true,false,false".
ExtensionRegistry::ExtensionRegistry(const std::vector<MarkdownExtensionRef>& extensions,
                                     const DirectiveRegistry& directiveRegistry) {
  // All members keep their defaults here, so the result has the same empty fingerprint as the
  // empty registry.
  if (extensions.empty() && directiveRegistry.byMarker().isEmpty()) return;

  QStringList components;
  for (const auto& extension : extensions) {
    if (!extension) continue;
    const QString id = extension->id();
    QStringList fields{counted(id)};
    if (const auto syntax = extension->inlineSyntax()) {
      entries_.push_back(Entry{id, codeUnits(syntax->open), codeUnits(syntax->close), *syntax});
      fields << QStringLiteral("i") << counted(syntax->open) << counted(syntax->close) << flag(syntax->parsesContent)
             << flag(syntax->requiresNonEmptyContent) << flag(syntax->rejectsOpenerRun)
             << flag(syntax->rejectsCloserRun);
    }
    if (const auto block = extension->block()) {
      // An empty fence would begin every line, so it must not become an entry.
      if (!block->fence.isEmpty()) {
        blockEntries_.push_back(BlockEntry{id, block->fence, codeUnits(block->fence), block->documentStartOnly});
        if (!block->documentStartOnly) blockFences_.push_back(blockEntries_.back().fenceChars);
      }
      fields << QStringLiteral("b") << counted(block->fence);
      if (block->documentStartOnly) fields << QStringLiteral("start");
    }
    components << fields.join(u',');
  }
  directives_ = directiveRegistry;
  std::vector<char16_t> markers;
  for (auto it = directives_.byMarker().constBegin(); it != directives_.byMarker().constEnd(); ++it) {
    // A marker with no directives under it is not offered to the span scan.
    if (!it->isEmpty()) markers.push_back(it.key());
  }
  std::vector<char16_t> openers;
  for (const Entry& entry : entries_) {
    // Only the first code unit counts here, and repeats are kept: every highlight variant adds its
    // own "=".
    if (!entry.open.empty()) openers.push_back(entry.open[0]);
  }
  // Must follow the filling of both the entries and the directives, since the start characters
  // come from both.
  spanStarts_ = InlineSpanStarts(std::move(markers), std::move(openers));
  fingerprint_ = components.join(u'|');
  // Added only when there are markers, so without directives the fingerprint is that of the
  // extensions alone.
  if (!directives_.byMarker().isEmpty()) fingerprint_ += u'~' + directives_.fingerprint();
}

const ExtensionRegistry& ExtensionRegistry::empty() {
  static const ExtensionRegistry registry;
  return registry;
}

// Configuration order decides when one fence begins another: with "::" configured ahead of ":::",
// the line ":::" gets the entry for "::".
std::optional<ExtensionRegistry::BlockEntry> ExtensionRegistry::blockEntryForLine(QStringView line) const {
  for (const BlockEntry& entry : blockEntries_) {
    if (entry.documentStartOnly || !line.startsWith(entry.fence)) continue;
    // The fence must end on a character boundary of the line: a fence does
    // not match half of a character (a base letter without its accent).
    const qsizetype n = entry.fence.size();
    // For the fence "e" and a line that starts with "e" and a combining accent, n is 1 but the
    // character around offset 1 starts at 0, so the entry is passed over. A fence that fills the
    // line needs no such check.
    if (n == line.size() || platform::textutil::composedCharacterRange(line, n).location == n) return entry;
  }
  return std::nullopt;
}

std::optional<ExtensionRegistry::BlockEntry> ExtensionRegistry::blockEntry(QStringView id) const {
  for (const BlockEntry& entry : blockEntries_) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

std::optional<ExtensionRegistry::BlockEntry> ExtensionRegistry::documentStartEntry() const {
  for (const BlockEntry& entry : blockEntries_) {
    if (entry.documentStartOnly) return entry;
  }
  return std::nullopt;
}

std::optional<qsizetype> ExtensionRegistry::documentStartBlockEnd(QStringView text) const {
  const auto entry = documentStartEntry();
  if (!entry) return std::nullopt;
  // Empty text gives 0, so that an absent result keeps meaning that there is no document-start
  // block or that the first line is not its fence.
  if (text.isEmpty()) return 0;
  const auto span = FrontMatterLines::scan(text, QStringView(entry->fenceChars));
  if (!span) return std::nullopt;
  return span->reach;
}

}  // namespace nv
