// SPDX-License-Identifier: GPL-3.0-or-later
// The diagram bridge with a recording drawing function and plugin renderers
// that count and script their answers: which fences it takes, the colours
// it draws "mermaid" in, when its render token moves, and the plugin fence
// paths including a background script render.
#include <gtest/gtest.h>

#include <QImage>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "App/editorwindow/MermaidBridge.h"
#include "App/pluginpanels/PluginFenceRenderer.h"
#include "App/pluginpanels/PluginScriptFenceRenderer.h"
#include "tests/support/EventLoopWait.h"

namespace nv {
namespace {

using FenceKind = PluginContributions::Block::Renderer;

// Drives the diagram bridge with fakes in place of its drawing function and its two plugin
// renderers. The fixture hands the bridge three callables, one that draws and two that make a
// renderer on demand; they and the fakes write to one shared log. A test changes the bridge's
// colours or plugin blocks, renders a fence, then reads the log and the render token. Script
// fences take two passes: the first render yields no picture, and the stored callback later moves
// the token so that a second render can draw. The order of the logged events matters, as one test
// compares it whole.
platform::PictureRef bridgeTestPicture() {
  QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::green);
  return platform::Picture::fromImage(image);
}

// What the fakes saw, in order, shared with the test after they are gone.
struct BridgeTestLog {
  // Source and appearance are stored exactly as the bridge passed them, after any trimming or
  // choice of colours.
  struct Draw {
    QString source;
    DiagramAppearance appearance;
  };
  std::vector<Draw> draws;
  struct FenceImage {
    QString body;
    FenceKind kind;
  };
  std::vector<FenceImage> fenceImages;
  // Counts calls of the factory, not drawings, so the tests can tell a renderer that is kept from
  // one made anew.
  int fenceRenderersMade = 0;
  int scriptRenderersMade = 0;
  // Script renderer calls and bridge changes, by name.
  QStringList events;
  // What the next script result answers.
  std::optional<QString> scriptText;
  // Kept outside the renderer so that a test can call it late, even after the bridge and its
  // renderer are gone.
  std::function<void()> lastOnReady;
};

// Always returns a picture, so a render without one means that the bridge never got as far as this
// renderer.
class CountingFenceRenderer final : public PluginFenceRenderer {
 public:
  explicit CountingFenceRenderer(std::shared_ptr<BridgeTestLog> log) : log_(std::move(log)) {}
  platform::PictureRef image(const QString& body, FenceKind kind, const MarkdownEditorTheme&) override {
    log_->fenceImages.push_back({body, kind});
    return bridgeTestPicture();
  }

 private:
  std::shared_ptr<BridgeTestLog> log_;
};

// Never runs a script: it answers with whatever text the test has put in the log, and no text
// means the result is not ready.
class ScriptedScriptRenderer final : public PluginScriptFenceRenderer {
 public:
  explicit ScriptedScriptRenderer(std::shared_ptr<BridgeTestLog> log) : log_(std::move(log)) {}
  // Logged so that the moment the bridge lets go of the renderer can be placed among the other
  // events.
  ~ScriptedScriptRenderer() override { log_->events << QStringLiteral("script renderer gone"); }
  std::optional<QString> result(const PluginEditorContributions::Fence& fence, const QString& language,
                                const QString& source, std::function<void()> onReady) override {
    // The three arguments are filled in by one call, so a percent sign followed by a digit in the
    // source is not taken for another placeholder.
    log_->events << QStringLiteral("result %1 %2 %3").arg(fence.pluginID, language, source);
    // Each call replaces the callback before it, so the log holds that of the latest render.
    log_->lastOnReady = std::move(onReady);
    return log_->scriptText;
  }
  void reset() override { log_->events << QStringLiteral("reset"); }

 private:
  std::shared_ptr<BridgeTestLog> log_;
};

class MermaidBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambdas copy the shared pointer and not the fixture's this, so each of them keeps the
    // log alive by itself.
    bridge = std::make_unique<MermaidBridge>(
        [log = log](const QString& source, const DiagramAppearance& appearance) {
          log->draws.push_back({source, appearance});
          return bridgeTestPicture();
        },
        [log = log] {
          ++log->fenceRenderersMade;
          return std::make_unique<CountingFenceRenderer>(log);
        },
        [log = log] {
          ++log->scriptRenderersMade;
          return std::make_unique<ScriptedScriptRenderer>(log);
        });
    // Changes of the bridge go into the same list as the renderer's calls, which makes their
    // relative order testable. With the bridge as context, the connection ends when the bridge
    // does.
    QObject::connect(bridge.get(), &platform::ObservableObject::didChange, bridge.get(),
                     [log = log](const QString& property) { log->events << QStringLiteral("set ") + property; });
  }

  // The appearance of one "mermaid" drawing.
  DiagramAppearance drawnAppearance() {
    // Exactly one new entry is required, so the appearance returned below belongs to this drawing
    // and is not left from an earlier one.
    const std::size_t before = log->draws.size();
    bridge->render(QStringLiteral("graph TD"), QStringLiteral("mermaid"), theme);
    EXPECT_EQ(log->draws.size(), before + 1);
    return log->draws.back().appearance;
  }

  // The default generation is a fixed id, so two fences made with the same kind compare equal. A
  // test that wants a reinstalled plugin passes another id.
  static PluginEditorContributions::Fence fence(FenceKind kind,
                                                QUuid generation = QUuid(0x1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) {
    return {QStringLiteral("acme"), generation, kind};
  }

  std::shared_ptr<BridgeTestLog> log = std::make_shared<BridgeTestLog>();
  std::unique_ptr<MermaidBridge> bridge;
  MarkdownEditorTheme theme = MarkdownEditorTheme::defaults();
};

// The match is exact in case and spaces. A plugin language is known by the prefix "norvel-" alone,
// so "norvel-x" is accepted although no plugin declares it, while "norvel" without the hyphen is
// not.
TEST_F(MermaidBridgeTest, TakesMermaidExactlyAndEveryPluginLanguage) {
  const std::vector<std::pair<QString, bool>> cases = {
      {QStringLiteral("mermaid"), true},
      {QStringLiteral("Mermaid"), false},
      {QStringLiteral(" mermaid"), false},
      {QStringLiteral("mermaid "), false},
      {QStringLiteral("norvel"), false},
      {QStringLiteral("norvel-x"), true},
      {QString(), false},
      {QStringLiteral("python"), false},
  };
  for (const auto& [language, accepted] : cases)
    EXPECT_EQ(bridge->acceptsFence(language), accepted) << language.toStdString();
}

TEST_F(MermaidBridgeTest, DrawsMermaidInTheThemesColoursWithTheSourceAsReceived) {
  // A new bridge starts light, without a palette.
  EXPECT_EQ(drawnAppearance(), DiagramAppearance::light());
  bridge->setIsDark(true);
  EXPECT_EQ(drawnAppearance(), DiagramAppearance::dark());

  DiagramPalette colors;
  colors.background = QStringLiteral("#101010");
  colors.accent = QStringLiteral("#ff8800");
  bridge->setPalette(colors);
  EXPECT_EQ(drawnAppearance(), DiagramAppearance::palette(colors));
  bridge->setIsDark(false);
  EXPECT_EQ(drawnAppearance(), DiagramAppearance::palette(colors)) << "a palette wins over isDark";
  bridge->setPalette(std::nullopt);
  // isDark was switched off while the palette hid it; clearing the palette brings that stored
  // value into use, so the result is light and not dark.
  EXPECT_EQ(drawnAppearance(), DiagramAppearance::light());

  // The two-argument render is always the "mermaid" path; sources are not trimmed here.
  const QString source = QStringLiteral("  graph LR\n  A --> B\n\n");
  EXPECT_TRUE(bridge->render(source, theme));
  EXPECT_EQ(log->draws.back().source, source);
  // The sum is zero only if both counts are, so a diagram never causes a plugin renderer to be
  // made.
  EXPECT_EQ(log->fenceRenderersMade + log->scriptRenderersMade, 0);
}

TEST_F(MermaidBridgeTest, TheRenderTokenMovesByOneForEachRealChange) {
  int fired = 0;
  // The first function reads the token and so registers interest in it; the second is called when
  // what was read changes.
  platform::withObservationTracking([&] { bridge->renderToken(); }, [&] { ++fired; });
  DiagramPalette colors;
  colors.text = QStringLiteral("#222222");

  struct Step {
    const char* what;
    std::function<void(MermaidBridge&)> change;
    qint64 delta;
  };
  // The steps run in order on one bridge, each starting from the state the previous one left, so
  // moving a step changes what the others should give. Switching isDark under a palette still
  // counts as a change, although the palette hides it.
  const std::vector<Step> steps = {
      {"isDark unchanged", [](MermaidBridge& b) { b.setIsDark(false); }, 0},
      {"isDark on", [](MermaidBridge& b) { b.setIsDark(true); }, 1},
      {"palette set", [&](MermaidBridge& b) { b.setPalette(colors); }, 1},
      {"an equal palette", [&](MermaidBridge& b) { b.setPalette(DiagramPalette(colors)); }, 0},
      {"isDark off under a palette", [](MermaidBridge& b) { b.setIsDark(false); }, 1},
      {"palette cleared", [](MermaidBridge& b) { b.setPalette(std::nullopt); }, 1},
      {"palette still clear", [](MermaidBridge& b) { b.setPalette(std::nullopt); }, 0},
      {"an empty plugin map again", [](MermaidBridge& b) { b.setPluginBlocks({}); }, 0},
  };
  for (const Step& step : steps) {
    const qint64 before = bridge->renderToken();
    step.change(*bridge);
    // The difference is checked after every step, so a missing and a surplus move cannot cancel
    // out in the total.
    EXPECT_EQ(bridge->renderToken() - before, step.delta) << step.what;
  }
  // Four steps with a difference of 1, counted from 0.
  EXPECT_EQ(bridge->generation(), 4);
  // Tracking fires once and then ends: four moves, one call.
  EXPECT_EQ(fired, 1) << "a reader of the token hears of the first change";
}

TEST_F(MermaidBridgeTest, PluginFencesDrawTheirBodyThroughOneFenceRenderer) {
  // A plugin language no plugin declares: no picture, and no renderer made for it.
  EXPECT_FALSE(bridge->render(QStringLiteral("a"), QStringLiteral("norvel-x"), theme));
  // Accepting a fence by its prefix is not enough to draw it; without a declared block the bridge
  // stops before making any renderer.
  EXPECT_EQ(log->fenceRenderersMade + log->scriptRenderersMade, 0);

  // Three kinds that are drawn straight from the fence body. They share one renderer, which is
  // told the kind with each call.
  bridge->setPluginBlocks({{QStringLiteral("norvel-text"), fence(FenceKind::text)},
                           {QStringLiteral("norvel-table"), fence(FenceKind::table)},
                           {QStringLiteral("norvel-bars"), fence(FenceKind::barChart)}});
  EXPECT_TRUE(bridge->render(QStringLiteral("hello"), QStringLiteral("norvel-text"), theme));
  EXPECT_TRUE(bridge->render(QStringLiteral("a\tb"), QStringLiteral("norvel-table"), theme));
  EXPECT_TRUE(bridge->render(QStringLiteral("x\t3"), QStringLiteral("norvel-bars"), theme));
  EXPECT_FALSE(bridge->render(QStringLiteral("x"), QStringLiteral("norvel-Text"), theme)) << "keys are exact";
  // Three entries for four renders: the misspelt key never reached the renderer.
  ASSERT_EQ(log->fenceImages.size(), 3u);
  EXPECT_EQ(log->fenceImages[0].body, QStringLiteral("hello"));
  EXPECT_EQ(log->fenceImages[0].kind, FenceKind::text);
  EXPECT_EQ(log->fenceImages[1].kind, FenceKind::table);
  EXPECT_EQ(log->fenceImages[2].body, QStringLiteral("x\t3"));
  EXPECT_EQ(log->fenceImages[2].kind, FenceKind::barChart);
  // A plugin's body stays as written; a diagram's is trimmed.
  EXPECT_TRUE(bridge->render(QStringLiteral("h\tk\nx\t\n"), QStringLiteral("norvel-table"), theme));
  // The tab and the final line break must survive, as "x" followed by a tab is a row with an empty
  // second cell.
  EXPECT_EQ(log->fenceImages.back().body, QStringLiteral("h\tk\nx\t\n"));
  EXPECT_TRUE(bridge->render(QStringLiteral("\n graph LR\n\n"), QStringLiteral("mermaid"), theme));
  // Given a language, the bridge trims a diagram's source at both ends; the render without a
  // language, tested above, passes it on untouched.
  EXPECT_EQ(log->draws.back().source, QStringLiteral("graph LR"));
  log->draws.clear();
  EXPECT_EQ(log->fenceRenderersMade, 1);
  EXPECT_EQ(log->scriptRenderersMade, 0);
  EXPECT_TRUE(log->draws.empty());

  // The fence renderer stays across every later change.
  bridge->setPluginBlocks({{QStringLiteral("norvel-text"), fence(FenceKind::text, QUuid::createUuid())}});
  bridge->setIsDark(true);
  EXPECT_TRUE(bridge->render(QStringLiteral("again"), QStringLiteral("norvel-text"), theme));
  // Still the one made for the first plugin fence, though the plugin map and the colours have
  // changed since.
  EXPECT_EQ(log->fenceRenderersMade, 1);
}

TEST_F(MermaidBridgeTest, AScriptFenceDrawsThePluginsTextOnceItsRenderIsDone) {
  bridge->setPluginBlocks({{QStringLiteral("norvel-calc"), fence(FenceKind::script)}});
  const qint64 start = bridge->generation();
  // Setting the blocks was logged as well; clearing leaves only what the render itself causes.
  log->events.clear();

  EXPECT_FALSE(bridge->render(QStringLiteral("1+1"), QStringLiteral("norvel-calc"), theme)) << "still rendering";
  // The renderer gets the plugin's id, the fence language and the untouched source.
  EXPECT_EQ(log->events, QStringList{QStringLiteral("result acme norvel-calc 1+1")});
  EXPECT_EQ(log->scriptRenderersMade, 1);
  EXPECT_EQ(log->fenceRenderersMade, 0) << "nothing to draw yet";
  ASSERT_TRUE(log->lastOnReady);

  // The answer must be in place before the callback is called, as in a finished background render.
  log->scriptText = QStringLiteral("2");
  log->lastOnReady();
  // Called on the main thread, the callback moves the token at once, without a turn of the event
  // loop. The moved token is what makes the editor ask for the picture again.
  EXPECT_EQ(bridge->generation(), start + 1);
  EXPECT_TRUE(bridge->render(QStringLiteral("1+1"), QStringLiteral("norvel-calc"), theme));
  ASSERT_EQ(log->fenceImages.size(), 1u);
  // What is drawn is the script's answer "2", not the fence's source "1+1".
  EXPECT_EQ(log->fenceImages[0].body, QStringLiteral("2"));
  EXPECT_EQ(log->fenceImages[0].kind, FenceKind::text) << "the plugin's text drawn as a text body";
  EXPECT_EQ(log->scriptRenderersMade, 1);

  // A completion from another thread moves the token on the main thread.
  const std::function<void()> fromWorker = log->lastOnReady;
  // By now the log holds the callback from the second render; it is copied and run on a thread of
  // its own.
  std::unique_ptr<QThread> worker(QThread::create(fromWorker));
  worker->start();
  // Waiting blocks this thread without handling events, so a change posted to it by the worker
  // cannot have been delivered yet.
  ASSERT_TRUE(worker->wait(5000));
  EXPECT_EQ(bridge->generation(), start + 1) << "not from the worker itself";
  // Running the event loop delivers the posted change, the second move since the start.
  EXPECT_TRUE(testwait::until([&] { return bridge->generation() == start + 2; }));

  // Once the bridge is gone, a late completion does nothing.
  const std::function<void()> late = log->lastOnReady;
  bridge.reset();
  // The callback outlives the bridge it was made for, so it has to notice that the bridge is gone
  // and not touch it.
  late();
  testwait::turn();
  EXPECT_TRUE(log->events.contains(QStringLiteral("script renderer gone")));
}

TEST_F(MermaidBridgeTest, NewPluginBlocksResetAndDropTheScriptRendererBeforeTheTokenMoves) {
  const QUuid first = QUuid::createUuid();
  bridge->setPluginBlocks({{QStringLiteral("norvel-calc"), fence(FenceKind::script, first)}});
  // Makes a script renderer, as without one there would be nothing to reset or drop later.
  EXPECT_FALSE(bridge->render(QStringLiteral("1+1"), QStringLiteral("norvel-calc"), theme));
  ASSERT_EQ(log->scriptRenderersMade, 1);
  const qint64 before = bridge->generation();

  // An equal map: no reset, no new token.
  log->events.clear();
  bridge->setPluginBlocks({{QStringLiteral("norvel-calc"), fence(FenceKind::script, first)}});
  // An empty list shows more than an unmoved token: the property was not set again either, and the
  // renderer was left alone.
  EXPECT_TRUE(log->events.isEmpty());
  EXPECT_EQ(bridge->generation(), before);

  // The same plugin reinstalled: only the installation generation differs.
  bridge->setPluginBlocks({{QStringLiteral("norvel-calc"), fence(FenceKind::script, QUuid::createUuid())}});
  // The token moves last. Whoever reacts to it renders again at once, and must find the new blocks
  // and no renderer that still holds results of the old installation.
  EXPECT_EQ(log->events, (QStringList{QStringLiteral("set pluginBlocks"), QStringLiteral("reset"),
                                      QStringLiteral("script renderer gone"), QStringLiteral("set generation")}));
  EXPECT_EQ(bridge->generation(), before + 1);

  // The next script fence starts a fresh renderer.
  EXPECT_FALSE(bridge->render(QStringLiteral("1+1"), QStringLiteral("norvel-calc"), theme));
  // Renderers are made on demand, so the second one appears with this render and not when the
  // blocks were replaced.
  EXPECT_EQ(log->scriptRenderersMade, 2);
}

}  // namespace
}  // namespace nv
