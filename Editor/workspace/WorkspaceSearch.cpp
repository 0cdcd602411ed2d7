#include "Editor/workspace/WorkspaceSearch.h"

#include <QHashFunctions>
#include <algorithm>
#include <vector>

#include "Editor/documents/MarkdownFile.h"
#include "Platform/files/FileWriting.h"
#include "Platform/text/CharacterSets.h"
#include "Platform/text/TextFolding.h"
#include "Platform/text/TextUtil.h"
#include "Platform/text/UnitSearch.h"

namespace nv::WorkspaceSearch {

namespace {

using platform::Range;
using platform::textutil::Folding;

constexpr qsizetype leadingContext = 30;
constexpr qsizetype previewLength = 160;
constexpr QChar ellipsis(0x2026);

// Where the line that begins at `from` ends, before its terminator.
qsizetype lineEnd(QStringView text, qsizetype from) {
  static constexpr platform::unitsearch::UnitSet terminators{u'\n', u'\r', 0x0085, 0x2028, 0x2029};
  return terminators.find(reinterpret_cast<const char16_t*>(text.utf16()), from, text.size());
}

// The hits of the first matches of `needle` line by line, at most `quota`.
// Folding keeps every line terminator and makes none, so `folded` has the
// same lines as `text`: a line is folded again, with its character map,
// only when its folded form holds the needle.
QList<Hit> hitsIn(QStringView text, QStringView folded, QStringView needle, qsizetype quota) {
  QList<Hit> hits;
  qsizetype start = 0;
  qsizetype foldedStart = 0;
  for (qsizetype line = 0; start < text.size(); ++line) {
    const qsizetype end = lineEnd(text, start);
    const qsizetype foldedEnd = lineEnd(folded, foldedStart);
    if (folded.sliced(foldedStart, foldedEnd - foldedStart).contains(needle)) {
      const QStringView original = text.sliced(start, end - start);
      const Range match =
          platform::textutil::findFolded(platform::textutil::foldedText(original, Folding::caseAndDiacritics), needle);
      if (!match.isNotFound()) {
        hits.append(previewHit(line, original, match));
        if (hits.size() == quota) break;
      }
    }
    start = end + platform::textutil::lineBreakLength(text, end);
    foldedStart = foldedEnd + platform::textutil::lineBreakLength(folded, foldedEnd);
  }
  return hits;
}

}  // namespace

size_t qHash(const Hit& hit, size_t seed) {
  return qHashMulti(seed, hit.line, hit.preview, hit.match.location, hit.match.length);
}

qsizetype Result::hitCount() const {
  qsizetype count = 0;
  for (const FileResult& file : files) count += file.hits.size();
  return count;
}

Result search(const QString& query, const QList<WorkspaceFile>& files, qsizetype hitLimit,
              const std::function<bool()>& isCancelled) {
  Q_ASSERT(hitLimit > 0);
  Result result;
  if (query.isEmpty()) return result;
  const QString needle = platform::textutil::folded(query, Folding::caseAndDiacritics);
  // A query of nothing but marks folds away and matches nothing.
  if (needle.isEmpty()) return result;
  qsizetype total = 0;
  for (const WorkspaceFile& file : files) {
    if (isCancelled && isCancelled()) return result;
    // Regular files only, so a FIFO or a link to a device named like a
    // document can neither block the search nor fill memory.
    const auto bytes = platform::readWholeFile(file.url, true);
    if (!bytes) continue;
    const auto text = MarkdownFile::decode(bytes.value());
    if (!text) continue;
    const QString folded = platform::textutil::folded(text.value(), Folding::caseAndDiacritics);
    if (!folded.contains(needle)) continue;
    QList<Hit> hits = hitsIn(text.value(), folded, needle, hitLimit - total);
    if (hits.isEmpty()) continue;
    total += hits.size();
    result.files.append({file, std::move(hits)});
    if (total >= hitLimit) {
      result.isTruncated = true;
      return result;
    }
  }
  return result;
}

Hit previewHit(qsizetype line, QStringView text, Range match) {
  const std::vector<qsizetype> bounds = platform::textutil::graphemeBoundaries(text);
  const qsizetype count = qsizetype(bounds.size()) - 1;
  // The characters the match touches.
  const qsizetype matchStart =
      qsizetype(std::upper_bound(bounds.begin(), bounds.end(), match.location) - bounds.begin()) - 1;
  const qsizetype matchEnd =
      std::max(matchStart, qsizetype(std::lower_bound(bounds.begin(), bounds.end(), match.end()) - bounds.begin()));
  qsizetype start = 0;
  while (start < matchStart && platform::charset::isWhitespaceOrNewline(text[bounds[size_t(start)]].unicode())) ++start;
  const bool leading = matchStart - start > leadingContext;
  if (leading) start = matchStart - leadingContext;
  const qsizetype end = std::max(std::min(start + previewLength, count), matchEnd);
  const bool trailing = end < count;
  QString preview;
  if (leading) preview += ellipsis;
  preview += text.sliced(bounds[size_t(start)], bounds[size_t(end)] - bounds[size_t(start)]);
  if (trailing) preview += ellipsis;
  return {line, preview, Range(qsizetype(leading) + matchStart - start, matchEnd - matchStart)};
}

}  // namespace nv::WorkspaceSearch
