#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"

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
    fingerprint_ = registry.fingerprint();
  }
  Kept& kept = kept_[location];
  kept.piece = text;
  kept.nodes = std::move(nodes);
}

std::optional<std::vector<InlineNode>> SharedInlineParse::take(QStringView text, qsizetype location,
                                                               const ExtensionRegistry& registry) {
  if (kept_.empty()) return std::nullopt;
  const auto found = kept_.find(location);
  if (found == kept_.end() || found->second.piece != text || fingerprint_ != registry.fingerprint()) {
    return std::nullopt;
  }
  std::vector<InlineNode> nodes = std::move(found->second.nodes);
  kept_.erase(found);
  return nodes;
}

}  // namespace nv
