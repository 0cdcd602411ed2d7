// SPDX-License-Identifier: GPL-3.0-or-later
// Open events from arguments, their delivery to the handler, and the reopen event.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "App/shell/OpenRequests.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/SceneWindows.h"

namespace nv {
namespace {

// Checks how arguments become items and how the shared OpenRequests object hands them on. An
// argument gives a path or an unusable item; the items of one delivery stay together as one event,
// which waits while no handler is set and goes straight through once there is one. Reopen events
// take a handler of their own, whose answer decides whether the front window is brought back.
class OpenRequestsTest : public testing::SceneWindowTest {
 protected:
  // The handlers refer to local variables of the test that set them, and the shared object
  // outlives that test. They are removed before the base class takes the windows down.
  void TearDown() override {
    OpenRequests::shared().setHandler({});
    OpenRequests::shared().setReopenHandler({});
    SceneWindowTest::TearDown();
  }
};

TEST_F(OpenRequestsTest, ArgumentsBecomePathsOrUnusableItems) {
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  // The name looks like a URI with the scheme "odd". Because a file of that name exists in the
  // working folder, it must be read as a path.
  QFile odd(work.filePath(QStringLiteral("odd:name.md")));
  ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
  odd.close();
  const QString here = work.path();
  const struct {
    QString argument;
    std::optional<QString> path;
  } cases[] = {
      {QStringLiteral("notes.md"), here + QStringLiteral("/notes.md")},
      {QStringLiteral("sub/../notes.md"), here + QStringLiteral("/notes.md")},
      {QStringLiteral("/abs/./a//b.md"), QStringLiteral("/abs/a/b.md")},
      {QStringLiteral("file:///tmp/a%20b.md"), QStringLiteral("/tmp/a b.md")},
      {QStringLiteral("file://localhost/tmp/x.md"), QStringLiteral("/tmp/x.md")},
      {QStringLiteral("file://elsewhere/tmp/x.md"), std::nullopt},
      {QStringLiteral("https://example.com/a.md"), std::nullopt},
      {QStringLiteral("mailto:someone@example.com"), std::nullopt},
      {QString(), std::nullopt},
      {QStringLiteral("odd:name.md"), here + QStringLiteral("/odd:name.md")},  // names an item here
  };
  for (const auto& each : cases) {
    const QList<OpenItem> items = OpenRequests::itemsFromArguments({each.argument}, here);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().path, each.path) << each.argument.toStdString();
    // The argument is kept as it was given, also where a cleaned path was found.
    EXPECT_EQ(items.first().argument, each.argument);
  }
  // Without a working directory (a forwarded message) a relative path names nothing.
  EXPECT_FALSE(OpenRequests::itemsFromArguments({QStringLiteral("notes.md")}, QString()).first().isFile());
}

TEST_F(OpenRequestsTest, LaunchArgumentsFormOneEventThatWaitsForAHandler) {
  OpenRequests& requests = OpenRequests::shared();
  QList<QList<OpenItem>> events;
  // An empty argument list makes no event, which is why two and not three are expected below.
  requests.deliverLaunchArguments({});
  requests.deliverLaunchArguments({QStringLiteral("/a.md"), QStringLiteral("https://x"), QStringLiteral("/b")});
  // A separate delivery stays a separate event, even while both wait for a handler.
  requests.deliver({OpenItem::file(QStringLiteral("/c.md"))});
  requests.setHandler([&](const QList<OpenItem>& items) { events.append(items); });
  EXPECT_TRUE(events.isEmpty());  // on a later turn, not inside the installation
  // The waiting events arrive in the order in which they were delivered.
  ASSERT_TRUE(testwait::until([&] { return events.size() == 2; }));
  EXPECT_EQ(events[0],
            (QList<OpenItem>{OpenItem::file(QStringLiteral("/a.md")), OpenItem::unusable(QStringLiteral("https://x")),
                             OpenItem::file(QStringLiteral("/b"))}));
  EXPECT_EQ(events[1], (QList<OpenItem>{OpenItem::file(QStringLiteral("/c.md"))}));
  // With a handler, at once.
  requests.deliver({OpenItem::file(QStringLiteral("/d.md"))});
  // Checked without a turn in between, so the handler must have been called within deliver().
  EXPECT_EQ(events.size(), 3);
}

TEST_F(OpenRequestsTest, ReopenTellsWhetherAWindowIsVisibleAndBringsTheFrontFrameForward) {
  OpenRequests& requests = OpenRequests::shared();
  QList<bool> asked;
  bool answer = false;
  // Reads `answer` at the time of each call, so the test can change the reply without setting a
  // new handler.
  requests.setReopenHandler([&](bool visible) {
    asked.append(visible);
    return answer;
  });
  requests.deliverReopen();
  platform::SceneWindow* window = make(QStringLiteral("One"));
  window->makeKeyAndOrderFront();
  requests.deliverReopen();
  // A minimized window still exists but does not count as visible, so the third entry in `asked`
  // is false like the first, when there was no window.
  window->frame()->showMinimized();
  ASSERT_TRUE(testwait::until([&] { return window->frame()->isMinimized(); }));
  requests.deliverReopen();
  EXPECT_EQ(asked, (QList<bool>{false, true, false}));
  EXPECT_TRUE(window->frame()->isMinimized());  // false: nothing more

  // With true from the handler, the same event restores the minimized window.
  answer = true;
  requests.deliverReopen();
  EXPECT_FALSE(window->frame()->isMinimized());
  EXPECT_TRUE(window->frame()->isVisible());
}

}  // namespace
}  // namespace nv
