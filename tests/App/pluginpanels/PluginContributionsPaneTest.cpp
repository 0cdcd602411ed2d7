// SPDX-License-Identifier: GPL-3.0-or-later
// An enabled plugin's contributions in a real editor pane: its completion
// expands on Tab, its badge span takes the highlight background, and its
// script fence shows the plugin's text as a picture after one answer;
// disabling the plugin takes the styling and the picture away.
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "App/editorwindow/MermaidBridge.h"
#include "App/plugincontrol/PluginController.h"
#include "App/pluginpanels/PluginEditorContributions.h"
#include "App/pluginpanels/PluginFenceRenderer.h"
#include "App/pluginpanels/PluginScriptFenceRenderer.h"
#include "Editor/plugins/InstalledPlugin.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/coordinator/NativeTextViewWrapper.h"
#include "MarkdownEngine/styling/AttributeKeys.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/async/OneShot.h"
#include "tests/support/EditorPaneHost.h"

namespace nv::plugincontributionspanetest {
namespace {

using C = PluginContributions;

// The plugin under test: one completion, one script fence and two inline styles under the editor
// permission. The flag is the one thing that differs between calls, so the test can switch the
// plugin off by installing it again with false.
InstalledPlugin helloPlugin(bool enabled) {
  PluginManifest::Declaration declaration;
  declaration.id = QStringLiteral("com.example.hello");
  declaration.version = QStringLiteral("1.0.0");
  declaration.name = QStringLiteral("Hello");
  declaration.api = 4;
  declaration.ui = PluginForm::make({});
  declaration.permissions = std::vector{PluginManifest::Permission::editor};
  declaration.contributions = C::make(
      std::nullopt, std::vector{C::Completion::make(";due", "Due: ", "Due")},
      std::vector{C::Block::make("norvel-hello", C::Block::Renderer::script)},
      std::vector{C::Inline::make("due", C::Inline::Style::badge), C::Inline::make("run", C::Inline::Style::command)});
  InstalledPlugin plugin{PluginManifest::make(declaration)};
  // A fixed generation keeps the enabled and the disabled plugin the same installation; a random
  // one would make them look like a reinstall.
  plugin.generation = QUuid(QStringLiteral("{7d4a8a52-3f0e-4c1b-9a55-0c6f0b1f2e01}"));
  plugin.enabled = enabled;
  return plugin;
}

// One script render the pane asked for, held open until the test resumes its answer.
struct Render {
  QString pluginID;
  QString language;
  QString source;
  async::OneShot<std::optional<QString>> answer;
};

// Takes the pointer by value: the parameter lives in the coroutine's frame, so the Render stays
// alive while the answer is awaited.
async::Task<std::optional<QString>> awaitAnswer(std::shared_ptr<Render> render) {
  // The test resumes renders[0]->answer while this copy is awaited, so the wait relies on copies
  // of a OneShot sharing one state.
  const async::OneShot<std::optional<QString>> answer = render->answer;
  co_return co_await answer;
}

// Draws every body as a small picture and notes what it drew.
class NotingFenceRenderer final : public PluginFenceRenderer {
 public:
  // Keeps a reference to the caller's list, which has to outlive the renderer.
  explicit NotingFenceRenderer(QStringList& bodies) : bodies_(bodies) {}
  platform::PictureRef image(const QString& body, C::Block::Renderer kind, const MarkdownEditorTheme&) override {
    // The renderer kind goes in front of the body, so a drawn answer reads "text:Hello\nWorld" and
    // shows which kind was asked for.
    bodies_ << QString::fromLatin1(rawValue(kind)) + u':' + body;
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    return platform::Picture::fromImage(image);
  }

 private:
  QStringList& bodies_;
};

TEST(PluginContributionsPane, CompletionBadgeAndScriptFenceUntilDisabled) {
  testing::EditorPaneHost host(QStringLiteral(";due\n\nDue %%due:Friday%%\n\n```norvel-hello\nhi\n```\n\nEnd\n"));
  MarkdownEditorPane& pane = host.make();
  // The renderer factories below capture this list and `drawn` by reference, so both must outlive
  // the pane.
  std::vector<std::shared_ptr<Render>> renders;
  QStringList drawn;
  pane.diagrams().setPluginRenderers(
      [&drawn] { return std::make_unique<NotingFenceRenderer>(drawn); },
      [&renders] {
        return std::make_unique<PluginScriptFenceRenderer>(
            [&renders](QString pluginID, QUuid, QString language, QString source) {
              renders.push_back(std::make_shared<Render>(Render{pluginID, language, source, {}}));
              return awaitAnswer(renders.back());
            });
      });
  pane.resize(600, 500);
  pane.show();
  ASSERT_TRUE(testwait::until([&] { return pane.coordinator()->didInitialFormatting; }));
  NativeTextView& view = *pane.coordinator()->textView();
  const platform::Color highlight = pane.editorView().configuration.theme.highlightColor;
  // Looks at the first character of "Friday" only; a missing word counts as not badged.
  const auto badged = [&] {
    const qsizetype friday = view.string().indexOf(QStringLiteral("Friday"));
    return friday >= 0 &&
           view.textStorage().attribute(platform::AttrKey::backgroundColor, friday).value<platform::Color>() ==
               highlight;
  };
  // Looks for the picture attribute on each character from the opening fence up to "End", so it
  // does not matter which one carries it. Without the fence the start is -1 and the loop never
  // runs.
  const auto hasPicture = [&] {
    const QString text = view.string();
    const qsizetype start = text.indexOf(QStringLiteral("```norvel-hello"));
    for (qsizetype i = start; i >= 0 && i < text.indexOf(QStringLiteral("End")); ++i) {
      if (view.textStorage().attribute(attr::latexRenderedImage(), i).isValid()) return true;
    }
    return false;
  };
  // The baseline before any plugin is installed here: a highlight seen later comes from the
  // plugin.
  EXPECT_FALSE(badged());

  PluginController::shared().setInstalled({helloPlugin(true)});
  ASSERT_TRUE(testwait::until(badged));
  ASSERT_TRUE(testwait::until([&] { return renders.size() == 1; }));
  EXPECT_EQ(renders[0]->pluginID, QStringLiteral("com.example.hello"));
  EXPECT_EQ(renders[0]->language, QStringLiteral("norvel-hello"));
  EXPECT_EQ(renders[0]->source, QStringLiteral("hi"));
  // The request is out but unanswered, so no picture may show yet.
  EXPECT_FALSE(hasPicture());
  // Read before the answer is resumed, so the check below can demand exactly one step for it.
  const qint64 generation = pane.diagrams().generation();
  renders[0]->answer.resume(QStringLiteral("Hello\nWorld"));
  EXPECT_TRUE(testwait::until(hasPicture));
  EXPECT_EQ(pane.diagrams().generation(), generation + 1);
  // The block is declared as script, but the text it answers with is drawn by the text renderer.
  EXPECT_TRUE(drawn.contains(QStringLiteral("text:Hello\nWorld"))) << drawn.join(u'|').toStdString();
  // A second render would come late and unannounced, so the test lets the event loop run for a
  // while before it counts again.
  testwait::run(300);
  EXPECT_EQ(renders.size(), 1u) << "one render for the block";

  view.setFocus();
  // Offset 4 is the caret position right after ";due", where Tab finds the trigger.
  view.setSelectedRange(platform::Range(4, 0));
  view.doCommand(platform::Command::insertTab);
  // The newline in the expected start shows that the whole trigger was replaced and nothing of it
  // is left behind the new text.
  EXPECT_TRUE(testwait::until([&] { return host.text.startsWith(QStringLiteral("Due: \n")); }))
      << host.text.toStdString();

  PluginController::shared().setInstalled({helloPlugin(false)});
  EXPECT_TRUE(testwait::until([&] { return !badged() && !hasPicture(); }));
  EXPECT_TRUE(pane.pluginEditor().completions.isEmpty());
  // The controller is shared by the whole process; emptying it keeps this plugin out of later
  // tests.
  PluginController::shared().setInstalled({});
  // The host is declared before `renders` and `drawn` and would be destroyed after them. Dropping
  // the pane here ends its use of the two lists while they still exist.
  host.pane.reset();
}

}  // namespace
}  // namespace nv::plugincontributionspanetest
