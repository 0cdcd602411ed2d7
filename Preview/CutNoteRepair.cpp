// SPDX-License-Identifier: GPL-3.0-or-later
// The repair of a cut note, on its UTF-8 bytes.
#include <QByteArray>

#include "Preview/NoteText.h"

namespace nv {

namespace {

enum class Block { none, fence, math };

bool isLeadingBlank(char c) { return c == ' ' || c == '\t'; }
bool isTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line without leading spaces and tabs and trailing tabs, CRs and spaces.
QByteArrayView trimmedLine(QByteArrayView line) {
  while (!line.isEmpty() && isLeadingBlank(line.front())) line = line.sliced(1);
  while (!line.isEmpty() && isTrailingBlank(line.back())) line.chop(1);
  return line;
}

// The length of the run of the line's first byte at its start.
qsizetype leadingRun(QByteArrayView line) {
  qsizetype run = 0;
  while (run < line.size() && line[run] == line.front()) ++run;
  return run;
}

}  // namespace

QString repairCutNote(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  const qsizetype total = bytes.size();
  Block block = Block::none;
  char fenceByte = 0;
  qsizetype fenceLength = 0;
  qsizetype lastBreak = 0;  // just after the last blank line outside blocks
  qsizetype lineStart = 0;  // after the walk: just after the last line feed

  for (qsizetype feed = bytes.indexOf('\n'); feed >= 0; feed = bytes.indexOf('\n', lineStart)) {
    const QByteArrayView line = trimmedLine(QByteArrayView(bytes).sliced(lineStart, feed - lineStart));
    const qsizetype run = line.isEmpty() ? 0 : leadingRun(line);
    lineStart = feed + 1;
    switch (block) {
      case Block::none:
        if (!line.isEmpty() && (line.front() == '`' || line.front() == '~') && run >= 3) {
          block = Block::fence;
          fenceByte = line.front();
          fenceLength = run;
        } else if (line.startsWith("$$")) {
          if (line.size() <= 3 || !line.endsWith("$$")) block = Block::math;
        } else if (line.isEmpty()) {
          lastBreak = lineStart;
        }
        break;
      case Block::math:
        if (line.endsWith("$$")) block = Block::none;
        break;
      case Block::fence:
        if (!line.isEmpty() && line.front() == fenceByte && run >= fenceLength && run == line.size()) {
          block = Block::none;
          fenceByte = 0;
          fenceLength = 0;
        }
        break;
    }
  }

  if (2 * lastBreak >= total) return QString::fromUtf8(bytes.first(lastBreak));
  if (lineStart == 0) return text;
  QByteArray repaired = bytes.first(lineStart);
  if (block == Block::fence) {
    repaired += QByteArray(fenceLength, fenceByte) + '\n';
  } else if (block == Block::math) {
    repaired += "$$\n";
  }
  return QString::fromUtf8(repaired);
}

}  // namespace nv
