// SPDX-License-Identifier: GPL-3.0-or-later
// Directive values: lengths, accessors, equality and raw values.
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/directives/DirectiveSyntax.h"
#include "MarkdownEngine/syntax/directives/DirectiveValue.h"

namespace nv {
namespace {

using V = DirectiveValue;

TEST(DirectiveValue, ResolvedLengthAgainst16) {
  // em multiplies the base and percent takes hundredths of it, so 50% of 16 is 8. Points, lengths
  // without a unit and plain numbers ignore the base. Strings and booleans have no length, even
  // when the text looks like a number.
  EXPECT_EQ(V::length(2, DirectiveUnit::em).resolvedLength(16), 32);
  EXPECT_EQ(V::length(50, DirectiveUnit::percent).resolvedLength(16), 8);
  EXPECT_EQ(V::length(12, DirectiveUnit::point).resolvedLength(16), 12);
  EXPECT_EQ(V::length(12, DirectiveUnit::none).resolvedLength(16), 12);
  EXPECT_EQ(V::number(3).resolvedLength(16), 3);
  EXPECT_EQ(V::string("3").resolvedLength(16), std::nullopt);
  EXPECT_EQ(V::boolean(true).resolvedLength(16), std::nullopt);
  // asDouble() gives the amount without its unit, so no base is needed.
  EXPECT_EQ(V::length(2, DirectiveUnit::em).asDouble(), 2);
}

TEST(DirectiveValue, EqualityComparesCaseAndPayload) {
  // The kind of a value is part of its identity, so the same text or amount under another kind is
  // unequal.
  EXPECT_NE(V::string("a"), V::keyword("a"));
  EXPECT_NE(V::number(2), V::length(2, DirectiveUnit::none));
  EXPECT_NE(V::length(2, DirectiveUnit::em), V::length(2, DirectiveUnit::point));
  EXPECT_EQ(V::length(2, DirectiveUnit::em), V::length(2, DirectiveUnit::em));
  EXPECT_NE(V::boolean(true), V::boolean(false));
}

TEST(DirectiveRawValues, RoundTrip) {
  // Runs over allCases(), so two listed units sharing a raw value would fail here.
  for (DirectiveUnit unit : directiveunit::allCases()) {
    EXPECT_EQ(directiveunit::fromRawValue(directiveunit::rawValue(unit)), unit);
  }
  EXPECT_EQ(directiveunit::rawValue(DirectiveUnit::percent), "%");
  EXPECT_EQ(directiveunit::fromRawValue(u""), DirectiveUnit::none);
  // Raw values match by exact case, for units as for forms.
  EXPECT_EQ(directiveunit::fromRawValue(u"PT"), std::nullopt);
  EXPECT_EQ(directiveform::fromRawValue(u"selfContained"), DirectiveSyntax::Form::selfContained);
  EXPECT_EQ(directiveform::rawValue(DirectiveSyntax::Form::either), "either");
  EXPECT_EQ(directiveform::fromRawValue(u"Container"), std::nullopt);
}

}  // namespace
}  // namespace nv
