// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace nv {

namespace {

SharedInlineParse*& threadScope() {
  thread_local SharedInlineParse* scope = nullptr;
  return scope;
}

}  // namespace

SharedInlineParse::SharedInlineParse(const QString& text) : text_(text) {
  SharedInlineParse*& scope = threadScope();
  if (scope) return;
  scope = this;
  active_ = true;
}

SharedInlineParse::~SharedInlineParse() {
  if (active_) threadScope() = nullptr;
}

SharedInlineParse* SharedInlineParse::current() { return threadScope(); }

void SharedInlineParse::keep(QStringView text, qsizetype location, const ExtensionRegistry& registry,
                             std::vector<InlineNode>&& nodes) {
  if (text.isEmpty()) return;
  // Only pieces of the held text, which stays as it is while held.
  // (constData: utf16() would copy a literal's text to end it with a null)
  const auto* start = reinterpret_cast<const char16_t*>(text_.constData());
  const auto* piece = reinterpret_cast<const char16_t*>(text.utf16());
  if (std::less<>()(piece, start) || std::greater<>()(piece + text.size(), start + text_.size())) return;
  if (fingerprint_ != registry.fingerprint()) {
    kept_.clear();
    lastTaken_ = 0;
    keptCount_ = 0;
    fingerprint_ = registry.fingerprint();
  }
  // Held until the tree takes it: room reserved for more nodes than the
  // parse made is given back, so that the heap of a long text is not left
  // full of partly used blocks, each a size of its own.
  if (nodes.capacity() > nodes.size() + nodes.size() / 4) nodes.shrink_to_fit();
  if (kept_.empty() || kept_.back().location < location) {
    kept_.push_back(Kept{location, text, std::move(nodes), false});
    ++keptCount_;
    return;
  }
  const auto at = std::lower_bound(kept_.begin(), kept_.end(), location,
                                   [](const Kept& kept, qsizetype where) { return kept.location < where; });
  if (at->location == location) {
    if (at->taken) ++keptCount_;
    *at = Kept{location, text, std::move(nodes), false};
    return;
  }
  const size_t inserted = size_t(at - kept_.begin());
  kept_.insert(at, Kept{location, text, std::move(nodes), false});
  if (inserted <= lastTaken_ && lastTaken_ + 1 < kept_.size()) ++lastTaken_;
  ++keptCount_;
}

std::optional<std::vector<InlineNode>> SharedInlineParse::take(QStringView text, qsizetype location,
                                                               const ExtensionRegistry& registry) {
  if (keptCount_ == 0) return std::nullopt;
  // The entry after the last one taken first, then a search.
  size_t found = kept_.size();
  for (size_t i = lastTaken_; i < kept_.size() && i <= lastTaken_ + 1; ++i) {
    if (kept_[i].location == location) found = i;
  }
  if (found == kept_.size()) {
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), location,
                                     [](const Kept& kept, qsizetype where) { return kept.location < where; });
    if (at == kept_.end() || at->location != location) return std::nullopt;
    found = size_t(at - kept_.begin());
  }
  Kept& kept = kept_[found];
  if (kept.taken || kept.piece != text || fingerprint_ != registry.fingerprint()) return std::nullopt;
  kept.taken = true;
  --keptCount_;
  lastTaken_ = found;
  std::vector<InlineNode> nodes = std::exchange(kept.nodes, {});
  if (keptCount_ == 0) {
    kept_.clear();
    lastTaken_ = 0;
  }
  return nodes;
}

}  // namespace nv
