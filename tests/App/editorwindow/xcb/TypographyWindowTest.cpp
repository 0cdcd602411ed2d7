// SPDX-License-Identifier: GPL-3.0-or-later
// The user's typography in a shown editor: the settings read from the
// appearance suite and applied with a theme make the configuration and font
// an editor is built with; its text takes the size and the reading width,
// paragraphs their first-line indent, and typed text the same look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "App/look/ThemeStore.h"
#include "App/look/Typography.h"
#include "Editor/documents/ThemeFile.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/layout/TextContainer.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

TEST(TypographyWindowTest, TheChosenTypographyShapesAShownEditor) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  auto suite = platform::UserDefaults::inMemory();
  suite->set(20.0, "editorFontSize");
  suite->set("narrow", "editorLineWidth");
  suite->set("relaxed", "editorLineSpacing");
  suite->set("oneEm", "editorFirstLineIndent");
  const TypographySettings settings(*suite);
  const ThemeFile kinari = ThemeStore::shared().theme("kinari");
  TypographyEnvironment machine{[](QStringView) { return false; }, {QStringLiteral("en")}};

  test::WrapperHost host(
      QStringLiteral("# Reading\n\nA first paragraph long enough to wrap onto a second line inside the narrow reading "
                     "column that the chosen typography sets for this editor.\n\nSecond paragraph."));
  settings.apply(host.wrapper.configuration, kinari, machine);
  host.wrapper.fontName = settings.bodyFamily(kinari);
  host.wrapper.fontSize = settings.fontSize;
  host.make();
  ASSERT_TRUE(host.showActive(QSize(1000, 520)));
  NativeTextView& view = host.view();
  // The host's first update styles the whole text; here it is done once by hand.
  host.coordinator->restyleDocument({platform::Range(0, view.string().size())}, std::nullopt);
  view.setFocus();
  testwait::turn();

  ASSERT_TRUE(host.wrapper.configuration.readingWidth.has_value());
  const double readingWidth = *host.wrapper.configuration.readingWidth;
  EXPECT_TRUE(std::isfinite(readingWidth));
  EXPECT_NEAR(view.textContainer().size().width(), readingWidth, 0.5);
  EXPECT_DOUBLE_EQ(view.baseFont.pointSizeF(), 20);

  // Typing at the end of the first paragraph keeps the chosen look.
  const qsizetype end = view.string().indexOf(QStringLiteral(" editor.")) + 8;
  view.setSelectedRange(platform::Range(end, 0));
  QTest::keyClicks(&view, QStringLiteral(" More"));
  testwait::run(50);
  EXPECT_TRUE(host.hostText.contains(QStringLiteral("editor. More")));
  EXPECT_DOUBLE_EQ(view.typingAttributes().get<QFont>(platform::AttrKey::font).value_or(QFont()).pointSizeF(), 20);
  testshot::save(host.window, QStringLiteral("typography-narrow-relaxed.png"));
}

}  // namespace
}  // namespace nv
