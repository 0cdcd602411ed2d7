// SPDX-License-Identifier: GPL-3.0-or-later
// What a review shows: line diffs of documents and previews of images.
#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <vector>

#include "Editor/plugins/PluginTextRules.h"
#include "Editor/plugins/PluginWorkspaceAccessWrites.h"
#include "Editor/plugins/WorkspaceAccessInternals.h"
#include "Platform/runtime/CancellationError.h"

namespace nv {

namespace {

// More changed lines than this get no edit script: all removals, then all insertions.
constexpr qsizetype maxEditScriptLines = 2000;
// Longest side of a preview in pixels. An image whose longer side is exactly this is returned as
// it is.
constexpr int previewSide = 256;

// A shortest script of removals and insertions turning `before` into `after`
// (Myers' algorithm, keeping each round's frontier to walk the path back).
// Marks removed[i] and inserted[j].
void editScript(const std::vector<int>& before, const std::vector<int>& after, std::vector<bool>& removed,
                std::vector<bool>& inserted, const std::stop_token& stop) {
  const int n = int(before.size());
  const int m = int(after.size());
  const int max = n + m;
  const int offset = max + 1;
  // frontier[offset + k] is the furthest x reached on diagonal k = x - y. The offset keeps k - 1
  // and k + 1 inside the array even when d reaches max. The zero at k = 1 is the starting point
  // that round 0 reads.
  std::vector<int> frontier(size_t(2 * max + 3), 0);
  std::vector<std::vector<int>> rounds;
  int rounds_needed = -1;
  for (int d = 0; d <= max && rounds_needed < 0; ++d) {
    throwIfStopped(stop);
    for (int k = -d; k <= d; k += 2) {
      // Takes an insertion (x stays) or a removal (x + 1), whichever reaches further; a tie takes
      // the removal. Neighbouring diagonals have the other parity, so this round has not
      // overwritten them.
      int x = (k == -d || (k != d && frontier[size_t(offset + k - 1)] < frontier[size_t(offset + k + 1)]))
                  ? frontier[size_t(offset + k + 1)]
                  : frontier[size_t(offset + k - 1)] + 1;
      int y = x - k;
      while (x < n && y < m && before[size_t(x)] == after[size_t(y)]) ++x, ++y;
      frontier[size_t(offset + k)] = x;
      if (x >= n && y >= m) rounds_needed = d;
    }
    // Keeps only diagonals -d to d, 2d + 1 numbers per round. With at most 2000 rounds after the
    // first, that is about four million integers.
    rounds.emplace_back(frontier.begin() + (offset - d), frontier.begin() + (offset + d + 1));
  }
  // Walk back from the end: each round adds one removal or one insertion.
  int x = n;
  int y = m;
  // Traced for before = A B, after = B: round 1 on k = 1 steps from x = 0 to 1, then follows the
  // matching B to (2, 1). Walking back from there, k = 1 equals d, so the step was a removal from
  // x = 0, and removed[0] marks A.
  for (int d = rounds_needed; d > 0; --d) {
    throwIfStopped(stop);
    const std::vector<int>& previous = rounds[size_t(d - 1)];  // covers k in [-(d-1), d-1]
    const int k = x - y;
    const auto reach = [&](int diagonal) { return previous[size_t(diagonal + d - 1)]; };
    // Must repeat the choice of the forward pass exactly, ties included, or the walk leaves the
    // path that was found. The tests on k come first because reach() has no entry beyond the
    // outermost diagonals of the previous round.
    const bool down = k == -d || (k != d && reach(k - 1) < reach(k + 1));
    const int previousK = down ? k + 1 : k - 1;
    const int previousX = reach(previousK);
    const int previousY = previousX - previousK;
    if (down) {
      inserted[size_t(previousY)] = true;
    } else {
      removed[size_t(previousX)] = true;
    }
    x = previousX;
    y = previousY;
  }
}

QString noNewlineMarker() { return QCoreApplication::translate("PluginWorkspaceAccess", "No newline at end of file"); }

}  // namespace

// "a\nb" gives a terminated "a" and an unterminated "b"; "a\n" gives one line, with no empty line
// after it; empty input gives no lines. A carriage return stays part of its line.
QList<PluginWorkspaceAccess::Line> PluginWorkspaceAccess::splitLines(QByteArrayView bytes) {
  QList<Line> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype feed = bytes.indexOf('\n', start);
    if (feed < 0) {
      lines.append({bytes.sliced(start).toByteArray(), false});
      break;
    }
    lines.append({bytes.sliced(start, feed - start).toByteArray(), true});
    start = feed + 1;
  }
  return lines;
}

void PluginWorkspaceAccess::appendDiffLine(QString& out, const Line& line, QStringView prefix) {
  out += prefix;
  // Invalid sequences become U+FFFD; a line holds no line feed.
  out += shownWithEscapes(QString::fromUtf8(line.bytes));
  out += QLatin1Char('\n');
  // Without this marker, two last lines that differ only in their final line feed would look the
  // same in the diff.
  if (!line.terminated) out += QStringLiteral("\\ ") + noNewlineMarker() + QLatin1Char('\n');
}

// Trims the lines common to both ends, marks what changed in the middle, then walks both sides
// together and writes one hunk per run of marked lines. Equal inputs give an empty string.
QString PluginWorkspaceAccess::unifiedDiff(const QList<Line>& before, const QList<Line>& after, std::stop_token stop) {
  const qsizetype beforeCount = before.size();
  const qsizetype afterCount = after.size();
  qsizetype prefix = 0;
  while (prefix < beforeCount && prefix < afterCount && before[prefix] == after[prefix]) ++prefix;
  qsizetype suffix = 0;
  // The suffix may not reach back into the prefix. For "a" against "a", "a" the prefix takes the
  // only old line, so the suffix stays 0 and one line counts as inserted.
  while (suffix < beforeCount - prefix && suffix < afterCount - prefix &&
         before[beforeCount - 1 - suffix] == after[afterCount - 1 - suffix]) {
    ++suffix;
  }
  const qsizetype beforeEnd = beforeCount - suffix;
  const qsizetype afterEnd = afterCount - suffix;

  std::vector<bool> removed(size_t(beforeCount), false);
  std::vector<bool> inserted(size_t(afterCount), false);
  // Only the trimmed middle counts, both sides added: 1000 old lines against 1000 new ones still
  // get a script, one more line does not. This bounds the time and memory of editScript.
  if ((beforeEnd - prefix) + (afterEnd - prefix) > maxEditScriptLines) {
    std::fill(removed.begin() + prefix, removed.begin() + beforeEnd, true);
    std::fill(inserted.begin() + prefix, inserted.begin() + afterEnd, true);
  } else {
    // Lines compared as numbers: one per distinct line.
    QHash<QByteArray, int> numbers;
    const auto number = [&](const Line& line) {
      // The added last byte gives a line with a line feed and the same line without one different
      // numbers, so a change in the final line feed alone is still shown.
      const QByteArray key = line.bytes + (line.terminated ? '\n' : '\0');
      const auto found = numbers.constFind(key);
      return found != numbers.cend() ? *found : *numbers.insert(key, int(numbers.size()));
    };
    std::vector<int> middleBefore;
    std::vector<int> middleAfter;
    for (qsizetype i = prefix; i < beforeEnd; ++i) middleBefore.push_back(number(before[i]));
    for (qsizetype j = prefix; j < afterEnd; ++j) middleAfter.push_back(number(after[j]));
    std::vector<bool> middleRemoved(middleBefore.size(), false);
    std::vector<bool> middleInserted(middleAfter.size(), false);
    editScript(middleBefore, middleAfter, middleRemoved, middleInserted, stop);
    // The script counts from the first line after the common prefix, so its marks are shifted back
    // to whole-file positions.
    for (size_t i = 0; i < middleRemoved.size(); ++i) removed[size_t(prefix) + i] = middleRemoved[i];
    for (size_t j = 0; j < middleInserted.size(); ++j) inserted[size_t(prefix) + j] = middleInserted[j];
  }

  QString out;
  qsizetype i = prefix;
  qsizetype j = prefix;
  while (i < beforeEnd || j < afterEnd) {
    throwIfStopped(stop);
    qsizetype nextI = i;
    while (nextI < beforeCount && removed[size_t(nextI)]) ++nextI;
    qsizetype nextJ = j;
    while (nextJ < afterCount && inserted[size_t(nextJ)]) ++nextJ;
    // Neither line is marked, so the two are a matching pair and both sides advance. This relies
    // on the marks leaving equally many unmarked lines on each side.
    if (nextI == i && nextJ == j) {
      ++i;
      ++j;
      continue;
    }
    const qsizetype removedCount = nextI - i;
    const qsizetype insertedCount = nextJ - j;
    out += QStringLiteral("@@ -%1,%2 +%3,%4 @@\n")
               .arg(removedCount > 0 ? i + 1 : i)
               .arg(removedCount)
               .arg(insertedCount > 0 ? j + 1 : j)
               .arg(insertedCount);
    // Removals carry U+2212, not the ASCII hyphen, so this text is for display rather than for a
    // patch tool.
    for (qsizetype k = i; k < nextI; ++k) appendDiffLine(out, before[k], u"\u2212 ");
    for (qsizetype k = j; k < nextJ; ++k) appendDiffLine(out, after[k], u"+ ");
    i = nextI;
    j = nextJ;
  }
  return out;
}

QImage PluginWorkspaceAccess::thumbnail(const QImage& image) {
  const qint64 width = image.width();
  const qint64 height = image.height();
  const qint64 longer = std::max(width, height);
  if (longer <= previewSide) return image;
  // Integer division could round the shorter side to nothing: 4000 by 10 gives a height of 2560 /
  // 4000 = 0, raised to 1 here.
  const int previewWidth = int(std::max<qint64>(1, width * previewSide / longer));
  const int previewHeight = int(std::max<qint64>(1, height * previewSide / longer));
  // Premultiplied colour keeps the hidden colour of transparent pixels from bleeding into the
  // edges when smooth scaling averages them.
  QImage preview = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(previewWidth, previewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (preview.isNull()) workspaceaccess::failUnavailable();
  return preview;
}

}  // namespace nv
