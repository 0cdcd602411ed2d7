// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/NotificationCenter.h"

namespace nv {
namespace {

// The view keeps copies of the overscroll limits in fields of its own. They must match the
// defaults before any call to `setConfiguration`, and follow each configuration set later. A view
// made on its own has no layout bridge.
TEST(NativeTextView, ConfigurationBringsItsOverscrollLimits) {
  NativeTextView view;
  const auto defaults = MarkdownEditorConfiguration::defaults();
  EXPECT_EQ(view.overscrollPercent, defaults.overscroll.percent);
  EXPECT_EQ(view.maxOverscrollPoints, defaults.overscroll.maxPoints);
  EXPECT_EQ(view.minOverscrollPoints, defaults.overscroll.minPoints);
  EXPECT_TRUE(view.layoutBridge.expired());

  auto configuration = defaults;
  configuration.overscroll.percent = 0.25;
  configuration.overscroll.maxPoints = 120;
  configuration.overscroll.minPoints = 10;
  // A setting outside the overscroll group shows that the whole configuration is stored, not only
  // the copied limits.
  configuration.headings.isBold = false;
  view.setConfiguration(configuration);
  EXPECT_EQ(view.overscrollPercent, 0.25);
  EXPECT_EQ(view.maxOverscrollPoints, 120);
  EXPECT_EQ(view.minOverscrollPoints, 10);
  EXPECT_FALSE(view.configuration().headings.isBold);
}

// A highlighter that follows the view's appearance under a name of its own.
class FollowingHighlighter final : public SyntaxHighlighter {
 public:
  QFont codeFont(double) override { return {}; }
  platform::Color backgroundColor() override { return platform::Color::clear(); }
  std::optional<platform::AttributedString> highlight(const QString&, const std::optional<QString>&) override {
    return std::nullopt;
  }
  // The two names differ on purpose. The view must post the one from
  // `appearanceChangeNotification`, and the test listens for both.
  std::optional<QString> appearanceDidChangeNotification() const override {
    return QStringLiteral("test.highlighter.didChange");
  }
  std::optional<QString> appearanceChangeNotification() const override {
    return QStringLiteral("test.highlighter.viewChanged");
  }
};

TEST(NativeTextView, AnAppearanceChangePostsTheHighlightersNameWithTheView) {
  NativeTextView view;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  std::vector<const QObject*> posts;
  // Both observers write to the same list, so a post under the second name would add an entry and
  // fail the check for exactly one.
  const auto record = [&](const platform::Notification& n) { posts.push_back(n.object); };
  const auto tokens = {center.addObserver(QStringLiteral("test.highlighter.viewChanged"), nullptr, record),
                       center.addObserver(QStringLiteral("test.highlighter.didChange"), nullptr, record)};

  auto configuration = MarkdownEditorConfiguration::defaults();
  configuration.services.syntaxHighlighter = std::make_shared<FollowingHighlighter>();
  view.setConfiguration(configuration);
  // Called directly, so the test needs neither a window nor a real change of the system's
  // appearance.
  view.viewDidChangeEffectiveAppearance();
  EXPECT_EQ(posts, std::vector<const QObject*>{&view});

  // The plain highlighter names nothing.
  posts.clear();
  // Setting a new configuration also has to replace the highlighter, or the earlier name would
  // still be posted.
  view.setConfiguration(MarkdownEditorConfiguration::defaults());
  view.viewDidChangeEffectiveAppearance();
  EXPECT_TRUE(posts.empty());
  // The center is shared by the whole process and the observers refer to the local `posts`, so
  // they must be gone before this test returns.
  for (auto token : tokens) center.removeObserver(token);
}

}  // namespace
}  // namespace nv
