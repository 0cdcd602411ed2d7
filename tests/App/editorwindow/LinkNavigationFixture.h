// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editor panes in document windows on a temporary folder, built as a
// document window builds them: each window has its own side (registered
// with the standalone editors), its own index of the document's folder and
// its own find model; the pane's navigation is installed, and its reactions
// deliver the side's reveals. A
// document controller opens files on the next turn and makes such a window
// for each document it opens; the alert presenter is scripted.
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <vector>

#include "App/editorwindow/EditorAlert.h"
#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindModel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorReveals.h"
#include "App/notes/EditorSide.h"
#include "App/notes/StandaloneEditors.h"
#include "App/plugincontrol/PluginController.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/DocumentController.h"
#include "Platform/runtime/Scheduler.h"
#include "tests/App/shell/WorkspaceWindowsFixture.h"

namespace nv::testing {

// One document window: its text, side, index, find model, window and pane.
struct LinkTestWindow {
  QString text;
  std::shared_ptr<EditorSide> side = std::make_shared<EditorSide>();
  DocumentIndex index;
  FindModel find{side->proxy(), [] { return true; }};
  bool editable = true;
  QStringList openedLinked;
  QPointer<platform::SceneWindow> window;
  QPointer<MarkdownEditorPane> pane;

  NativeTextViewCoordinator& coordinator() const { return *pane->coordinator(); }
};

class LinkNavigationTest : public WorkspaceWindowsTest {
 protected:
  // Opens files on the next turn (or fails for those in `failing`); makes a
  // document window for a document when asked.
  class Controller final : public platform::DocumentController {
   public:
    struct Held final : Document {
      explicit Held(QString file) : file(std::move(file)) {}
      std::optional<QString> fileURL() const override { return file; }
      bool hasUnsavedChanges() const override { return false; }
      void close() override {}
      QString file;
      QPointer<platform::SceneWindow> window;
    };

    std::function<platform::SceneWindow*(const QString& file)> makeWindow;
    QStringList failing;
    QList<std::pair<QString, bool>> requests;  // file, display

    void openDocument(const QString& path, bool display, OpenCompletion completion) override {
      requests.append({path, display});
      platform::Scheduler::instance().performNextTurn(platform::RunMode::common, [this, path, completion] {
        if (failing.contains(path)) return completion(nullptr);
        for (const auto& held : held_) {
          if (held->file == path) return completion(held.get());
        }
        held_.push_back(std::make_unique<Held>(path));
        completion(held_.back().get());
      });
    }
    QList<Document*> documents() const override {
      QList<Document*> all;
      for (const auto& held : held_) all.append(held.get());
      return all;
    }
    QList<platform::SceneWindow*> windows(Document& document) const override {
      auto& held = static_cast<Held&>(document);
      return held.window ? QList<platform::SceneWindow*>{held.window} : QList<platform::SceneWindow*>{};
    }
    void makeWindows(Document& document) override {
      auto& held = static_cast<Held&>(document);
      held.window = makeWindow(held.file);
    }
    // An already open document and its window, as a window shown earlier.
    void hold(const QString& file, platform::SceneWindow* window) {
      held_.push_back(std::make_unique<Held>(file));
      held_.back()->window = window;
    }

   private:
    std::vector<std::unique_ptr<Held>> held_;
  };

  struct ShownAlert {
    QPointer<QWidget> window;
    EditorAlert alert;
    std::function<void()> closed;
    bool dismissed = false;
  };

  void SetUp() override {
    WorkspaceWindowsTest::SetUp();
    controller.makeWindow = [this](const QString& file) {
      // Shown by the standalone editors once the document has opened.
      LinkTestWindow& opened = documentWindow(file, {}, false);
      madeFor.append(file);
      return opened.window.data();
    };
    platform::DocumentController::setShared(&controller);
    savedPresenter = EditorAlert::presenter();
    EditorAlert::presenter() = [this](QWidget* window, const EditorAlert& alert, std::function<void()> closed) {
      alerts.push_back(std::make_shared<ShownAlert>(ShownAlert{window, alert, std::move(closed)}));
      return [shown = alerts.back()] { shown->dismissed = true; };
    };
  }
  void TearDown() override {
    platform::DocumentController::setShared(nullptr);
    EditorAlert::presenter() = savedPresenter;
    PluginController::shared().setRunHook({});
    PluginController::shared().setInstalled({});
    WorkspaceWindowsTest::TearDown();
  }

  // A document window over `file` (absent: an untitled document holding
  // `untitledText`); when `shown`, its editor shows the text and its folder
  // is listed.
  LinkTestWindow& documentWindow(const std::optional<QString>& file, const QString& untitledText = {},
                                 bool shown = true) {
    windows.push_back(std::make_unique<LinkTestWindow>());
    LinkTestWindow& w = *windows.back();
    w.text = file ? QString::fromUtf8(contents(*file)) : untitledText;
    w.window = make(file ? QFileInfo(*file).fileName() : QStringLiteral("Untitled"), QStringLiteral("Norvel.document"));
    MarkdownEditorPane::Inputs in;
    in.text = Binding<QString>::to(w.text);
    in.fileURL = file;
    in.documentID = QUuid::createUuid().toString();
    in.isActive = true;
    in.canEdit = [raw = &w] { return raw->editable; };
    in.index = &w.index;
    in.openLinked = [raw = &w](const QString& url) { raw->openedLinked << url; };
    in.ownSide = w.side.get();
    in.find = &w.find;
    w.pane = new MarkdownEditorPane(in, {standard.get(), look.get()});
    w.window->setContentWidget(w.pane);
    // What the window and the pane's reactions do.
    w.side->window = w.window;
    w.side->fileURL = file;
    w.pane->installNavigation();
    if (file) w.index.watch(platform::paths::deletingLastComponent(*file), DocumentIndex::documentWindowLimit);
    StandaloneEditors::registerSide(w.side, *w.window);
    if (!shown) return w;
    if (file) {
      EXPECT_TRUE(testwait::until([&] { return w.index.generation() > 0; }));
    }
    w.window->makeKeyAndOrderFront();
    EXPECT_TRUE(testwait::until([&] { return w.pane->coordinator() && w.pane->coordinator()->didInitialFormatting; }));
    return w;
  }

  // The link as the editor hands it over.
  static bool click(LinkTestWindow& w, const MarkdownLinkReference& link,
                    MarkdownLinkOpenTarget target = MarkdownLinkOpenTarget::currentTab) {
    const auto& navigation = w.coordinator().onLinkNavigation;
    EXPECT_TRUE(navigation);
    return navigation && navigation(link, target);
  }

  // The caret is at `title` and the line holding it is in view.
  static bool showsHeading(LinkTestWindow& w, const QString& title) {
    NativeTextView* view = w.coordinator().textView();
    const qsizetype at = view->string().indexOf(QStringLiteral("# ") + title) + 2;
    if (view->selectedRange() != platform::Range(at, 0)) return false;
    return view->visibleRect().intersects(view->caretRectForLocation(at, platform::Affinity::downstream));
  }

  // A heading far enough down that showing it scrolls.
  static QByteArray planText() {
    QByteArray text = "# Intro\n\n";
    for (int i = 0; i < 80; ++i) text += "Filler line " + QByteArray::number(i) + ".\n\n";
    return text + "# Goals\n\nShip it.\n";
  }

  Controller controller;
  std::vector<std::unique_ptr<LinkTestWindow>> windows;
  QStringList madeFor;
  std::vector<std::shared_ptr<ShownAlert>> alerts;
  EditorAlert::Presenter savedPresenter;
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
};

}  // namespace nv::testing
