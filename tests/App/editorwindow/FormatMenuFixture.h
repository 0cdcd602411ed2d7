// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command table with the formatting commands over real frames: document
// windows whose content is a search field and a widget that records every
// formatting request it takes, publishing what an active editor pane
// publishes; workspace windows on temporary folders; an in-memory defaults
// store and a fixed clock (00:30 on 2 March 2026 at UTC+9, in German).
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimeZone>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "App/chrome/EditorFocusKeys.h"
#include "App/editorwindow/DocumentActions.h"
#include "App/editorwindow/EditorPresentation.h"
#include "App/editorwindow/FormatCommands.h"
#include "App/editorwindow/FormatStateModel.h"
#include "MarkdownEngine/commands/MarkdownFormatRequest.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/ActionTarget.h"
#include "Platform/window/CommandTable.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv::testing {

// Takes "applyMarkdownFormat" as an editor's text view does and keeps the commands.
class FormatRequestRecorder : public QWidget, public platform::ActionTarget {
 public:
  FormatRequestRecorder() { setFocusPolicy(Qt::StrongFocus); }
  bool respondsToAction(const QString& action) const override { return action == MarkdownFormatRequest::actionName; }
  void performAction(const QString&, QObject* sender) override {
    if (const auto* request = qobject_cast<MarkdownFormatRequest*>(sender)) received.append(request->command());
  }
  QList<MarkdownFormatCommand> received;
};

class FormatMenuTest : public WorkspaceWindowsTest {
 protected:
  struct Editor {
    platform::SceneWindow* window = nullptr;
    FormatRequestRecorder* recorder = nullptr;
    QLineEdit* search = nullptr;
  };

  void TearDown() override {
    table.reset();
    WorkspaceWindowsTest::TearDown();
  }

  static QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 2), QTime(0, 30), QTimeZone(9 * 3600)); }
  void makeTable() {
    table = std::make_unique<platform::CommandTable>();
    table->add(std::make_unique<FormatCommands>(
        *defaults, [] { return fixedNow(); }, QLocale(QLocale::German, QLocale::Germany)));
    table->evaluate();
  }
  bool settled() const {
    return testwait::until([this] { return !table->needsEvaluation(); });
  }

  // Publishes the editor models of this fixture, as an active pane does.
  void publishEditor(platform::SceneWindow& window) {
    window.focusedValues().set(documentActionsKey(), &actions);
    window.focusedValues().set(editorPresentationKey(), &presentation);
    window.focusedValues().set(formatStateKey(), &formatState);
  }
  // Gives the window a search field above the recording editor and publishes the models.
  Editor attachEditor(platform::SceneWindow* window) {
    Editor editor;
    editor.window = window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    editor.search = new QLineEdit;
    editor.recorder = new FormatRequestRecorder;
    layout->addWidget(editor.search);
    layout->addWidget(editor.recorder, 1);
    editor.window->setContentWidget(content);
    publishEditor(*editor.window);
    return editor;
  }
  Editor documentWindow() { return attachEditor(make(QStringLiteral("Document"), QStringLiteral("Norvel.document"))); }
  // Shows the window, makes it key and gives the editor keyboard focus.
  bool focusEditor(const Editor& editor) {
    if (!activate(*editor.window)) return false;
    editor.recorder->setFocus();
    return testwait::until([&] { return editor.recorder->hasFocus(); }) && settled();
  }

  QMenu* menu(const platform::SceneWindow& window, platform::CommandMenu which) const {
    QMenuBar* bar = table->menuBar(window.frame());
    return bar ? bar->actions().value(int(which))->menu() : nullptr;
  }
  // Every action of the menu, depth first, a submenu's title before its items.
  static QList<QAction*> flatten(const QMenu* shown) {
    QList<QAction*> all;
    for (QAction* action : shown->actions()) {
      all.append(action);
      if (action->menu()) all.append(flatten(action->menu()));
    }
    return all;
  }
  // "1" or "0" per item and submenu title of the menu, depth first, separators left out.
  std::string enabled(const platform::SceneWindow& window, platform::CommandMenu which) const {
    std::string states;
    for (const QAction* action : flatten(menu(window, which))) {
      if (!action->isSeparator()) states += action->isEnabled() ? '1' : '0';
    }
    return states;
  }
  // The item of the menu at the path of titles ("Table/Delete Row").
  QAction* item(const platform::SceneWindow& window, platform::CommandMenu which, const QString& path) const {
    const QMenu* shown = menu(window, which);
    const QStringList titles = path.split(u'/');
    for (qsizetype i = 0; shown && i < titles.size(); ++i) {
      QAction* found = nullptr;
      for (QAction* action : shown->actions()) {
        if (action->text() == titles[i]) found = action;
      }
      if (!found || i + 1 == titles.size()) return found;
      shown = found->menu();
    }
    return nullptr;
  }

  // A cell inside a four-row, three-column table where every table command applies.
  static MarkdownFormatState inMiddleOfTable() {
    MarkdownFormatState state;
    state.tablePosition = MarkdownTablePosition{2, 1, 4, 3};
    return state;
  }

  std::unique_ptr<platform::UserDefaults> defaults = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::CommandTable> table;
  FormatStateModel formatState;
  EditorPresentation presentation;
  MarkdownEditorProxy proxy;
  DocumentActions actions{&proxy, std::nullopt, {}};
};

}  // namespace nv::testing
