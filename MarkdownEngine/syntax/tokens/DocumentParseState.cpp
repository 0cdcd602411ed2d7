// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/tokens/DocumentParseState.h"

#include <utility>

#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/syntax/tokens/MarkdownTokenizer.h"
#include "Platform/runtime/Releaser.h"

namespace nv {

// Keeps a parse result behind a mutex and exchanges it as whole snapshots, so its text, blocks,
// tokens and fingerprint stay matched.
DocumentParseState::Snapshot DocumentParseState::snapshot() const {
  std::lock_guard guard(lock_);
  return fields_;
}

void DocumentParseState::store(Snapshot snapshot) {
  std::lock_guard guard(lock_);
  fields_ = std::move(snapshot);
}

void DocumentParseState::invalidate() {
  std::lock_guard guard(lock_);
  fields_.valid = false;
  fields_.chars.clear();
  fields_.blocks = {};
  fields_.tokens = {};
}

void DocumentParseState::adopt(const DocumentParseState& other) {
  if (&other == this) return;
  // Copying to a local releases the other lock before store() takes this one, so two states
  // adopting each other cannot deadlock.
  Snapshot taken = other.snapshot();
  store(taken);
  // An invalid snapshot is stored but not passed to the caches.
  if (!taken.valid) return;
  BlockParser::storeCache(taken.chars, taken.blocks, taken.fingerprint);
  MarkdownTokenizer::storeTokenCache(taken.chars, taken.tokens, taken.fingerprint);
}

}  // namespace nv
