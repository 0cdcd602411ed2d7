// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures an image provider answered for embeds, kept so that restyling
// does not ask the provider again on every keystroke. Each provider has its
// own store and fingerprint: two editors with different providers never see
// each other's images, nor flush each other's store. A store is emptied when
// its provider's fingerprint changes; a failed fetch is not remembered.
#include <memory>
#include <unordered_map>

#include "MarkdownEngine/services/EditorServices.h"

namespace nv {

class EmbeddedImageCache {
 public:
  // The process's cache, created empty on first use. Main thread only.
  static EmbeddedImageCache& shared();

  // The picture for `embed`, keyed by its node identifier (else its name);
  // the requested width is not part of the key. Null when the provider has none.
  platform::PictureRef image(const ImageEmbedReference& embed, const std::shared_ptr<EmbeddedImageProvider>& provider);

 private:
  struct ProviderStore {
    std::weak_ptr<EmbeddedImageProvider> provider;
    std::optional<ServiceFingerprint> lastFingerprint;
    std::unordered_map<QString, platform::PictureRef> pictures;
  };
  std::unordered_map<const EmbeddedImageProvider*, ProviderStore> stores_;
};

}  // namespace nv
