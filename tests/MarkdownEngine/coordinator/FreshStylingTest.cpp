// SPDX-License-Identifier: GPL-3.0-or-later
// After a key, an undo, a redo or a source transaction and its undo and
// redo, the text carries the attributes a fresh styling of the same text
// gives it: a fence, a math marker or the front matter that comes or goes
// pairs the markers after it anew, and every block that changed with it is
// restyled, however far from the edit.
#include <gtest/gtest.h>

#include <QMetaType>

#include "MarkdownEngine/commands/MarkdownSourceEdit.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/UndoManager.h"
#include "Platform/text/TextStorage.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using platform::Range;

// Two dictionaries draw alike: equal values, and shared objects (pictures,
// attachments), which compare by identity, of the same type.
bool drawAlike(const platform::AttributeDict& a, const platform::AttributeDict& b) {
  if (a.size() != b.size()) return false;
  for (const platform::AttributeDict::Entry& entry : a) {
    const QVariant* other = b.find(entry.first);
    if (!other || other->metaType() != entry.second.metaType()) return false;
    if (entry.second.metaType().isEqualityComparable() && entry.second != *other) return false;
  }
  return true;
}

// The first offset whose attributes differ, or -1.
qsizetype firstDifference(const platform::TextStorage& shown, const platform::TextStorage& fresh) {
  for (qsizetype i = 0; i < shown.length(); ++i)
    if (!drawAlike(shown.attributesAt(i), fresh.attributesAt(i))) return i;
  return -1;
}

struct Step {
  enum Kind { type, undo, redo, transaction } kind;
  // Typed: `text` over `range`. A transaction: `edits`.
  Range range = Range(0, 0);
  QString text;
  QList<MarkdownSourceEdit> edits;
};

Step typed(qsizetype at, qsizetype length, const QString& text) {
  return Step{Step::type, Range(at, length), text, {}};
}
Step plugin(QList<MarkdownSourceEdit> edits) { return Step{Step::transaction, {}, {}, std::move(edits)}; }
const Step undoStep{Step::undo};
const Step redoStep{Step::redo};

class FreshStylingTest : public test::DelegatedCoordinatorViewTest {
 protected:
  void run(const QString& text, const std::vector<Step>& steps) {
    coordinator.rebuildDocument(text, &view, false, false, std::nullopt, false);
    view.undoManager()->removeAllActions();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "after step " << i);
      perform(steps[i]);
      testwait::turn();
      expectFresh();
    }
  }
  void perform(const Step& step) {
    switch (step.kind) {
      case Step::type:
        view.setSelectedRange(step.range);
        view.insertText(step.text, step.range);
        break;
      case Step::undo:
        view.undoManager()->undo();
        break;
      case Step::redo:
        view.undoManager()->redo();
        break;
      case Step::transaction: {
        const QString shown = view.string();
        const MarkdownSourceMapping mapping = MarkdownSourceMapping::make(shown, shown, {}, false);
        ASSERT_TRUE(coordinator.applySourceEdits(prepareSourceChange(step.edits, mapping), &view,
                                                 QStringLiteral("Plugin Edit")));
        break;
      }
    }
  }
  // The text styled from scratch by a coordinator of its own, with the same selection.
  void expectFresh() {
    NativeTextView freshView;
    QString freshText;
    bool freshLinkActive = false;
    NativeTextViewCoordinator fresh{Binding<QString>::to(freshText),
                                    QStringLiteral("Body"),
                                    14,
                                    Binding<bool>::to(freshLinkActive),
                                    nullptr,
                                    nullptr};
    fresh.setTextView(&freshView);
    fresh.rebuildDocument(view.string(), &freshView, false, false, std::nullopt, false);
    freshView.setSelectedRange(view.selectedRange());
    fresh.restyleDocument({Range(0, freshView.string().size())}, std::nullopt);
    ASSERT_EQ(freshView.string(), view.string());
    const qsizetype at = firstDifference(view.textStorage(), freshView.textStorage());
    EXPECT_EQ(at, -1) << "first stale offset in " << view.string().toStdString()
                      << "\n at: " << view.string().mid(std::max<qsizetype>(at, 0), 20).toStdString();
  }
};

const QString threeFences = QStringLiteral(
    "Intro\n\n```python\nprint(1)\n```\n\nMiddle *text* here\n\n```js\nlet x = "
    "1;\n```\n\nMore\n\n```\nplain\n```\n\nEnd "
    "`code`\n");
const QString twoFormulas =
    QStringLiteral("Intro\n\n$$\nx^2\n$$\n\nMiddle $a$ and **bold**\n\n$$\ny + 1\n$$\n\nEnd *text*\n");
const QString frontMatter = QStringLiteral("---\ntitle: Note\ntags: [a]\n---\n\n# Heading\n\nText *here*\n");

TEST_F(FreshStylingTest, FenceMathAndFrontMatterEditsLeaveTheTextAsAFreshStylingDrawsIt) {
  const qsizetype fence = threeFences.indexOf(QStringLiteral("```python"));
  const qsizetype math = twoFormulas.indexOf(QStringLiteral("$$"));
  const qsizetype closing = frontMatter.indexOf(QStringLiteral("---\n\n#"));
  struct Case {
    const char* name;
    QString text;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases{
      {"a letter before the first fence, deleted again",
       threeFences,
       {typed(fence, 0, QStringLiteral("X")), typed(fence, 1, QString())}},
      {"a letter before the first fence, undone and redone",
       threeFences,
       {typed(fence, 0, QStringLiteral("X")), undoStep, redoStep, undoStep}},
      {"a space before the first fence (still a fence line)", threeFences, {typed(fence, 0, QStringLiteral(" "))}},
      {"display math broken and mended",
       twoFormulas,
       {typed(math, 0, QStringLiteral("X")), typed(math, 1, QString()), undoStep, redoStep}},
      {"front matter left open, then undone", frontMatter, {typed(closing, 1, QString()), undoStep, redoStep}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.text, c.steps);
  }
}

TEST_F(FreshStylingTest, APluginEditItsUndoAndRedoLeaveTheTextAsAFreshStylingDrawsIt) {
  const QString text = QStringLiteral(
      "# Title\n\nFirst paragraph with `code` and $x$.\n\nSecond with a [link](https://example.com).\n\n"
      "```js\nlet a = 1;\n```\n\nLast line\n");
  // Replacements across the text, far from the caret, as a typography pass
  // makes; the last one turns plain words into marked-up ones.
  QList<MarkdownSourceEdit> spaced;
  for (const QString& word : {QStringLiteral("First"), QStringLiteral("Second")})
    spaced.append({Range(text.indexOf(word), word.size()), word + QStringLiteral(" …")});
  spaced.append({Range(text.indexOf(QStringLiteral("Last line")), 9), QStringLiteral("**Last** `line`")});
  // A template whose Markdown replaces a heading.
  const QList<MarkdownSourceEdit> templated{
      {Range(0, 7), QStringLiteral("## Meeting\n\n- [ ] item\n\n> **Due** today\n\nNotes with $x$")}};
  for (const auto& edits : {spaced, templated}) {
    run(text, {plugin(edits), undoStep, redoStep, undoStep});
  }
}

}  // namespace
}  // namespace nv
