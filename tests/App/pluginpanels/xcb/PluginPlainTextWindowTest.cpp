// SPDX-License-Identifier: GPL-3.0-or-later
// The plugin panel's text box on a real X server, read back through xclip
// as another program would: Control+C with an allowing authorisation puts
// exactly the selection, as text/plain, on the clipboard even while the
// window has a Control+C shortcut of its own; a refusing one leaves the text
// another program put there; a refused mouse selection leaves PRIMARY with
// its owner, an allowed one puts the selection there. A screenshot shows
// the box with its inset and colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "App/pluginpanels/PluginPlainText.h"
#include "App/pluginpanels/PluginPlainTextView.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowScreenshot.h"
#include "tests/support/Xdotool.h"

namespace nv {
namespace {

// What another program reads from `selection` ("clipboard" or "primary"),
// with `target` when given; none when xclip finds nothing there.
std::optional<QString> readXSelection(const QString& selection, const QString& target = {}) {
  QStringList arguments{QStringLiteral("-o"), QStringLiteral("-selection"), selection};
  if (!target.isEmpty()) arguments << QStringLiteral("-t") << target;
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), arguments);
  // This program may own the selection: its event loop answers xclip.
  testwait::until([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
  if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Another program owning `selection` with `text` while it lives.
class ForeignSelection {
 public:
  ForeignSelection(const QString& selection, const QString& text) {
    xclip_.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), selection});
    xclip_.write(text.toUtf8());
    xclip_.closeWriteChannel();
    owned_ = testwait::until([&] { return readXSelection(selection) == text; }, 10000);
  }
  ~ForeignSelection() {
    xclip_.kill();
    xclip_.waitForFinished(5000);
  }
  bool owned() const { return owned_; }

 private:
  QProcess xclip_;
  bool owned_ = false;
};

class PluginPlainTextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "needs xclip";
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    box = new PluginPlainText(&window);
    box->setColors(QColor(0xf4, 0xeb, 0xd9), QColor(0x3a, 0x2f, 0x25));
    box->setText(
        QStringLiteral("first line of the result\nsecond line <b>not bold</b>\n") +
        QStringLiteral("a long line that wraps at the width of the box instead of scrolling sideways, ").repeated(3));
    box->setAuthorizeCopy([this] {
      ++asked;
      return allow;
    });
    layout->addWidget(box);
    // A window shortcut on the copy key, which the box must not lose its key to.
    auto* stolen = new QShortcut(QKeySequence::Copy, &window);
    QObject::connect(stolen, &QShortcut::activated, &window, [this] { ++shortcutPresses; });
    window.resize(520, 260);
    window.move(60, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    input.emplace(window);
    box->textView().setFocus();
    testwait::run(50);
  }

  void select(int start, int end) {
    QTextCursor cursor = box->textView().textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    box->textView().setTextCursor(cursor);
  }
  // A mouse drag over the first line's first `length` characters.
  void dragOverFirstLine(int length) {
    PluginPlainText::TextView& view = box->textView();
    QTextCursor cursor(view.document());
    const QPoint from = view.viewport()->mapToGlobal(view.cursorRect(cursor).center());
    cursor.setPosition(length);
    const QPoint to = view.viewport()->mapToGlobal(view.cursorRect(cursor).center());
    const auto number = [](int value) { return QString::number(value); };
    ASSERT_TRUE(testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(from.x()),
                                  number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1")}));
    testwait::run(50);
    ASSERT_TRUE(testing::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(to.x()), number(to.y()),
                                  QStringLiteral("mouseup"), QStringLiteral("1")}));
    testwait::until([&] { return view.textCursor().selectedText().size() == length; }, 3000);
    testwait::run(100);
  }

  QWidget window;
  PluginPlainText* box = nullptr;
  std::optional<testing::WindowInput> input;
  bool allow = true;
  int asked = 0;
  int shortcutPresses = 0;
};

TEST_F(PluginPlainTextWindowTest, ControlCCopiesOnlyWhenAllowedAndRefusalsLeaveTheSelectionsWithTheirOwners) {
  // Allowed: exactly the selection, as plain text alone.
  select(6, 10);
  input->key(QStringLiteral("ctrl+c"), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(shortcutPresses, 0);
  EXPECT_EQ(readXSelection(QStringLiteral("clipboard")), QStringLiteral("line"));
  const QMimeData* ours = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->formats(), QStringList{QStringLiteral("text/plain")});
  const std::optional<QString> targets = readXSelection(QStringLiteral("clipboard"), QStringLiteral("TARGETS"));
  ASSERT_TRUE(targets);
  EXPECT_FALSE(targets->contains(QStringLiteral("html"))) << targets->toStdString();
  testshot::save(window, QStringLiteral("plugin-plain-text.png"));
  EXPECT_EQ(box->textView().viewport()->grab().toImage().pixelColor(3, 3), QColor(0xf4, 0xeb, 0xd9));

  // Refused: the text another program put on the clipboard stays.
  {
    ForeignSelection other(QStringLiteral("clipboard"), QStringLiteral("kept on the clipboard"));
    ASSERT_TRUE(other.owned());
    allow = false;
    select(0, 5);
    input->key(QStringLiteral("ctrl+c"), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shortcutPresses, 0);
    EXPECT_EQ(readXSelection(QStringLiteral("clipboard")), QStringLiteral("kept on the clipboard"));
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
  }

  // A refused mouse selection leaves PRIMARY with the program that owns it.
  {
    ForeignSelection other(QStringLiteral("primary"), QStringLiteral("kept in primary"));
    ASSERT_TRUE(other.owned());
    dragOverFirstLine(5);
    EXPECT_EQ(box->textView().textCursor().selectedText(), QStringLiteral("first"));
    EXPECT_EQ(readXSelection(QStringLiteral("primary")), QStringLiteral("kept in primary"));
    EXPECT_FALSE(QGuiApplication::clipboard()->ownsSelection());
  }

  // An allowed one puts the selection there (a press outside the old selection, or it would drag it).
  allow = true;
  select(0, 0);
  dragOverFirstLine(10);
  EXPECT_EQ(readXSelection(QStringLiteral("primary")), QStringLiteral("first line"));
  testshot::save(window, QStringLiteral("plugin-plain-text-selected.png"));
}

}  // namespace
}  // namespace nv
