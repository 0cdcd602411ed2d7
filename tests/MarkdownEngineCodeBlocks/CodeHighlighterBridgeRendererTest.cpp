// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge over the real highlight.js renderer and shipped style sheets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/runtime/NotificationCenter.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
using nv::platform::AttributedString;
using nv::platform::AttrKey;

namespace {

// Counts the calls of every renderer the bridge makes: the first is the
// foreground one, the second the background one.
struct Counts {
  std::atomic<int> made{0};
  // Atomic, because the background renderer adds to them from its own thread while the test thread
  // reads them.
  std::atomic<int> calls[2] = {0, 0};
};

class CountingRenderer final : public CodeHighlighterBridge::Renderer {
 public:
  // Keeps only a reference to its counter, so the counts must outlive it; the shared pointer held
  // by the test and by the factory sees to that.
  CountingRenderer(std::unique_ptr<Renderer> inner, std::atomic<int>& calls)
      : inner_(std::move(inner)), calls_(calls) {}
  bool useTheme(const QString& theme) override { return inner_->useTheme(theme); }
  std::optional<AttributedString> highlight(const QString& code, const std::optional<QString>& language) override {
    ++calls_;
    return inner_->highlight(code, language);
  }

 private:
  std::unique_ptr<Renderer> inner_;
  std::atomic<int>& calls_;
};

// Gives exactly `length` units ending in a line break. The function is 157 units long, so for 3000
// the division gives 19 and one more makes 20 copies, or 3140 units, which are cut to 2999 to
// leave room for the final break. Without the extra copy there would be 2983, too few.
QString pythonBlock(qsizetype length) {
  const QString function = QStringLiteral(
      "def total(values, start=0):\n"
      "    \"\"\"Adds the values.\"\"\"\n"
      "    result = start\n"
      "    for value in values:\n"
      "        result += value * 2  # doubled\n"
      "    return result\n\n");
  QString code = function.repeated(int(length / function.size()) + 1).left(length - 1);
  return code + u'\n';
}

TEST(CodeHighlighterBridgeRenderer, AnEditInLongCodeIsPatchedAtOnceThenHighlightedAndAnnounced) {
  auto counts = std::make_shared<Counts>();
  CodeHighlighterBridge bridge(
      QStringLiteral("github"), QStringLiteral("github"), false, std::nullopt, std::nullopt, QStringList(),
      [counts,
       real = CodeHighlighterBridge::tokenHighlightRenderers()]() -> std::unique_ptr<CodeHighlighterBridge::Renderer> {
        std::unique_ptr<CodeHighlighterBridge::Renderer> inner = real();
        if (!inner) return nullptr;
        // The counter's old value picks the slot: 0 for the first renderer, 1 for the second. The
        // minimum keeps the index inside the array if more are made.
        const int index = std::min(counts->made++, 1);
        return std::make_unique<CountingRenderer>(std::move(inner), counts->calls[index]);
      });
  QStringList updated;
  bool onMainThread = true;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("MarkdownEngineHighlighterDidUpdate"), &bridge, [&](const platform::Notification& notification) {
        updated.append(notification.userInfo.value(QStringLiteral("code")).toString());
        // One post from another thread turns this false for good.
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
      });

  const QString code = pythonBlock(3000);
  ASSERT_EQ(code.size(), 3000);
  const std::optional<AttributedString> exact = bridge.highlight(code, QStringLiteral("python"));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->string(), code);
  EXPECT_TRUE(exact->attributesAt(0).contains(AttrKey::font));
  EXPECT_EQ(counts->calls[0], 1);
  // The same code and language again are answered from the kept result, so the renderer's count
  // stays at 1.
  EXPECT_EQ(bridge.highlight(code, QStringLiteral("python")), exact);
  EXPECT_EQ(counts->calls[0], 1);

  // 3001 units that differ from the known code by a single one, so the answer is built from the
  // earlier result and the foreground count does not move.
  const QString edited = code.left(1500) + u'x' + code.mid(1500);
  const std::optional<AttributedString> patched = bridge.highlight(edited, QStringLiteral("python"));
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->string(), edited);
  EXPECT_EQ(counts->calls[0], 1);
  bool coloured = false;
  for (const AttributedString::Run& run : patched->runs()) {
    coloured = coloured || run.attributes.contains(AttrKey::foregroundColor);
    // A patched run carries a foreground colour and nothing else, or no attribute at all; the font
    // comes back with the exact result.
    EXPECT_EQ(run.attributes.size(), run.attributes.contains(AttrKey::foregroundColor) ? 1 : 0);
  }
  EXPECT_TRUE(coloured);
  // "def" keeps the keyword colour it had.
  EXPECT_EQ(patched->attribute(AttrKey::foregroundColor, 0), exact->attribute(AttrKey::foregroundColor, 0));

  ASSERT_TRUE(testwait::until([&] { return !updated.isEmpty(); }, 20000));
  EXPECT_EQ(updated, QStringList{edited});
  EXPECT_TRUE(onMainThread);
  // The exact result took one background call, and asking again below costs no further one.
  EXPECT_EQ(counts->calls[1], 1);

  const std::optional<AttributedString> final = bridge.highlight(edited, QStringLiteral("python"));
  ASSERT_TRUE(final);
  EXPECT_EQ(final->string(), edited);
  EXPECT_TRUE(final->attributesAt(0).contains(AttrKey::font));
  EXPECT_EQ(counts->calls[0], 1);
  EXPECT_EQ(counts->calls[1], 1);
  // The export path gets the same exact result.
  EXPECT_EQ(bridge.highlightExactly(edited, QStringLiteral("python")), final);
  // The observer refers to locals of this test, while the notification centre lives on after it.
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace

}  // namespace nv
