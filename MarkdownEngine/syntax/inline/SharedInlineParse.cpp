#include "MarkdownEngine/syntax/inline/SharedInlineParse.h"

#include <utility>

namespace nv {

namespace {

SharedInlineParse*& threadScope() {
  thread_local SharedInlineParse* scope = nullptr;
  return scope;
}

}  // namespace

SharedInlineParse::SharedInlineParse() {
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
  if (fingerprint_ != registry.fingerprint()) {
    kept_.clear();
    fingerprint_ = registry.fingerprint();
  }
  Kept& kept = kept_[location];
  kept.text = text.toString();
  kept.nodes = std::move(nodes);
}

std::optional<std::vector<InlineNode>> SharedInlineParse::take(QStringView text, qsizetype location,
                                                               const ExtensionRegistry& registry) {
  if (kept_.empty()) return std::nullopt;
  const auto found = kept_.find(location);
  if (found == kept_.end() || found->second.text != text || fingerprint_ != registry.fingerprint()) return std::nullopt;
  std::vector<InlineNode> nodes = std::move(found->second.nodes);
  kept_.erase(found);
  return nodes;
}

}  // namespace nv
