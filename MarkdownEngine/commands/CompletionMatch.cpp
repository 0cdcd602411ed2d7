// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/commands/CompletionMatch.h"

#include <algorithm>

namespace nv {

namespace {

// Finds the trigger being typed by walking left from the caret until a ";" turns up, giving up at
// a unit no trigger may hold. The walk is the same in both functions; one then looks the whole
// slice up as a key, the other gathers the keys that begin with it. The limit counts the ";"
// itself, so 33 leaves room for 32 units after it.
constexpr qsizetype completionTriggerWalk = 33;

bool isCompletionTriggerUnit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
}

}  // namespace

std::optional<CompletionMatch> completionMatch(qsizetype caret, QStringView text,
                                               const QHash<QString, MarkdownCompletion>& completions) {
  if (completions.isEmpty() || caret < 2 || caret > text.size()) return std::nullopt;
  for (qsizetype at = caret - 1; at >= 0 && caret - at <= completionTriggerWalk; --at) {
    const QChar c = text.at(at);
    if (c == u';') {
      // For "a ;hr" with the caret at 5, the walk stops at 2 and looks up ";hr", giving Range(2,
      // 3).
      const auto found = completions.constFind(text.sliced(at, caret - at).toString());
      if (found == completions.cend()) return std::nullopt;
      return CompletionMatch{platform::Range(at, caret - at), *found};
    }
    if (!isCompletionTriggerUnit(c)) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<CompletionCandidates> completionCandidates(qsizetype caret, QStringView text,
                                                         const QHash<QString, MarkdownCompletion>& completions) {
  if (completions.isEmpty() || caret < 2 || caret > text.size()) return std::nullopt;
  for (qsizetype at = caret - 1; at >= 0 && caret - at <= completionTriggerWalk; --at) {
    const QChar c = text.at(at);
    if (c == u';') {
      // A lone ";" would be a prefix of each key that starts with one.
      if (caret - at < 2) return std::nullopt;
      const QStringView typed = text.sliced(at, caret - at);
      CompletionCandidates candidates{platform::Range(at, caret - at), {}};
      for (auto entry = completions.cbegin(); entry != completions.cend(); ++entry) {
        if (entry.key().startsWith(typed)) candidates.triggers.append(entry.key());
      }
      if (candidates.triggers.isEmpty()) return std::nullopt;
      // QHash iterates in no defined order, so without the sort the list could change between
      // runs.
      std::sort(candidates.triggers.begin(), candidates.triggers.end());
      return candidates;
    }
    if (!isCompletionTriggerUnit(c)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace nv
