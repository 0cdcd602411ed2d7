// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "MarkdownEngine/styling/EmbeddedImageCache.h"

namespace nv {
namespace {

// Answers a picture for every name but "missing", counting the requests.
class CountingImageProvider final : public EmbeddedImageProvider {
 public:
  platform::PictureRef image(const EmbeddedImageRequest& request) override {
    // Recorded before the name is looked at, so a request answered with null counts too.
    requests.push_back(request);
    if (request.name == QLatin1String("missing")) return nullptr;
    return platform::Picture::fromImage(QImage(8, 4, QImage::Format_ARGB32));
  }
  ServiceFingerprint fingerprint() override { return fingerprintValue; }

  // Tests assign this directly to play a provider whose pictures have changed.
  ServiceFingerprint fingerprintValue = 7;
  std::vector<EmbeddedImageRequest> requests;
};

// The result of make is dereferenced unchecked, so `inside` must be a text that make accepts.
ImageEmbedReference embedOf(const QString& inside) { return *ImageEmbedReference::make(inside); }

TEST(EmbeddedImageCache, OneRequestPerImageUntilTheFingerprintChanges) {
  EmbeddedImageCache cache;
  auto provider = std::make_shared<CountingImageProvider>();
  const platform::PictureRef narrow = cache.image(embedOf(QStringLiteral("photo.png|100")), provider);
  const platform::PictureRef wide = cache.image(embedOf(QStringLiteral("photo.png|300")), provider);
  ASSERT_TRUE(narrow);
  // The provider builds a new picture for each request, so equal refs mean the second call was
  // answered from the cache.
  EXPECT_EQ(narrow, wide) << "the width is not part of the key";
  ASSERT_EQ(provider->requests.size(), 1u);
  EXPECT_EQ(provider->requests[0].requestedWidth, 100.0);

  // With 8 in place of 7 the stored picture no longer counts, and an embed already answered leads
  // to a second request.
  provider->fingerprintValue = 8;
  EXPECT_TRUE(cache.image(embedOf(QStringLiteral("photo.png|300")), provider));
  EXPECT_EQ(provider->requests.size(), 2u);
}

TEST(EmbeddedImageCache, KeysByNodeIdentifierAndForgetsFailures) {
  EmbeddedImageCache cache;
  auto provider = std::make_shared<CountingImageProvider>();
  const QString id = QStringLiteral("123E4567-E89B-12D3-A456-426614174000");
  cache.image(embedOf(QStringLiteral("old name.png|") + id), provider);
  // The same identifier in lower case under another name must find the entry, so neither the name
  // nor the letter case may decide the match.
  cache.image(embedOf(QStringLiteral("new name.png|") + id.toLower()), provider);
  EXPECT_EQ(provider->requests.size(), 1u) << "a renamed image keeps its identifier";
  EXPECT_EQ(provider->requests[0].id, id);

  EXPECT_FALSE(cache.image(embedOf(QStringLiteral("missing")), provider));
  EXPECT_FALSE(cache.image(embedOf(QStringLiteral("missing")), provider));
  // One request for the renamed image and two for "missing" make three.
  EXPECT_EQ(provider->requests.size(), 3u) << "a failed fetch is asked again";
}

TEST(EmbeddedImageCache, ProvidersWithEqualFingerprintsKeepTheirOwnImages) {
  EmbeddedImageCache cache;
  auto first = std::make_shared<CountingImageProvider>();
  auto second = std::make_shared<CountingImageProvider>();
  second->fingerprintValue = first->fingerprintValue;
  const platform::PictureRef a = cache.image(embedOf(QStringLiteral("photo.png")), first);
  const platform::PictureRef b = cache.image(embedOf(QStringLiteral("photo.png")), second);
  // Both providers build the same 8 by 4 picture, so the refs differ only because each provider
  // was asked for its own.
  EXPECT_NE(a, b);
  EXPECT_EQ(second->requests.size(), 1u);

  // Alternating providers with different fingerprints flush nothing.
  second->fingerprintValue = 99;
  cache.image(embedOf(QStringLiteral("photo.png")), second);
  cache.image(embedOf(QStringLiteral("photo.png")), first);
  cache.image(embedOf(QStringLiteral("photo.png")), second);
  EXPECT_EQ(first->requests.size(), 1u);
  // One request under fingerprint 7 and one under 99; the last call reuses the latter although the
  // other provider was asked in between.
  EXPECT_EQ(second->requests.size(), 2u);
}

}  // namespace
}  // namespace nv
