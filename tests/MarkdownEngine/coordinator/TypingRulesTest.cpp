// SPDX-License-Identifier: GPL-3.0-or-later
// The typing rules as the edit hook applies them to typed changes, the
// command hook's Shift-Tab and Tab completion, and the refusal of an input
// method's echo of a removed marker. "^" marks the caret.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>

#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/syntax/blocks/BlockParser.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/CoordinatorFixture.h"

namespace nv {
namespace {

using platform::Command;
using platform::Range;

class TypingRulesTest : public test::DelegatedCoordinatorViewTest {
 protected:
  void configure(const MarkdownEditorConfiguration& configuration) {
    coordinator.setConfiguration(configuration);
    view.setConfiguration(configuration);
  }
  // Installs `marked` with its "^" as the caret, selecting `selected` units after it.
  void install(QString marked, qsizetype selected = 0) {
    const qsizetype caret = marked.indexOf(u'^');
    marked.remove(caret, 1);
    coordinator.rebuildDocument(marked, &view, false, false, std::nullopt, false);
    view.undoManager()->removeAllActions();
    view.setSelectedRange(Range(caret, selected));
  }
  // The text with "^" at the caret.
  QString shown() const {
    QString text = view.string();
    return text.insert(view.selectedRange().location, u'^');
  }
};

struct TypedCase {
  const char* before;
  const char* typed;
  const char* after;
};

TEST_F(TypingRulesTest, TypedTextFollowsTheRules) {
  const TypedCase cases[] = {
      // Lists and tasks continue; an empty item ends without a line break.
      {"- [x] done^", "\n", "- [x] done\n- [ ] ^"},
      {"  7. item^", "\n", "  7. item\n  8. ^"},
      {"• item^", "\n", "• item\n- ^"},
      {"1. [ ] a^", "\n", "1. [ ] a\n2. [ ] ^"},
      {"9223372036854775807. a^", "\n", "9223372036854775807. a\n9223372036854775807. ^"},
      {"99999999999999999999. a^", "\n", "99999999999999999999. a\n99999999999999999999. ^"},
      {"x\n- ^", "\n", "x\n^"},
      {"3. ^\ny", "\n", "^\ny"},
      // Quotes: the quote rule comes first; a bare marker ends the quote.
      {"> > text^", "\n", "> > text\n> > ^"},
      {"> - item^", "\n", "> - item\n> ^"},
      {">^", "\n", "^"},
      // Fences close only when they open.
      {"```swift^", "\n", "```swift\n^\n```"},
      {"```\n```swift^", "\n", "```\n```swift\n^"},
      {"```swift^\n\n```", "\n", "```swift\n^\n\n```"},
      {"```sw^ift", "\n", "```sw\n^ift"},
      // Any info string a fence takes, plugin languages included.
      {"```c++^", "\n", "```c++\n^\n```"},
      {"```my-lang^", "\n", "```my-lang\n^\n```"},
      {"```norvel-shout^", "\n", "```norvel-shout\n^\n```"},
      {"```c#^", "\n", "```c#\n^\n```"},
      {"```.env_2^", "\n", "```.env_2\n^\n```"},
      {"```日本^", "\n", "```日本\n^\n```"},
      {"````^", "\n", "````\n^\n```"},
      {"```js title^", "\n", "```js title\n^\n```"},
      // CR LF documents get CR LF in every break.
      {"a\r\n- item^", "\n", "a\r\n- item\r\n- ^"},
      {"a\r\n```js^", "\n", "a\r\n```js\r\n^\r\n```"},
      {"a\r\nb^", "\n", "a\r\nb\r\n^"},
      // Tab indents list lines up to the nesting limit.
      {"- item^", "\t", "\t- item^"},
      {"- it^em", "\t", "\t- it^em"},
      {"\t\t\t- deep^", "\t", "\t\t\t- deep^"},
      {"plain text^", "\t", "plain text\t^"},
      // Pairs and the arrow.
      {"[^]", "[", "[[^]]"},
      {"a[^", "[", "a[[^]]"},
      {"a^", "{", "a{^}"},
      {"-^", ">", "→^"},
      {"`-^`", ">", "`->^`"},
      {"`a^`", "(", "`a(^)`"},
      // A closer the pair rule did not insert is typed as any other key.
      {"f(a^)", ")", "f(a)^)"},
      {"- [ ^]", "]", "- [ ]^]"},
      {"f{a^}", "}", "f{a}^}"},
      {"a^)", ")", "a)^)"},
      {"f(a^]", ")", "f(a)^]"},
      // A typed closing fence takes the place of the one the fence rule added.
      {"```py\nx\n``^\n```", "`", "```py\nx\n```^"},
      {"```py\nx\n``^\n```\nrest", "`", "```py\nx\n```^\nrest"},
      {"```py\nx\n``^\n```\n\n```", "`", "```py\nx\n```^\n```\n\n```"},
      {"``^\n```", "`", "```^\n```"},
      {"```py\n``^x\n```", "`", "```py\n```^x\n```"},
      // Return strictly inside a table's source is a "<br>".
      {"| a | b |\n| - | - |\n| 1^ | 2 |", "\n", "| a | b |\n| - | - |\n| 1<br>^ | 2 |"},
      {"| a | b |\n| - | - |\n| 1 | 2 |^", "\n", "| a | b |\n| - | - |\n| 1 | 2 |\n^"},
      // Text typed beside block math goes onto the neighbouring line.
      {"$$\nx+2\n$$^\nnext", "y", "$$\nx+2\n$$\ny^next"},
      {"a\n^$$\nx+2\n$$", "y", "ay^\n$$\nx+2\n$$"},
  };
  for (const TypedCase& c : cases) {
    install(QString::fromUtf8(c.before));
    view.insertText(QString::fromUtf8(c.typed));
    EXPECT_EQ(shown(), QString::fromUtf8(c.after)) << c.before << " + " << c.typed;
  }
}

// Return closes exactly the opening lines that the block scanner takes for
// a code block once closed: info strings with attributes included.
TEST_F(TypingRulesTest, ReturnClosesEveryFenceTheScannerOpens) {
  const char16_t* const lines[] = {
      u"```",
      u"```swift",
      u"```{.python}",
      u"```python title=demo",
      u"```js {.line-numbers}",
      u"``` js",
      u"```js  ",
      u"````",
      u"```c++",
      u"```\u65e5\u672c",
      u"```js```",
      u"``js",
      u"~~~python",
      u"x```js",
      u"```\u0301js",
  };
  int opening = 0;
  for (const char16_t* line : lines) {
    const QString text = QString::fromUtf16(line);
    const Blocks blocks = BlockParser::parse(text + QStringLiteral("\nx\n```"), ExtensionRegistry());
    const bool opens = !blocks.empty() && blocks.front().kind.tag() == BlockKind::Tag::fencedCode;
    opening += opens;
    install(text + u'^');
    view.insertText(QStringLiteral("\n"));
    const QString closed = text + QStringLiteral("\n^\n```");
    EXPECT_EQ(shown() == closed, opens) << text.toStdString() << " gives " << shown().toStdString();
  }
  EXPECT_EQ(opening, 11);
}

// A closer typed right before one the pair rule inserted steps over it,
// nested pairs too, while the caret stays inside; once the caret has left,
// or for a closer that was there before, the typed closer is written.
TEST_F(TypingRulesTest, ClosersStepOverOnlyWhatThePairRuleInserted) {
  const struct {
    const char* before;
    QStringList keys;  // typed one by one; "->" moves the caret one to the right
    const char* after;
  } cases[] = {
      {"f^", {"(", "a", ")"}, "f(a)^"},
      {"^", {"[", "[", "x", "]", "]"}, "[[x]]^"},
      {"- ^", {"[", " ", "]"}, "- [ ]^"},
      {"f^", {"(", "(", "a", ")", ")", " ", "b"}, "f((a)) b^"},
      {"f^", {"{", "a", "}"}, "f{a}^"},
      {"f^)", {"(", "a", ")", ")"}, "f(a))^)"},
      {"f^", {"(", "a", "->", " ", "b"}, "f(a) b^"},
      {"^ g(x)", {"(", "->", "->", "->", "->", "->", ")"}, "() g(x)^)"},
  };
  for (const auto& c : cases) {
    install(QString::fromUtf8(c.before));
    for (const QString& key : c.keys) {
      if (key == u"->") {
        const qsizetype caret = view.selectedRange().location;
        view.setSelectedRange(Range(caret + 1, 0));
      } else {
        view.insertText(key);
      }
    }
    EXPECT_EQ(shown(), QString::fromUtf8(c.after)) << c.before << " + " << c.keys.join(u' ').toStdString();
  }
}

TEST_F(TypingRulesTest, PairReplacesASelectionAndSettingsTurnRulesOff) {
  install("x ^abc", 3);
  view.insertText(QStringLiteral("("));
  EXPECT_EQ(shown(), QStringLiteral("x (^)"));

  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.lists.autoClosePairsEnabled = false;
  configuration.lists.helpersEnabled = false;
  configure(configuration);
  const TypedCase cases[] = {
      {"a^", "(", "a(^"}, {"a(^)", ")", "a()^)"}, {"- item^", "\n", "- item\n^"}, {"- item^", "\t", "- item\t^"}};
  for (const TypedCase& c : cases) {
    install(QString::fromUtf8(c.before));
    view.insertText(QString::fromUtf8(c.typed));
    EXPECT_EQ(shown(), QString::fromUtf8(c.after)) << c.before;
  }
}

TEST_F(TypingRulesTest, RawSourceModeOnlyAdjustsLineEndings) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.rawSourceMode = true;
  configure(configuration);
  install("one^\r\ntwo");
  view.insertText(QStringLiteral("a\nb"));
  EXPECT_EQ(shown(), QStringLiteral("onea\r\nb^\r\ntwo"));
  install("- item^");
  view.insertText(QStringLiteral("\n"));
  EXPECT_EQ(shown(), QStringLiteral("- item\n^"));
  install("  - item^");
  EXPECT_FALSE(coordinator.doCommand(&view, Command::insertBacktab));
}

TEST_F(TypingRulesTest, UndoAndRedoRunNoRule) {
  install("a^");
  view.insertText(QStringLiteral("("));
  ASSERT_EQ(shown(), QStringLiteral("a(^)"));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("a"));
  view.undoManager()->redo();
  EXPECT_EQ(view.string(), QStringLiteral("a()"));
}

TEST_F(TypingRulesTest, UndoPutsBackARemovedMarkerWithinTheEchoDeadline) {
  coordinator.mediaClock = [] { return 100.0; };
  install("x\n- ^");
  view.insertText(QStringLiteral("\n"));
  ASSERT_EQ(shown(), QStringLiteral("x\n^"));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("x\n- "));
}

TEST_F(TypingRulesTest, InputMethodEchoOfARemovedMarkerIsRefusedOnlyInPlaceAndInTime) {
  double now = 100;
  coordinator.mediaClock = [&now] { return now; };
  const auto commit = [this](const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&view, &event);
  };
  struct EchoCase {
    const char* name;
    qsizetype caret;  // where the commit lands
    double later;     // seconds after the removal
    const char* after;
  };
  const EchoCase cases[] = {
      {"same place in time", 2, 0.5, "x\n"},
      {"other place", 0, 0.5, "- x\n"},
      {"after the deadline", 2, 1.5, "x\n- "},
  };
  for (const EchoCase& c : cases) {
    install("x\n- ^");
    view.insertText(QStringLiteral("\n"));
    ASSERT_EQ(shown(), QStringLiteral("x\n^")) << c.name;
    ASSERT_TRUE(coordinator.inputMethodEcho.has_value());
    now += c.later;
    view.setSelectedRange(Range(c.caret, 0));
    commit(QStringLiteral("- "));
    EXPECT_EQ(view.string(), QString::fromUtf8(c.after)) << c.name;
    EXPECT_FALSE(coordinator.inputMethodEcho.has_value()) << c.name;
  }
}

TEST_F(TypingRulesTest, ShiftTabOutdentsListLines) {
  struct OutdentCase {
    const char* before;
    bool handled;
    const char* after;
  };
  const OutdentCase cases[] = {
      {"  - it^em", true, "- it^em"},   {"\t- item^", true, "- item^"}, {"- item^", true, "- item^"},
      {"  • item^", true, "  • item^"}, {"    • a^", true, "  • a^"},   {"\tplain^", true, "plain^"},
      {"plain^", false, "plain^"},      {"^  12. x", true, "^12. x"},
  };
  for (const OutdentCase& c : cases) {
    install(QString::fromUtf8(c.before));
    EXPECT_EQ(coordinator.doCommand(&view, Command::insertBacktab), c.handled) << c.before;
    EXPECT_EQ(shown(), QString::fromUtf8(c.after)) << c.before;
  }
}

TEST_F(TypingRulesTest, TabExpandsACompletionAsOneNamedUndoStep) {
  MarkdownEditorConfiguration configuration = MarkdownEditorConfiguration::defaults();
  configuration.completions.insert(QStringLiteral(";date"), {QStringLiteral("14 December"), QStringLiteral("Date")});
  configure(configuration);
  install("On x;date^");
  view.doCommand(Command::insertTab);
  EXPECT_EQ(shown(), QStringLiteral("On x14 December^"));
  EXPECT_EQ(view.undoManager()->undoActionName(), QStringLiteral("Date"));
  view.undoManager()->undo();
  EXPECT_EQ(view.string(), QStringLiteral("On x;date"));

  // A selection, a wiki link and raw source mode keep the Tab.
  install("^;date", 5);
  EXPECT_FALSE(coordinator.expandCompletion(&view));
  install("[[;date^]]");
  EXPECT_FALSE(coordinator.expandCompletion(&view));
  configuration.rawSourceMode = true;
  configure(configuration);
  install(";date^");
  view.doCommand(Command::insertTab);
  EXPECT_EQ(shown(), QStringLiteral(";date\t^"));
}

}  // namespace
}  // namespace nv
