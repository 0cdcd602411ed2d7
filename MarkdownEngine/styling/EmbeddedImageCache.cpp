// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownEngine/styling/EmbeddedImageCache.h"

#include <QHash>

namespace nv {

// Answers embed pictures from one store per provider and asks the provider only on a miss. A
// lookup first drops the stores of expired providers, then finds or creates this provider's store,
// and empties it if the fingerprint has changed. Only after that is the picture looked up, so an
// outdated one is not answered.
EmbeddedImageCache& EmbeddedImageCache::shared() {
  static EmbeddedImageCache cache;
  return cache;
}

platform::PictureRef EmbeddedImageCache::image(const ImageEmbedReference& embed,
                                               const std::shared_ptr<EmbeddedImageProvider>& provider) {
  if (!provider) return nullptr;
  // Stores of providers that are gone; their addresses may come back for new ones.
  std::erase_if(stores_, [](const auto& entry) { return entry.second.provider.expired(); });

  ProviderStore& store = stores_[provider.get()];
  // A weak reference, so the cache does not keep the provider alive.
  store.provider = provider;
  const ServiceFingerprint fingerprint = provider->fingerprint();
  if (!store.lastFingerprint || *store.lastFingerprint != fingerprint) {
    store.pictures.clear();
    store.lastFingerprint = fingerprint;
  }

  const EmbeddedImageRequest request = providerRequest(embed);
  const QString key = request.id.value_or(embed.name);
  if (const auto found = store.pictures.find(key); found != store.pictures.end()) return found->second;
  platform::PictureRef picture = provider->image(request);
  if (picture) store.pictures.emplace(key, picture);
  return picture;
}

}  // namespace nv
