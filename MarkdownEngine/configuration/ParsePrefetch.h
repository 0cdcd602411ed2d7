// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parses large documents in the background as soon as their text is read,
// so the editor can adopt the finished parse when it shows the same text.
// A pre-parse nobody takes is dropped ten seconds after it started.
#include <QString>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "MarkdownEngine/configuration/MarkdownEditorConfiguration.h"
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"

namespace nv::ParsePrefetch {

// Texts shorter than this are neither pre-parsed nor looked up.
inline constexpr qsizetype threshold = 100000;
inline constexpr std::chrono::seconds lifetime{10};

// Queues a background parse of `text` under the configuration's dialect.
void start(const QString& text, const MarkdownEditorConfiguration& configuration);
// The same, unless a pre-parse of exactly this text under the same registry
// is running or waiting to be taken (an editor about to show a text that
// nothing read off the main thread).
void startUnlessHeld(const QString& text, const MarkdownEditorConfiguration& configuration);

// What follows each pre-parse on its worker (the editor files the tokens by
// kind there), handed out with it; none by default.
using FollowUp = std::function<std::shared_ptr<const void>(const DocumentParseState& state)>;
void setFollowUp(FollowUp followUp);

// What runs beside the follow-up, on a worker of its own, once the parse is
// done (the editor counts the words there); none by default.
void setCompanion(FollowUp companion);

// What the companion makes of a pre-parse, perhaps still coming.
using Companion = std::shared_future<std::shared_ptr<const void>>;

// The pre-parse of exactly this text under this registry fingerprint, or
// nothing. Waits for a parse still running (and its follow-up, not its
// companion); the first matching entry wins. `followed`, when given,
// receives what the follow-up made of it, and `companion` the companion's.
std::shared_ptr<DocumentParseState> take(const QString& text, const QString& fingerprint,
                                         std::shared_ptr<const void>* followed = nullptr,
                                         Companion* companion = nullptr);

// Whether a pre-parse of exactly this text is still running: a take now
// would wait for it. Never waits.
bool isParsing(const QString& text);

// The number of entries waiting to be taken (expired ones left out).
qsizetype pendingCount();
// The number of pre-parses started since the process began.
quint64 startedCount();

// Replaces the clock that times expiry (tests); an empty function restores
// the steady clock.
void setClock(std::function<std::chrono::steady_clock::time_point()> clock);

}  // namespace nv::ParsePrefetch
