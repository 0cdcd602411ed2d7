// SPDX-License-Identifier: GPL-3.0-or-later
// An image inside a sentence, typed with real keys into an editor built
// through its wrapper: with the caret in it and away from it, its source
// shows whole with muted markers, never as alt text and location run
// together.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "Platform/text/AttributedString.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/WrapperHost.h"

namespace nv {
namespace {

using platform::AttrKey;
using platform::Range;

TEST(InlineImageWindowTest, TypedImageInASentenceKeepsItsSyntaxVisible) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
  test::WrapperHost host(QStringLiteral("# Trip\n\n"));
  host.make();
  ASSERT_TRUE(host.showActive(QSize(700, 400)));
  NativeTextView& view = host.view();
  view.setFocus();
  view.setSelectedRange(Range(view.string().size(), 0));

  const QString typed = QStringLiteral("See ![alt](pics/a.png) more text");
  testing::WindowInput input(host.window);
  input.type(typed);
  ASSERT_TRUE(testwait::until([&] { return host.hostText.endsWith(typed); }, 8000)) << host.hostText.toStdString();
  const qsizetype start = view.string().indexOf(QStringLiteral("!["));

  const platform::Color muted = host.coordinator->configuration().theme.mutedText;
  const auto shown = [&](const char* where) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(testwait::until([&] {
      return view.textStorage().attributesAt(start).get<platform::Color>(AttrKey::foregroundColor) == muted;
    })) << "the image's markers are not muted";
    // "![", "](" and ")" in the muted colour, the alt text and the location in
    // readable type; the whole source takes its natural room.
    for (const qsizetype marker : {0, 1, 5, 6, 17})
      EXPECT_EQ(view.textStorage().attributesAt(start + marker).get<platform::Color>(AttrKey::foregroundColor), muted)
          << marker;
    const auto x = [&](qsizetype at) {
      return view.caretRectForLocation(start + at, platform::Affinity::downstream).x();
    };
    EXPECT_GT(x(2) - x(0), 6) << "the \"![\" takes no room";
    EXPECT_GT(x(6) - x(5), 2) << "the \"](\" takes no room";
    EXPECT_GT(x(17) - x(7), 40) << "the location takes no room";
  };
  shown("caret after the sentence");

  // The caret moved away to the heading.
  input.key(QStringLiteral("ctrl+Home"), Qt::Key_Home, Qt::ControlModifier);
  ASSERT_TRUE(testwait::until([&] { return view.selectedRange().location == 0; }));
  testwait::run(200);
  shown("caret in the heading");
  testshot::save(host.window, QStringLiteral("inline-image-in-sentence.png"));
}

}  // namespace
}  // namespace nv
