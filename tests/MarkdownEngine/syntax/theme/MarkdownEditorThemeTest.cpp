// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/syntax/theme/MarkdownEditorTheme.h"

using nv::MarkdownCallout;
using nv::MarkdownEditorTheme;
using nv::platform::Color;
using nv::platform::SystemColor;

namespace {

// Gives all twelve colour arguments the same black and sets no callout colours, so a system colour
// that a test reads back can only come from the fallback.
MarkdownEditorTheme plainTheme() {
  const Color c = Color::black();
  return MarkdownEditorTheme(c, c, c, c, c, c, c, c, c, c, c, c);
}

}  // namespace

// The theme's own map is asked first, and a kind without an entry gets its system colour. An empty
// map is therefore a complete theme.
TEST(MarkdownEditorTheme, CalloutColoursFallBackPerKind) {
  MarkdownEditorTheme theme = plainTheme();
  const std::pair<MarkdownCallout, SystemColor> fallbacks[] = {{MarkdownCallout::note, SystemColor::systemBlue},
                                                               {MarkdownCallout::tip, SystemColor::systemGreen},
                                                               {MarkdownCallout::important, SystemColor::systemPurple},
                                                               {MarkdownCallout::warning, SystemColor::systemOrange},
                                                               {MarkdownCallout::caution, SystemColor::systemRed}};
  for (const auto& [kind, colour] : fallbacks) EXPECT_EQ(theme.color(kind), Color::system(colour));

  const Color mine = Color::srgb(0.1, 0.2, 0.3);
  theme.calloutColors.insert(MarkdownCallout::warning, mine);
  // All five kinds are checked again, because an entry for one kind must leave the fallback of the
  // other four as it was.
  for (const auto& [kind, colour] : fallbacks) {
    EXPECT_EQ(theme.color(kind), kind == MarkdownCallout::warning ? mine : Color::system(colour));
  }
}

TEST(MarkdownEditorTheme, DefaultValues) {
  const MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
  // Some defaults repeat another field's value. They are still separate fields, so a theme that
  // changes bodyText has to set strikethroughColor as well if the two are to stay alike.
  EXPECT_EQ(theme.findMatchHighlight, theme.findCurrentMatchHighlight);
  EXPECT_EQ(theme.strikethroughColor, theme.bodyText);
  EXPECT_EQ(theme.highlightColor.alphaComponent(), 0.4);
  EXPECT_EQ(theme.headingMarker, Color::gray());
  EXPECT_TRUE(theme.calloutColors.isEmpty());
}

TEST(MarkdownEditorTheme, EqualityFollowsEveryField) {
  MarkdownEditorTheme a = MarkdownEditorTheme::defaults();
  MarkdownEditorTheme b = MarkdownEditorTheme::defaults();
  EXPECT_EQ(a, b);
  b.link = Color::system(SystemColor::systemRed);
  EXPECT_NE(a, b);
  // Going back to the defaults undoes the change to link, so the next difference comes from the
  // callout map alone.
  b = MarkdownEditorTheme::defaults();
  b.calloutColors.insert(MarkdownCallout::tip, Color::black());
  EXPECT_NE(a, b);
  // Changing a copy never changes the default.
  EXPECT_EQ(a, MarkdownEditorTheme::defaults());

  // Same entries added in another order.
  a.calloutColors.insert(MarkdownCallout::note, Color::black());
  a.calloutColors.insert(MarkdownCallout::tip, Color::whiteColor());
  // The tip entry in b is still black from above. After clearing, both maps hold note as black and
  // tip as white, inserted in opposite orders, and equality must not depend on that order.
  b.calloutColors.clear();
  b.calloutColors.insert(MarkdownCallout::tip, Color::whiteColor());
  b.calloutColors.insert(MarkdownCallout::note, Color::black());
  EXPECT_EQ(a, b);
}
