// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>

#include "MarkdownEngineCodeBlocks/CodeHighlighterBridge.h"
#include "Platform/runtime/EffectiveAppearance.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/runtime/ThreadTime.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
using nv::platform::AttributedString;
using nv::platform::AttrKey;
using nv::platform::Color;
using nv::platform::Range;

namespace {

// A highlighting engine for the bridge that records every call. Call number
// n colours letters (n, 0, 0) and digits (n, 1, 0), leaves everything else
// uncoloured, and sets a font over the whole code.
struct FakeEngine {
  // What one call was given and where it ran, noted as the call comes in, so a call that is still
  // held back is already listed.
  struct Call {
    int renderer = 0;  // 0: made first (the foreground one)
    QString code;
    std::optional<QString> language;
    QString theme;
    bool onMainThread = true;
  };

  // Guards the record, because foreground calls, background calls and the test's own questions can
  // come from different threads.
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Call> calls;
  // Counts each request for a renderer, also those refused because `canMake` is false.
  int attempts = 0;
  bool canMake = true;
  QSet<QString> unknownLanguages;
  QSet<QString> failingCodes;
  QString heldCode;                   // a call for it waits until release()
  std::chrono::milliseconds cost{0};  // the processor time each call takes
  // Goes up once a call is past its hold and its cost, whether it then succeeds or fails.
  // Comparing it with the number of calls tells a call that has begun from one that is through.
  int finished = 0;

  // Call this before the code is asked for: a call checks the held code when it arrives. There is
  // room for one code, so a second hold replaces the first.
  void hold(const QString& code) {
    std::lock_guard guard(mutex);
    heldCode = code;
  }
  // Does no harm when nothing is held, so `TearDown` can call it after every test.
  void release() {
    std::lock_guard guard(mutex);
    heldCode.clear();
    wake.notify_all();
  }
  // Returns copies made under the lock, so a test can look through them while other threads go on
  // adding calls.
  std::vector<Call> callsOf(int renderer) {
    std::lock_guard guard(mutex);
    std::vector<Call> result;
    for (const Call& call : calls)
      if (call.renderer == renderer) result.push_back(call);
    return result;
  }
  int finishedCalls() {
    std::lock_guard guard(mutex);
    return finished;
  }
};

class FakeRenderer final : public CodeHighlighterBridge::Renderer {
 public:
  FakeRenderer(std::shared_ptr<FakeEngine> engine, int index) : engine_(std::move(engine)), index_(index) {}
  // Only remembered here; `highlight` writes it into each call's record, which is how the tests
  // see the theme a call was made under.
  bool useTheme(const QString& theme) override {
    theme_ = theme;
    return true;
  }
  // The order matters: the call is recorded first, then it may be held, then it spends its cost
  // and counts as finished, and only then is success or failure decided. A test can therefore wait
  // for a call to arrive, change something while it hangs, and let it go.
  std::optional<AttributedString> highlight(const QString& code, const std::optional<QString>& language) override {
    FakeEngine& engine = *engine_;
    std::unique_lock lock(engine.mutex);
    engine.calls.push_back(
        {index_, code, language, theme_, QThread::currentThread() == QCoreApplication::instance()->thread()});
    // Counts from 1 over the calls of all renderers of this engine, foreground and background
    // together. It is copied to a local here because the list may grow while this call waits.
    const int number = int(engine.calls.size());
    // Waiting gives up the mutex, so the test can still read the record and other calls can get
    // through while this one hangs.
    engine.wake.wait(lock, [&] { return engine.heldCode != code; });
    // The work a slow highlighting engine does, on the processor.
    if (engine.cost.count() > 0) {
      // Spins on the thread's own processor time instead of sleeping, since a sleep would use up
      // none of the share that a turn is measured by.
      const qint64 until = platform::threadNanoseconds() + std::chrono::nanoseconds(engine.cost).count();
      while (platform::threadNanoseconds() < until) {
      }
    }
    ++engine.finished;
    // An unknown language fails only when it is named: the same code without a language succeeds,
    // unless the code itself is listed as failing. That lets a test tell the retry without a
    // language from a complete failure.
    if ((language && engine.unknownLanguages.contains(*language)) || engine.failingCodes.contains(code))
      return std::nullopt;
    // From here on only locals are used, so the colouring need not keep other threads out.
    lock.unlock();
    AttributedString result(code, {{AttrKey::font, QFont(QStringLiteral("DejaVu Sans Mono"))}});
    // The call number sits in the red channel, from where `callNumberAt` reads it back: call 2
    // gives 2/255, which is red 2. This holds for up to 255 calls. Digits also get full green, so
    // a letter and a digit of the same call never share a colour.
    const Color letter = Color::srgb(number / 255.0, 0, 0);
    const Color digit = Color::srgb(number / 255.0, 1, 0);
    for (qsizetype i = 0; i < code.size(); ++i) {
      if (code[i].isLetter()) result.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(letter), {i, 1});
      if (code[i].isDigit()) result.addAttribute(AttrKey::foregroundColor, QVariant::fromValue(digit), {i, 1});
    }
    return result;
  }

 private:
  std::shared_ptr<FakeEngine> engine_;
  int index_;
  QString theme_;
};

// Each bridge's first renderer is number 0, its background one number 1.
CodeHighlighterBridge::RendererFactory fakeFactory(const std::shared_ptr<FakeEngine>& engine) {
  // The counter is behind a shared pointer so that copies of this factory go on counting together.
  // It moves only when a renderer is really made; a refused attempt uses up no number. The lock is
  // needed because a factory may be run off the main thread.
  return [engine, made = std::make_shared<int>(0)]() -> std::unique_ptr<CodeHighlighterBridge::Renderer> {
    std::lock_guard guard(engine->mutex);
    ++engine->attempts;
    if (!engine->canMake) return nullptr;
    return std::make_unique<FakeRenderer>(engine, (*made)++);
  };
}

// Empty for a character without a colour, such as a space. `callNumberAt` reads the value without
// looking, so it must be given the index of a letter or digit.
std::optional<Color> foregroundAt(const AttributedString& text, qsizetype index) {
  return text.attributeValue<Color>(AttrKey::foregroundColor, index);
}

// The number of the engine call that coloured a character.
int callNumberAt(const AttributedString& text, qsizetype index) { return foregroundAt(text, index)->toQColor().red(); }

// 1600 units of "ab12 " repeated: letters, digits and spaces.
QString longCode() { return QStringLiteral("ab12 ").repeated(320); }

// The units from `at` on move right by the length of `text`; with `at` 0 the text goes in front of
// everything.
QString inserted(const QString& code, qsizetype at, const QString& text) { return code.left(at) + text + code.mid(at); }

// Records the posts of one notification name.
class PostRecorder {
 public:
  // The observer keeps `this`, so a recorder has to stay where it was made until its destructor
  // takes the observer away. No sender is named, so posts by any bridge are recorded, and those
  // without a sender as well.
  explicit PostRecorder(QStringView name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name.toString(), nullptr, [this](const platform::Notification& notification) {
          // Each post adds one entry to both lists, so equal indexes belong to the same post. A
          // post without a code adds an empty string.
          objects.push_back(notification.object);
          codes.push_back(notification.userInfo.value(QStringLiteral("code")).toString());
          onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
  }
  ~PostRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  std::vector<const QObject*> objects;
  QStringList codes;
  bool onMainThread = true;

 private:
  platform::NotificationCenter::Token token_ = 0;
};

// Gives every test a fresh engine and makes bridges on it, and puts the appearance back
// afterwards.
class CodeHighlighterBridgeTest : public ::testing::Test {
 protected:
  // The appearance belongs to the whole process. Starting from light makes "day" the theme in use,
  // whatever the system prefers.
  void SetUp() override {
    previousSetting_ = platform::EffectiveAppearance::instance().setting();
    platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::light);
  }
  void TearDown() override {
    // First, so that a test that ended early leaves no thread hanging on a held code. The bridges
    // go next, before the setting is put back, so none of them reacts to that change.
    engine->release();
    bridges_.clear();
    platform::EffectiveAppearance::instance().setSetting(previousSetting_);
  }

  // The reference stays good until `TearDown`, also when a test asks for more bridges, because the
  // list holds pointers and growing it does not move the bridges themselves.
  CodeHighlighterBridge& bridge(bool autoSwitch = false, const QString& light = QStringLiteral("day"),
                                const QString& dark = QStringLiteral("night")) {
    bridges_.push_back(std::make_unique<CodeHighlighterBridge>(light, dark, autoSwitch, std::nullopt, std::nullopt,
                                                               QStringList(), fakeFactory(engine)));
    // A turn's share is processor time, which a loaded machine can use up
    // on one fake call: only the test of the share keeps it.
    bridges_.back()->setTurnShare(std::chrono::hours(1));
    return *bridges_.back();
  }
  // Goes by the renderer's number, so it adds up the foreground calls of all bridges made in the
  // test. Tests with several bridges compare it with an earlier count.
  std::size_t foregroundCalls() { return engine->callsOf(0).size(); }
  std::size_t backgroundCalls() { return engine->callsOf(1).size(); }

  // Shared with the factories and renderers, so a background call that ends after its bridge is
  // gone still has its engine.
  std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();

 private:
  std::vector<std::unique_ptr<CodeHighlighterBridge>> bridges_;
  platform::AppearanceSetting previousSetting_ = platform::AppearanceSetting::system;
};

TEST_F(CodeHighlighterBridgeTest, LanguagesOfOneSpellingShareResultsAndBlankOnesDetect) {
  CodeHighlighterBridge& highlighter = bridge();
  const QString code = QStringLiteral("let x = 1");
  // The spaces around the name and its capital are dropped before the engine sees it, so "
  // Swift\t" arrives as "swift" and the plain spelling below finds the same result.
  const std::optional<AttributedString> first = highlighter.highlight(code, QStringLiteral(" Swift\t"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->string(), code);
  ASSERT_EQ(foregroundCalls(), 1u);
  EXPECT_EQ(engine->callsOf(0)[0].language, QStringLiteral("swift"));
  EXPECT_EQ(engine->callsOf(0)[0].theme, QStringLiteral("day"));
  EXPECT_EQ(highlighter.highlight(code, QStringLiteral("swift")), first);
  EXPECT_EQ(foregroundCalls(), 1u);

  // Absent, empty and blank (a no-break space too) all detect, under one key.
  ASSERT_TRUE(highlighter.highlight(code, std::nullopt));
  ASSERT_EQ(foregroundCalls(), 2u);
  EXPECT_EQ(engine->callsOf(0)[1].language, std::nullopt);
  for (const QString& blank : {QString(), QStringLiteral("  \u00a0 ")}) highlighter.highlight(code, blank);
  EXPECT_EQ(foregroundCalls(), 2u);
}

// Each language handed over is set up once, in the foreground renderer and
// off the main thread, one after the other; unsupported and blank ones are
// left out, and highlighting goes on as before.
TEST_F(CodeHighlighterBridgeTest, PreparedLanguagesAreSetUpOnceEachOffTheMainThread) {
  CodeHighlighterBridge& highlighter = bridge();
  engine->unknownLanguages = {QStringLiteral("klingon")};
  // Two calls: "klingon" fails, then detecting succeeds. The bridge now knows the language as
  // unsupported, which is why "Klingon" is left out of the preparation further down.
  highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("klingon"));
  const std::size_t before = foregroundCalls();
  // This is the code that languages are prepared with. Holding it stops the first preparation in
  // the engine, so that the wait below would see a second one running beside it.
  engine->hold(QStringLiteral("x\n"));
  highlighter.prepareLanguages(
      {QStringLiteral(" C "), QStringLiteral("c"), QStringLiteral("Rust"), QString(), QStringLiteral("Klingon")});
  // Five entries come down to two: " C " and "c" are one language, "Rust" is the other, the blank
  // one and the unsupported one are dropped. While the first is held, exactly one new call may
  // show.
  ASSERT_TRUE(testwait::until([&] { return foregroundCalls() == before + 1; }));
  engine->release();
  // `finishedCalls` also counts the earlier calls, hence `before` plus the two languages.
  ASSERT_TRUE(testwait::until([&] { return engine->finishedCalls() == int(before) + 2; }));
  const std::vector<FakeEngine::Call> calls = engine->callsOf(0);
  ASSERT_EQ(calls.size(), before + 2);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[before + i].language, i == 0 ? QStringLiteral("c") : QStringLiteral("rust"));
    EXPECT_EQ(calls[before + i].code, QStringLiteral("x\n"));
    EXPECT_FALSE(calls[before + i].onMainThread);
  }

  // Handed over again, they are not set up again.
  highlighter.prepareLanguages({QStringLiteral("c"), QStringLiteral("RUST")});
  const std::optional<AttributedString> code = highlighter.highlight(QStringLiteral("int a;"), QStringLiteral("C"));
  ASSERT_TRUE(code);
  EXPECT_EQ(code->string(), QStringLiteral("int a;"));
  // One more than after the preparation: only the real code reached the engine, neither "c" nor
  // "RUST" was set up again.
  ASSERT_EQ(foregroundCalls(), before + 3);
  EXPECT_TRUE(engine->callsOf(0).back().onMainThread);
  EXPECT_EQ(engine->callsOf(0).back().code, QStringLiteral("int a;"));
}

// A turn highlights until it has spent its share; the code asked for after
// that is answered plain at once and coloured on later turns, in the order
// asked for, each result cached and announced. A turn that brings another
// note in leaves all its new code to later turns. Exact requests never wait.
TEST_F(CodeHighlighterBridgeTest, ATurnPastItsShareLeavesTheRestForLaterTurns) {
  CodeHighlighterBridge& highlighter = bridge();
  // `bridge` gave it an hour, which no test would use up; this test needs the real limit.
  highlighter.setTurnShare(CodeHighlighterBridge::defaultTurnShare);
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  // The first call alone uses up the turn's share, so "a1" is still highlighted and the two codes
  // after it are put off.
  engine->cost = std::chrono::milliseconds(5);
  const QStringList codes = {QStringLiteral("a1"), QStringLiteral("b2"), QStringLiteral("c3")};
  ASSERT_TRUE(highlighter.highlight(codes[0], QStringLiteral("swift")));
  EXPECT_FALSE(highlighter.highlight(codes[1], QStringLiteral("swift")));
  EXPECT_FALSE(highlighter.highlight(codes[2], QStringLiteral("swift")));
  // Asked for again in the same turn, it is not queued twice.
  EXPECT_FALSE(highlighter.highlight(codes[1], QStringLiteral("swift")));
  ASSERT_TRUE(highlighter.highlightExactly(QStringLiteral("d4"), QStringLiteral("swift")));
  // "a1" and "d4" only. The exact request ran at once although the share was spent and others were
  // already waiting.
  EXPECT_EQ(foregroundCalls(), 2u);

  ASSERT_TRUE(testwait::until([&] { return updates.codes.size() == 2; }));
  EXPECT_EQ(updates.codes, codes.mid(1));
  EXPECT_TRUE(updates.onMainThread);
  const std::vector<FakeEngine::Call> calls = engine->callsOf(0);
  // In order: "a1", "d4", "b2", "c3". The second request for "b2" added nothing.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].code, codes[1]);
  EXPECT_EQ(calls[3].code, codes[2]);
  EXPECT_EQ(calls[3].language, QStringLiteral("swift"));
  // Gives a wrongly queued second "b2" time to announce itself before the count is checked again.
  testwait::run(50);
  EXPECT_EQ(updates.codes.size(), 2);

  // Later turns answer from the cache.
  for (const QString& code : codes) EXPECT_TRUE(highlighter.highlight(code, QStringLiteral("swift")));
  EXPECT_EQ(foregroundCalls(), 4u);
  // Work put off to a later turn stays with the foreground renderer; these short codes never reach
  // the background one.
  EXPECT_EQ(backgroundCalls(), 0u);

  // Another note coming in: even its first new code waits, cached code not.
  testwait::turn();
  highlighter.deferNewCodeThisTurn();
  EXPECT_TRUE(highlighter.highlight(codes[0], QStringLiteral("swift")));
  EXPECT_FALSE(highlighter.highlight(QStringLiteral("e5"), QStringLiteral("swift")));
  ASSERT_TRUE(testwait::until([&] { return updates.codes.size() == 3; }));
  EXPECT_EQ(updates.codes.last(), QStringLiteral("e5"));
  EXPECT_EQ(foregroundCalls(), 5u);
  // The turn after has its whole share again.
  testwait::turn();
  EXPECT_TRUE(highlighter.highlight(QStringLiteral("f6"), QStringLiteral("swift")));
}

TEST_F(CodeHighlighterBridgeTest, FailuresAreCachedUntilClearedButUnsupportedLanguagesStay) {
  CodeHighlighterBridge& highlighter = bridge();
  // Both lists are needed for a complete failure: the first makes the call with the language fail,
  // the second the call without it.
  engine->unknownLanguages = {QStringLiteral("klingon")};
  engine->failingCodes = {QStringLiteral("qapla")};

  EXPECT_FALSE(highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("Klingon")));
  ASSERT_EQ(foregroundCalls(), 2u);  // with the language, then detecting
  EXPECT_EQ(engine->callsOf(0)[0].language, QStringLiteral("klingon"));
  EXPECT_EQ(engine->callsOf(0)[1].language, std::nullopt);
  // The failure itself is kept, under the same key for "Klingon" and "klingon", so the engine is
  // not asked again.
  EXPECT_FALSE(highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("klingon")));
  EXPECT_EQ(foregroundCalls(), 2u);

  // Drops the cached failure but not the knowledge that the language is unsupported. The retry
  // therefore takes one call where the first attempt took two.
  highlighter.clearCache();
  EXPECT_FALSE(highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("klingon")));
  ASSERT_EQ(foregroundCalls(), 3u);  // tried again, detecting at once
  EXPECT_EQ(engine->callsOf(0)[2].language, std::nullopt);

  // Other code of that language detects at once and succeeds.
  engine->failingCodes.clear();
  const std::optional<AttributedString> other =
      highlighter.highlight(QStringLiteral("nuqneH"), QStringLiteral("klingon"));
  ASSERT_TRUE(other);
  ASSERT_EQ(foregroundCalls(), 4u);
  EXPECT_EQ(engine->callsOf(0)[3].language, std::nullopt);
}

TEST_F(CodeHighlighterBridgeTest, OnlyCodeOf1500UnitsIsRememberedAndPatched) {
  CodeHighlighterBridge& highlighter = bridge();
  // One unit below the length from which results are remembered for patching.
  const QString shortCode = longCode().left(1499);
  ASSERT_TRUE(highlighter.highlight(shortCode, std::nullopt));
  // Even as long code now, nothing remembered is near it: highlighted at
  // once (on a turn of its own, which has its whole share).
  testwait::turn();
  // The insertion makes it 1500 units, so it is long enough itself, but the 1499-unit result it
  // came from was not remembered, and a second foreground call is needed.
  ASSERT_TRUE(highlighter.highlight(inserted(shortCode, 700, QStringLiteral("Q")), std::nullopt));
  EXPECT_EQ(foregroundCalls(), 2u);

  const QString code = longCode().left(1500);
  testwait::turn();
  // Not patched from the previous text, although both have 1500 units. They agree in the first
  // 700, but after the "Q" everything is shifted by one and the last units differ too, so 800
  // units count as changed.
  ASSERT_TRUE(highlighter.highlight(code, std::nullopt));
  ASSERT_EQ(foregroundCalls(), 3u);
  // The remembered text and this one differ by the inserted unit alone, so the foreground count
  // stays at 3.
  const std::optional<AttributedString> patched = highlighter.highlight(inserted(code, 700, QStringLiteral("Q")), {});
  ASSERT_TRUE(patched);
  EXPECT_EQ(patched->string(), inserted(code, 700, QStringLiteral("Q")));
  EXPECT_EQ(foregroundCalls(), 3u);
}

TEST_F(CodeHighlighterBridgeTest, ChangedMiddlesUpTo512UnitsArePatched) {
  for (const int count : {512, 513}) {
    SCOPED_TRACE(count);
    CodeHighlighterBridge& highlighter = bridge();
    // With equal units on both sides, the common start and the common end are 800 units each, so
    // the changed middle is exactly the inserted "b"s.
    const QString base = QString(1600, u'a');
    ASSERT_TRUE(highlighter.highlight(base, std::nullopt));
    // The calls of the previous pass are in the total too, so only the difference counts: none for
    // 512, which is patched, and one for 513, which is highlighted anew.
    const std::size_t before = foregroundCalls();
    testwait::turn();
    ASSERT_TRUE(highlighter.highlight(inserted(base, 800, QString(count, u'b')), std::nullopt));
    EXPECT_EQ(foregroundCalls() - before, count == 512 ? 0u : 1u);
  }
}

TEST_F(CodeHighlighterBridgeTest, APatchCarriesForegroundColoursWhereTheyStood) {
  CodeHighlighterBridge& highlighter = bridge();
  const QString base = longCode();
  const std::optional<AttributedString> exact = highlighter.highlight(base, std::nullopt);
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->attributesAt(0).contains(AttrKey::font));

  // "zz" after the "2" of block 160: it takes the digit colour of the "2".
  const QString edited = inserted(base, 804, QStringLiteral("zz"));
  const std::optional<AttributedString> patched = highlighter.highlight(edited, std::nullopt);
  ASSERT_TRUE(patched);
  ASSERT_EQ(patched->string(), edited);
  EXPECT_EQ(foregroundAt(*patched, 804), foregroundAt(*exact, 803));
  EXPECT_EQ(foregroundAt(*patched, 805), foregroundAt(*exact, 803));
  EXPECT_EQ(foregroundAt(*patched, 0), foregroundAt(*exact, 0));
  EXPECT_EQ(foregroundAt(*patched, 806), std::nullopt);  // the space, shifted
  EXPECT_EQ(foregroundAt(*patched, 807), foregroundAt(*exact, 805));
  // The last unit is a space without a colour, so the one before it, a "2", shows that the colours
  // after the insertion moved along to the very end.
  EXPECT_EQ(foregroundAt(*patched, edited.size() - 2), foregroundAt(*exact, base.size() - 2));
  // The exact result has a font over the whole code, so this proves that a patch takes over the
  // colours alone.
  for (const AttributedString::Run& run : patched->runs()) {
    EXPECT_FALSE(run.attributes.contains(AttrKey::font));
    EXPECT_FALSE(run.attributes.contains(AttrKey::paragraphStyle));
    EXPECT_FALSE(run.attributes.contains(AttrKey::backgroundColor));
  }

  // Text put before everything has nothing before it to take a colour from.
  const std::optional<AttributedString> atStart = highlighter.highlight(QStringLiteral("zz") + base, std::nullopt);
  ASSERT_TRUE(atStart);
  EXPECT_EQ(foregroundAt(*atStart, 0), std::nullopt);
  EXPECT_EQ(foregroundAt(*atStart, 1), std::nullopt);
  EXPECT_EQ(foregroundAt(*atStart, 2), foregroundAt(*exact, 0));
  // Both edits were answered from the first result, without another foreground call.
  EXPECT_EQ(foregroundCalls(), 1u);
}

TEST_F(CodeHighlighterBridgeTest, OfEquallyNearResultsTheMoreRecentIsPatched) {
  CodeHighlighterBridge& highlighter = bridge();
  const QString base = longCode();
  // Replaces the unit at 800, so the length stays 1600 and any two of these texts differ in that
  // single unit.
  auto withAt800 = [&](char16_t c) { return base.left(800) + QChar(c) + base.mid(801); };
  // Asked for exactly because `highlight` would have answered the second text with a patch of the
  // first, and there would not be two foreground results of different call numbers.
  ASSERT_TRUE(highlighter.highlightExactly(withAt800(u'X'), std::nullopt));  // call 1
  ASSERT_TRUE(highlighter.highlightExactly(withAt800(u'Y'), std::nullopt));  // call 2
  const std::optional<AttributedString> patched = highlighter.highlight(withAt800(u'Z'), std::nullopt);
  ASSERT_TRUE(patched);
  // The colours are those of call 2, the "Y" text. Index 0 is a letter and 1598 a digit, so both
  // have a colour to read, one before the change and one after it.
  EXPECT_EQ(callNumberAt(*patched, 0), 2);
  EXPECT_EQ(callNumberAt(*patched, 1598), 2);
}

TEST_F(CodeHighlighterBridgeTest, EightRecentResultsAreKeptMostRecentlyUsedFirst) {
  CodeHighlighterBridge& highlighter = bridge();
  // Nine codes far apart: each differs from the others in its whole middle.
  std::vector<QString> codes;
  // Two of these share only the 6 units in front and the 4 at the end. The 1600 between them are
  // far over the limit of 512, so none is patched from another.
  for (char16_t c = u'A'; c <= u'I'; ++c)
    codes.push_back(QStringLiteral("start ") + QString(1600, QChar(c)) + QStringLiteral(" end"));
  // An answer that costs no foreground call must be a patch here, since the text with the "!" was
  // never asked for before.
  auto isPatched = [&](const QString& code) {
    const std::size_t before = foregroundCalls();
    const bool answered = highlighter.highlight(inserted(code, 800, QStringLiteral("!")), std::nullopt).has_value();
    return answered && foregroundCalls() == before;
  };

  // A is used again (a cache hit) and remembered again (exactly) after B..H,
  // each new code on a turn of its own.
  for (int i = 0; i < 8; ++i) {
    testwait::turn();
    ASSERT_TRUE(highlighter.highlight(codes[i], std::nullopt));
  }
  ASSERT_TRUE(highlighter.highlight(codes[0], std::nullopt));
  // Answered from the cache, as the total of nine calls below shows: eight in the loop and one for
  // the last code. If it added a second entry for A, the next new code would push out C as well as
  // B.
  ASSERT_TRUE(highlighter.highlightExactly(codes[0], std::nullopt));
  testwait::turn();
  ASSERT_TRUE(highlighter.highlight(codes[8], std::nullopt));
  EXPECT_EQ(foregroundCalls(), 9u);
  // The ninth pushed out B, the least recently used, and A was kept once.
  EXPECT_FALSE(isPatched(codes[1]));
  EXPECT_TRUE(isPatched(codes[0]));
  EXPECT_TRUE(isPatched(codes[7]));
  EXPECT_TRUE(isPatched(codes[8]));
}

TEST_F(CodeHighlighterBridgeTest, OnlyTheNewestOfQuickLongRequestsIsHighlightedInTheBackground) {
  CodeHighlighterBridge& highlighter = bridge();
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  const QString base = longCode();
  // The same code with and without a language gives two results under two keys, so this takes two
  // foreground calls. Each later edit then has one of its own kind to be patched from.
  ASSERT_TRUE(highlighter.highlight(base, QStringLiteral("python")));
  ASSERT_TRUE(highlighter.highlight(base, std::nullopt));

  // The Python request occupies the background queue until released.
  const QString python = inserted(base, 800, QStringLiteral("P"));
  engine->hold(python);
  ASSERT_TRUE(highlighter.highlight(python, QStringLiteral("python")));
  QStringList edits;
  // Each of these is patched at once from the result without a language. Their background work has
  // to queue behind the held Python call, so by the time of the release only "123" is still
  // wanted.
  for (const QString& text : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123")}) {
    edits.append(inserted(base, 900, text));
    ASSERT_TRUE(highlighter.highlight(edits.last(), std::nullopt));
    ASSERT_TRUE(highlighter.highlight(edits.last(), std::nullopt));  // already in flight: not queued again
  }
  EXPECT_EQ(foregroundCalls(), 2u);
  engine->release();

  ASSERT_TRUE(testwait::until([&] { return updates.codes.size() == 2; }));
  // Time for posts about "1" and "12" to turn up, if there were any.
  testwait::run(50);
  EXPECT_EQ(updates.codes, QStringList({python, edits.last()}));
  EXPECT_EQ(updates.objects, std::vector<const QObject*>(2, &highlighter));
  EXPECT_TRUE(updates.onMainThread);
  const std::vector<FakeEngine::Call> background = engine->callsOf(1);
  ASSERT_EQ(background.size(), 2u);
  EXPECT_EQ(background[0].language, QStringLiteral("python"));
  EXPECT_EQ(background[1].code, edits.last());
  EXPECT_EQ(background[1].language, std::nullopt);

  // The newest text is now an exact result, with its font.
  const std::optional<AttributedString> exact = highlighter.highlight(edits.last(), std::nullopt);
  ASSERT_TRUE(exact);
  EXPECT_TRUE(exact->attributesAt(0).contains(AttrKey::font));
  // Two foreground and two background calls in all; the last question was answered from what the
  // background had stored.
  EXPECT_EQ(foregroundCalls() + backgroundCalls(), 4u);
}

TEST_F(CodeHighlighterBridgeTest, BackgroundFallbackMarksTheLanguageAndFailuresAreAnnounced) {
  CodeHighlighterBridge& highlighter = bridge();
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  const QString base = longCode();
  ASSERT_TRUE(highlighter.highlight(base, QStringLiteral("ruby")));
  // Changed only after the base was highlighted, so the language works for the first result and
  // fails when the background asks for it.
  engine->unknownLanguages = {QStringLiteral("ruby")};
  const QString edited = inserted(base, 800, QStringLiteral("R"));
  engine->failingCodes = {edited};
  // Still answered, by a patch: the failure shows only once the background has tried the new text.
  ASSERT_TRUE(highlighter.highlight(edited, QStringLiteral("ruby")));
  ASSERT_TRUE(testwait::until([&] { return updates.codes.size() == 1; }));
  EXPECT_EQ(updates.codes.first(), edited);
  ASSERT_EQ(backgroundCalls(), 2u);  // with the language, then detecting

  // The failure is cached and the language is unsupported from now on.
  EXPECT_FALSE(highlighter.highlight(edited, QStringLiteral("ruby")));
  EXPECT_EQ(foregroundCalls(), 1u);
  // The background found the language unsupported, and the foreground follows: it makes no attempt
  // with "ruby" but detects at once.
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("puts 1"), QStringLiteral("ruby")));
  EXPECT_EQ(engine->callsOf(0).back().language, std::nullopt);
}

TEST_F(CodeHighlighterBridgeTest, AThemeChangeWhileHighlightingDropsTheResult) {
  CodeHighlighterBridge& highlighter = bridge(true);
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  PostRecorder appearanceChanges(notificationname::markdownEngineHighlighterDidChangeAppearance);
  engine->unknownLanguages = {QStringLiteral("klingon")};
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("klingon")));
  const QString base = longCode();
  testwait::turn();
  ASSERT_TRUE(highlighter.highlight(base, std::nullopt));
  const QString edited = inserted(base, 800, QStringLiteral("Q"));
  engine->hold(edited);
  ASSERT_TRUE(highlighter.highlight(edited, std::nullopt));
  // Makes sure the background call has begun under "day" before the theme changes; otherwise it
  // could start afterwards and give a valid result.
  ASSERT_TRUE(testwait::until([&] { return backgroundCalls() == 1; }));

  platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::dark);
  EXPECT_EQ(highlighter.currentTheme(), QStringLiteral("night"));
  // Posted while the setting was being changed, without waiting for a later turn, and without a
  // sender.
  EXPECT_EQ(appearanceChanges.codes.size(), 1u);
  EXPECT_EQ(appearanceChanges.objects.front(), nullptr);
  engine->release();
  // Two calls for "qapla", one for the base and the held one. When all four are through, the
  // outdated result exists, and only then does it mean anything that no update is announced.
  ASSERT_TRUE(testwait::until([&] { return engine->finishedCalls() == 4; }));
  testwait::run(100);
  EXPECT_TRUE(updates.codes.isEmpty());

  // The new theme starts empty but still knows the unsupported language.
  const std::size_t before = foregroundCalls();
  // The result from "day" is not used again, although the code is the same: it takes a new call
  // under "night".
  ASSERT_TRUE(highlighter.highlight(base, std::nullopt));
  testwait::turn();
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("qapla"), QStringLiteral("klingon")));
  ASSERT_EQ(foregroundCalls(), before + 2);
  EXPECT_EQ(engine->callsOf(0).back().language, std::nullopt);
  EXPECT_EQ(engine->callsOf(0).back().theme, QStringLiteral("night"));
}

TEST_F(CodeHighlighterBridgeTest, AnAppearanceChangeWithOneThemeStillAnnouncesAndKeepsResults) {
  CodeHighlighterBridge& highlighter = bridge(true, QStringLiteral("same"), QStringLiteral("same"));
  PostRecorder appearanceChanges(notificationname::markdownEngineHighlighterDidChangeAppearance);
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("x = 1"), std::nullopt));
  platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::dark);
  // Announced although the theme has the same name before and after, while the cached result stays
  // valid and the engine is not asked again.
  EXPECT_EQ(appearanceChanges.codes.size(), 1u);
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("x = 1"), std::nullopt));
  EXPECT_EQ(foregroundCalls(), 1u);
}

TEST_F(CodeHighlighterBridgeTest, NotificationNamesBackgroundsAndFonts) {
  CodeHighlighterBridge& fixed = bridge(false);
  CodeHighlighterBridge& switching = bridge(true);
  EXPECT_EQ(fixed.appearanceDidChangeNotification(), std::nullopt);
  EXPECT_EQ(switching.appearanceDidChangeNotification(),
            QStringLiteral("MarkdownEngineHighlighterDidChangeAppearance"));
  EXPECT_EQ(fixed.highlightDidUpdateNotification(), QStringLiteral("MarkdownEngineHighlighterDidUpdate"));
  EXPECT_EQ(switching.highlightDidUpdateNotification(), QStringLiteral("MarkdownEngineHighlighterDidUpdate"));
  // Asks through the base type, as a caller that knows only the interface would, and must get the
  // bridge's own answer.
  SyntaxHighlighter& service = switching;
  EXPECT_EQ(service.appearanceDidChangeNotification(), switching.appearanceDidChangeNotification());

  const Color light = Color::srgb(1, 1, 0.9);
  const Color dark = Color::srgb(0.1, 0.1, 0.1);
  // The list is tried in order: the first family does not exist and the second differs in its
  // capitals, so the third is the one used.
  CodeHighlighterBridge colours(
      QStringLiteral("day"), QStringLiteral("night"), true, light, dark,
      {QStringLiteral("No Such Family"), QStringLiteral("dejavu sans mono"), QStringLiteral("DejaVu Sans Mono")},
      fakeFactory(engine));
  // Without colours of its own a bridge has a clear background, and that stays so when the
  // appearance changes.
  EXPECT_EQ(fixed.backgroundColor(), Color::clear());
  EXPECT_EQ(colours.backgroundColor(), light);
  platform::EffectiveAppearance::instance().setSetting(platform::AppearanceSetting::dark);
  EXPECT_EQ(colours.backgroundColor(), dark);
  EXPECT_EQ(fixed.backgroundColor(), Color::clear());

  // Only an exact family name counts.
  const QFont font = colours.codeFont(15);
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(font.pointSizeF(), 15);
  const QFont fallback = fixed.codeFont(11);
  EXPECT_EQ(fallback.pointSizeF(), 11);
  EXPECT_EQ(fallback.weight(), QFont::Normal);
}

TEST_F(CodeHighlighterBridgeTest, WithoutARendererNothingIsAnsweredButFontsAndColoursAre) {
  // Set before the bridge is made, so that its very first request for a renderer is refused.
  engine->canMake = false;
  CodeHighlighterBridge& highlighter = bridge();
  EXPECT_FALSE(highlighter.highlight(QStringLiteral("x = 1"), QStringLiteral("python")));
  EXPECT_FALSE(highlighter.highlightExactly(longCode(), std::nullopt));
  // The refusal is remembered: two requests, one of them exact, and still a single attempt.
  EXPECT_EQ(engine->attempts, 1);
  EXPECT_EQ(highlighter.backgroundColor(), Color::clear());
  EXPECT_EQ(highlighter.codeFont(12).pointSizeF(), 12);
}

TEST_F(CodeHighlighterBridgeTest, ABridgeThatDoesNotWaitAnswersNothingUntilLoadedThenAnnounces) {
  // The engine is made only once the test lets it.
  auto loading = std::make_shared<std::latch>(1);
  CodeHighlighterBridge::RendererFactory made = fakeFactory(engine);
  // Must run on another thread: the main thread opens the latch only further down, and waiting
  // here on that same thread would never end.
  const auto heldFactory = [loading, made] {
    loading->wait();
    return made();
  };
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  // The last argument makes this bridge answer without waiting for its renderer.
  CodeHighlighterBridge highlighter(QStringLiteral("day"), QStringLiteral("night"), false, std::nullopt, std::nullopt,
                                    QStringList(), heldFactory, false);
  // No answer and no call yet, but the bridge notes that something was asked for, and so announces
  // itself once it is loaded.
  EXPECT_FALSE(highlighter.highlight(QStringLiteral("x = 1"), QStringLiteral("python")));
  EXPECT_EQ(foregroundCalls(), 0u);
  loading->count_down();
  ASSERT_TRUE(testwait::until([&] { return updates.objects.size() == 1; }));
  EXPECT_EQ(updates.objects.front(), &highlighter);
  // The post names no code, because it is about the renderer being ready and not about one result.
  EXPECT_TRUE(updates.codes.front().isEmpty());
  EXPECT_TRUE(updates.onMainThread);
  ASSERT_TRUE(highlighter.highlight(QStringLiteral("x = 1"), QStringLiteral("python")));
  EXPECT_EQ(foregroundCalls(), 1u);

  // Exact requests wait; a bridge asked nothing before loading announces nothing.
  auto quiet = std::make_shared<std::latch>(1);
  // Its factory is a copy of the one used above and goes on with the same numbers, so this
  // bridge's calls are not among those of renderer 0.
  CodeHighlighterBridge waited(
      QStringLiteral("day"), QStringLiteral("night"), false, std::nullopt, std::nullopt, QStringList(),
      [quiet, made] {
        quiet->wait();
        return made();
      },
      false);
  // The exact request blocks the test's thread until the latch opens, so another thread has to
  // open it.
  std::thread release([quiet] {
    QThread::msleep(20);
    quiet->count_down();
  });
  // A failed expectation here goes on to the join; leaving the test before it would destroy a
  // running thread, which ends the program.
  EXPECT_TRUE(waited.highlightExactly(QStringLiteral("y = 2"), std::nullopt));
  release.join();
  testwait::run(50);
  // Still the one post of the first bridge.
  EXPECT_EQ(updates.objects.size(), 1u);
}

TEST_F(CodeHighlighterBridgeTest, QueuedWorkOfADestroyedBridgeDoesNothing) {
  // Owned by the test and not by the fixture, so that it can be destroyed in the middle of its
  // work.
  auto highlighter =
      std::make_unique<CodeHighlighterBridge>(QStringLiteral("day"), QStringLiteral("day"), false, std::nullopt,
                                              std::nullopt, QStringList(), fakeFactory(engine));
  PostRecorder updates(notificationname::markdownEngineHighlighterDidUpdate);
  const QString base = longCode();
  ASSERT_TRUE(highlighter->highlight(base, std::nullopt));
  const QString first = inserted(base, 800, QStringLiteral("1"));
  engine->hold(first);
  ASSERT_TRUE(highlighter->highlight(first, std::nullopt));
  // The first edit must be inside the engine, so that the second one can only be queued behind it.
  ASSERT_TRUE(testwait::until([&] { return backgroundCalls() == 1; }));
  ASSERT_TRUE(highlighter->highlight(inserted(base, 800, QStringLiteral("2")), std::nullopt));
  // Destroyed while one call hangs and one waits. The held call is let go only afterwards, so the
  // destructor must not wait for it.
  highlighter.reset();
  engine->release();
  testwait::run(100);
  EXPECT_TRUE(updates.codes.isEmpty());
  // Only the held call ever reached the engine; the queued one was dropped with its bridge, and
  // the result of the first was not announced.
  EXPECT_EQ(backgroundCalls(), 1u);
}

}  // namespace

}  // namespace nv
