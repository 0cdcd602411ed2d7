// SPDX-License-Identifier: GPL-3.0-or-later
// The parses editors keep of the texts they show, offered to an editor
// about to show the same text (a note open in two tabs or windows), so that
// a long note already parsed is not parsed again. Main thread only.
#include <algorithm>
#include <vector>

#include "MarkdownEngine/commands/LineEndings.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/ParsedDocument.h"
#include "MarkdownEngine/syntax/directives/DirectiveRegistry.h"
#include "Platform/runtime/MainThread.h"

namespace nv {

namespace {

// Never destroyed: editors held by other statics leave it while the
// process exits, after a static list of its own would have gone.
std::vector<const NativeTextViewCoordinator*>& liveCoordinators() {
  static auto* coordinators = new std::vector<const NativeTextViewCoordinator*>;
  return *coordinators;
}

}  // namespace

void NativeTextViewCoordinator::registerLive(bool live) const {
  Q_ASSERT(platform::isMainThread());
  auto& coordinators = liveCoordinators();
  if (live) {
    coordinators.push_back(this);
  } else {
    std::erase(coordinators, this);
  }
}

quint64 NativeTextViewCoordinator::newParseVersion() {
  static quint64 version = 0;
  return ++version;
}

std::shared_ptr<const NativeTextViewCoordinator::ParsedDocument> NativeTextViewCoordinator::shownParse(
    const QString& text, const QString& fingerprint) {
  Q_ASSERT(platform::isMainThread());
  for (const NativeTextViewCoordinator* other : liveCoordinators()) {
    const auto& parsed = other->cachedParsedDocument;
    const auto& parsedText = other->cachedParsedText;
    // Only the parse of the text it shows now, under the same dialect.
    if (!parsed || !parsedText || parsedText->size() != text.size() ||
        other->cachedExtensionRegistry.fingerprint() != fingerprint)
      continue;
    if (isSameTextContent(*parsedText, text)) return parsed;
  }
  return nullptr;
}

bool NativeTextViewCoordinator::isShownParsed(const QString& text, const MarkdownEditorConfiguration& configuration) {
  const auto& coordinators = liveCoordinators();
  // The dialect's fingerprint is made only when some editor shows a text this long.
  const bool candidate = std::any_of(coordinators.begin(), coordinators.end(), [&](const auto* other) {
    return other->cachedParsedDocument && other->cachedParsedText && other->cachedParsedText->size() == text.size();
  });
  if (!candidate) return false;
  const ExtensionRegistry registry(configuration.extensions,
                                   DirectiveRegistry(configuration.directives, configuration.directiveSettings));
  return shownParse(text, registry.fingerprint()) != nullptr;
}

}  // namespace nv
