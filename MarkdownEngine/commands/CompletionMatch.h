// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's completion trigger that ends at the caret: a ";" followed by at
// most 32 of "a"-"z", "0"-"9", "-" and "_". Pure; offsets are UTF-16 offsets.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "MarkdownEngine/configuration/MarkdownCompletion.h"
#include "Platform/text/Range.h"

namespace nv {

struct CompletionMatch {
  platform::Range range;  // the trigger, its ";" included
  MarkdownCompletion completion;
  friend bool operator==(const CompletionMatch&, const CompletionMatch&) = default;
};

// The trigger just before `caret` when the table has exactly that key.
std::optional<CompletionMatch> completionMatch(qsizetype caret, QStringView text,
                                               const QHash<QString, MarkdownCompletion>& completions);

// What a list offers while a trigger is typed: the partial trigger just
// before `caret` (";" and at least one more unit) and the completions whose
// trigger starts with it, in trigger order. Nothing when none does.
struct CompletionCandidates {
  platform::Range range;  // what was typed, its ";" included
  QList<QString> triggers;
  friend bool operator==(const CompletionCandidates&, const CompletionCandidates&) = default;
};
std::optional<CompletionCandidates> completionCandidates(qsizetype caret, QStringView text,
                                                         const QHash<QString, MarkdownCompletion>& completions);

}  // namespace nv
