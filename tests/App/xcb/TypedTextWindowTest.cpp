// SPDX-License-Identifier: GPL-3.0-or-later
// The norvel program in a workspace window, typed into as a user types
// (xdotool through the X server, keys 30 to 400 ms apart): what reaches
// the note on disk after the autosave is exactly what was typed. Dashes at
// a line start (a list marker, a rule, a dash under a paragraph), then the
// longer session of typing, bold, a list, undo and redo, the styles bar's
// menu, a rule and Replace All.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "tests/App/RunningNorvel.h"

namespace nv {
namespace {

using testing::RunningNorvel;

const QByteArray typedWindowNote = "# Notes\n\nA first paragraph.\n";

QByteArray typedWindowBytes(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// One thing a user does: keys ("ctrl+End Return"), typing at a delay, a
// pause or a click at a point of the window.
struct TypedWindowAction {
  enum class Kind { keys, type, pause, click } kind;
  QString text;
  int value = 0;  // the typing delay, the pause or the click's x (ms, px)
  int y = 0;
};

TypedWindowAction typedKeys(const QString& keys) { return {TypedWindowAction::Kind::keys, keys}; }
TypedWindowAction typedText(const QString& text, int delay = 30) {
  return {TypedWindowAction::Kind::type, text, delay};
}
TypedWindowAction typedPause(int ms) { return {TypedWindowAction::Kind::pause, {}, ms}; }
TypedWindowAction typedClick(int x, int y) { return {TypedWindowAction::Kind::click, {}, x, y}; }

class TypedTextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (xcb)";
    program = RunningNorvel::program();
    if (!program) GTEST_SKIP() << "the norvel program is not built in this tree";
    if (!RunningNorvel::hasXdotool()) GTEST_SKIP() << "needs xdotool";
  }

  // A fresh folder holding Notes.md, opened in a workspace window with the
  // note shown through Open Quickly and clicked into; then `actions`. The note's bytes once
  // they stop changing after the autosave.
  QByteArray run(const QList<TypedWindowAction>& actions) {
    QTemporaryDir home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Notes folder"));
    QDir().mkpath(folder);
    const QString note = QDir(folder).filePath(QStringLiteral("Notes.md"));
    {
      QFile out(note);
      if (!out.open(QIODevice::WriteOnly)) return {};
      out.write(typedWindowNote);
    }
    RunningNorvel norvel(*program, home.path());
    if (!norvel.start({folder}) || !norvel.waitForWindow(QStringLiteral("Notes folder"))) {
      ADD_FAILURE() << "the workspace window did not show";
      return {};
    }
    testwait::run(800);
    norvel.key(QStringLiteral("ctrl+shift+o"));
    testwait::run(800);
    RunningNorvel::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Notes")});
    testwait::run(600);
    norvel.key(QStringLiteral("Return"));
    testwait::run(1200);
    // The keyboard goes to the text: a click below it.
    norvel.clickInWindow(700, 400);
    testwait::run(400);
    for (const TypedWindowAction& action : actions) {
      switch (action.kind) {
        case TypedWindowAction::Kind::keys:
          for (const QString& key : action.text.split(u' ')) {
            EXPECT_TRUE(RunningNorvel::xdotool({QStringLiteral("key"), key})) << key.toStdString();
            testwait::run(120);
          }
          break;
        case TypedWindowAction::Kind::type:
          EXPECT_TRUE(RunningNorvel::xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                                              QString::number(action.value), QStringLiteral("--"), action.text}));
          break;
        case TypedWindowAction::Kind::pause:
          testwait::run(action.value);
          break;
        case TypedWindowAction::Kind::click:
          EXPECT_TRUE(norvel.clickInWindow(action.value, action.y));
          testwait::run(400);
          break;
      }
    }
    // The autosave comes a second after the last edit.
    QByteArray bytes = typedWindowBytes(note);
    for (int i = 0; i < 30; ++i) {
      testwait::run(300);
      const QByteArray now = typedWindowBytes(note);
      if (now == bytes && i >= 8) break;
      bytes = now;
    }
    norvel.kill();
    return bytes;
  }

  std::optional<QString> program;
};

// Keys typed right after a dash at a line start, under a paragraph, after a
// blank line and before an existing line's text, all reach the file.
TEST_F(TypedTextWindowTest, KeysAfterADashAtALineStartReachTheFile) {
  struct Case {
    const char* name;
    QList<TypedWindowAction> actions;
    QByteArray expected;
  };
  const QList<Case> cases{
      {"a list under a paragraph, 30 ms",
       {typedKeys("ctrl+End"), typedText("- first item"), typedKeys("Return"), typedText("second item")},
       typedWindowNote + "- first item\n- second item"},
      {"a list under a paragraph, 150 ms",
       {typedKeys("ctrl+End"), typedText("- first item", 150), typedKeys("Return"), typedText("second item", 150)},
       typedWindowNote + "- first item\n- second item"},
      {"a list after a blank line", {typedKeys("ctrl+End Return"), typedText("- x")}, typedWindowNote + "\n- x"},
      {"a rule and a line after it, 400 ms",
       {typedKeys("ctrl+End Return"), typedText("---", 400), typedKeys("Return"), typedText("next", 400)},
       typedWindowNote + "\n---\nnext"},
      {"a dash, a pause, then more dashes",
       {typedKeys("ctrl+End Return"), typedText("-"), typedPause(1200), typedText("-- a")},
       typedWindowNote + "\n--- a"},
      {"a marker before an existing line",
       {typedKeys("ctrl+End Up Home"), typedText("- ")},
       "# Notes\n\n- A first paragraph.\n"},
      {"a dash and a letter before an existing line",
       {typedKeys("ctrl+End Up Home"), typedText("-x ")},
       "# Notes\n\n-x A first paragraph.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.actions), c.expected);
  }
}

// The longer session: every step's text is on disk as on screen, and Replace
// All reaches the file in all four places.
TEST_F(TypedTextWindowTest, ASessionOfTypingCommandsUndoAndReplaceAllIsSavedAsShown) {
  const QByteArray saved = run({
      typedKeys("ctrl+End"),
      typedText("Typed by the test."),
      typedKeys("Return"),
      typedText("second item"),
      typedKeys("Return Return"),
      typedText("make this bold"),
      typedKeys("shift+Home ctrl+b End Return Return"),
      typedText("- first item"),
      typedKeys("Return"),
      typedText("second item"),
      typedKeys("Return"),
      typedText("third item"),
      typedKeys("Return Return"),
      typedText("After the list."),
      typedText(" A long sentence that goes on until the line wraps in the window at least once or twice."),
      typedKeys("ctrl+z ctrl+z ctrl+shift+z ctrl+shift+z"),
      // The styles bar's menu, opened and closed.
      typedClick(885, 728),
      typedKeys("Escape"),
      typedKeys("ctrl+alt+s"),
      typedKeys("ctrl+f"),
      typedText("item"),
      typedKeys("ctrl+alt+f"),
      // The replace field, then Replace All.
      typedClick(872, 120),
      typedText("entry"),
      typedPause(300),
      typedClick(1110, 120),
  });
  EXPECT_FALSE(saved.contains("item")) << saved.toStdString();
  EXPECT_EQ(saved.count("entry"), 4) << saved.toStdString();
  EXPECT_TRUE(saved.contains("- first entry\n- second entry\n- third entry\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("**make this bold**")) << saved.toStdString();
  EXPECT_TRUE(saved.startsWith(typedWindowNote + "Typed by the test.\nsecond entry\n")) << saved.toStdString();
}

}  // namespace
}  // namespace nv
