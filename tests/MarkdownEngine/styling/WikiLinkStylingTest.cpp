// SPDX-License-Identifier: GPL-3.0-or-later
// Wiki links in the restyled view: the stored identifier as "NodeLinkID",
// a link to a target the resolver finds, the disabled colour otherwise.
#include <gtest/gtest.h>

#include <QSet>

#include "MarkdownEngine/syntax/model/AttributeKeys.h"
#include "tests/support/RestyleFixture.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

class KnownTargets final : public WikiLinkResolver {
 public:
  KnownTargets(QSet<QString> known, bool byName) : known_(std::move(known)), byName_(byName) {}
  std::optional<WikiLinkResolution> resolve(const QString& displayName, Range) override {
    asked << displayName;
    // An unknown target still gets a resolution, with false as its second value, instead of
    // nullopt.
    return WikiLinkResolution{displayName, known_.contains(displayName)};
  }
  bool resolvesByName() const override { return byName_; }
  QStringList asked;

 private:
  QSet<QString> known_;
  bool byName_;
};

class WikiLinkStyling : public test::RestyleTest {
 protected:
  // Call before restyle(). The configuration and the caller share one resolver, so the test can
  // read asked afterwards.
  std::shared_ptr<KnownTargets> resolve(QSet<QString> known, bool byName) {
    auto resolver = std::make_shared<KnownTargets>(std::move(known), byName);
    configuration.services.wikiLinks = resolver;
    return resolver;
  }
};

TEST_F(WikiLinkStyling, ALinkToAFoundTargetCarriesItsIdentifierAndLinksByIt) {
  const QString text = QStringLiteral("a [[Plan]] b [[Gone]]\n\nz");
  // Range is location and length: (2, 8) covers "[[Plan]]", units 2 to 9. "[[Gone]]" gets no
  // identifier, so the resolver is asked for its written name.
  wikiLinkID = [](Range range) { return range == Range(2, 8) ? std::optional(QStringLiteral("A1")) : std::nullopt; };
  const auto resolver = resolve({QStringLiteral("A1")}, false);
  restyle(text, text.size());
  // Checked before the second restyle, since asked is never cleared.
  EXPECT_EQ(resolver->asked, (QStringList{QStringLiteral("A1"), QStringLiteral("Gone")}));
  for (qsizetype i = 4; i < 8; ++i) {
    EXPECT_EQ(at(i).value(attr::wikiLinkID()).toString(), QStringLiteral("A1")) << i;
    EXPECT_EQ(at(i).value(AttrKey::link).toString(), QStringLiteral("A1")) << i;
    EXPECT_EQ(at(i).get<int>(AttrKey::spellingState), 0);
  }
  for (qsizetype i : {2, 3, 8, 9}) EXPECT_TRUE(hiddenAt(i)) << i;
  // Not found: disabled, no link, no identifier.
  for (qsizetype i = 15; i < 19; ++i) {
    EXPECT_FALSE(at(i).contains(AttrKey::link)) << i;
    EXPECT_FALSE(at(i).contains(attr::wikiLinkID())) << i;
    EXPECT_EQ(colorAt(i), configuration.theme.disabledText) << i;
  }

  // With the caret inside: plain text, the identifier kept, brackets muted.
  restyle(text, 5);
  // Caret 5 lies between "P" and "l" of the target at 4 to 7.
  EXPECT_FALSE(at(5).contains(AttrKey::link));
  EXPECT_NE(colorAt(5), configuration.theme.disabledText);
  EXPECT_EQ(at(5).value(attr::wikiLinkID()).toString(), QStringLiteral("A1"));
  for (qsizetype i : {2, 3, 8, 9}) EXPECT_EQ(colorAt(i), configuration.theme.mutedText) << i;
}

TEST_F(WikiLinkStyling, AResolverByNameIsAskedForTheTarget) {
  const QString text = QStringLiteral("a [[Plan]] b\n\nz");
  // Every link has an identifier here, yet the resolver must see "Plan" and the link must carry
  // it.
  wikiLinkID = [](Range) { return std::optional(QStringLiteral("A1")); };
  const auto resolver = resolve({QStringLiteral("Plan")}, true);
  restyle(text, text.size());
  EXPECT_EQ(resolver->asked, QStringList{QStringLiteral("Plan")});
  EXPECT_EQ(at(4).value(AttrKey::link).toString(), QStringLiteral("Plan"));
}

TEST_F(WikiLinkStyling, AnEmptyTargetCarriesItsIdentifierOverTheWholeLink) {
  const QString text = QStringLiteral("a [[]] b\n\nz");
  // "[[]]" has no characters between its brackets to hold the identifier, so all four bracket
  // units, 2 to 5, must carry it.
  wikiLinkID = [](Range range) { return range == Range(2, 4) ? std::optional(QStringLiteral("A1")) : std::nullopt; };
  restyle(text, text.size());
  for (qsizetype i = 2; i < 6; ++i) EXPECT_EQ(at(i).value(attr::wikiLinkID()).toString(), QStringLiteral("A1")) << i;
}

}  // namespace
}  // namespace nv
