// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/find/FolderSearchText.h"

#include <QCoreApplication>
#include <algorithm>

#include "App/appearance/WindowStyle.h"
#include "Platform/text/TextUtil.h"

namespace nv {

// Builds the two texts of the result list from its arguments alone: a translated summary line and
// a coloured snippet for one hit. Neither function keeps state, so a changed result or style needs
// a new call. The snippet turns the match from character counts into text offsets before it
// colours anything.
QString folderSearchSummary(const WorkspaceSearch::Result& result, bool isSearching) {
  if (isSearching && result.files.isEmpty()) return QCoreApplication::translate("FolderSearch", "Searching…");
  // Each count takes its own plural form; the sentence around them is one text.
  const QString hits = QCoreApplication::translate("FolderSearch", "%n result(s)", nullptr, int(result.hitCount()));
  const QString documents =
      QCoreApplication::translate("FolderSearch", "%n document(s)", nullptr, int(result.files.size()));
  // Both counts go in through one arg call, so a translation may swap the placeholders and text in
  // the first is not searched for the second.
  QString summary =
      QCoreApplication::translate("FolderSearch", "%1 in %2", "the results, then the documents they are in")
          .arg(hits, documents);
  if (result.isTruncated) summary += QStringLiteral(" +");
  return summary;
}

platform::Color findHighlightColor() { return platform::Color::srgb(1.0, 1.0, 0.0); }

platform::AttributedString hitSnippet(const WorkspaceSearch::Hit& hit, const WindowStyle& style) {
  const QString& preview = hit.preview;
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(preview);
  // The boundaries include both ends of the text, so there is one more than there are characters:
  // "abc" has 0, 1, 2, 3. At least one entry is needed below, even for an empty preview.
  const qsizetype characters = qsizetype(bounds.size()) - 1;
  // The match in characters, kept inside the preview.
  const qsizetype first = std::clamp<qsizetype>(hit.match.location, 0, characters);
  // Starting the range at `first` keeps the end from falling before the start. With 10 characters,
  // a match from 8 to 14 becomes 8 to 10, and one from 12 to 14 becomes the empty 10 to 10.
  const qsizetype last = std::clamp<qsizetype>(hit.match.end(), first, characters);
  const platform::Range match = platform::Range::fromBounds(bounds[size_t(first)], bounds[size_t(last)]);

  platform::AttributedString snippet(preview);
  if (preview.isEmpty()) return snippet;
  snippet.addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(style.secondaryText),
                       platform::Range(0, preview.size()));
  if (!match.isEmpty()) {
    snippet.addAttribute(platform::AttrKey::foregroundColor, QVariant::fromValue(platform::Color::black()), match);
    snippet.addAttribute(platform::AttrKey::backgroundColor, QVariant::fromValue(findHighlightColor()), match);
  }
  return snippet;
}

}  // namespace nv
