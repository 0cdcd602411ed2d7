// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Document windows opened from links, with everything real but the save
// panel: the application's document controller, editor screens in scene
// windows, the document's questions as window-modal message boxes and the
// editor's alerts as message boxes. Notes live in a temporary home: a source
// note "Index.md" and the linked note "other/Other.md" in a folder of
// its own. The save panel answers `panelAnswer`.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <memory>
#include <optional>

#include "App/documents/DocumentFile.h"
#include "App/documents/DocumentPrompts.h"
#include "App/editorwindow/EditorAlert.h"
#include "App/editorwindow/EditorScreen.h"
#include "App/notes/EditorSide.h"
#include "MarkdownEngine/commands/MarkdownLinkOpenTarget.h"
#include "MarkdownEngine/commands/MarkdownLinkReference.h"
#include "MarkdownEngine/coordinator/NativeTextViewCoordinator.h"
#include "MarkdownEngine/view/NativeTextView.h"
#include "Platform/runtime/Scheduler.h"
#include "Platform/window/SceneWindow.h"
#include "tests/App/shell/DocumentWindowsFixture.h"

namespace nv::testing {

// Message boxes for alerts; the save panel answers what the test set.
class PanelScriptedPrompts final : public WidgetDocumentPrompts {
 public:
  PanelScriptedPrompts(QWidget* window, const std::optional<QString>& answer, QStringList& asked)
      : WidgetDocumentPrompts(window), answer_(answer), asked_(asked) {}
  void savePanel(const QString& suggestedName, std::function<void(std::optional<QString>)> completion) override {
    asked_.append(suggestedName);
    platform::Scheduler::instance().performNextTurn(
        platform::RunMode::common, [answer = answer_, completion = std::move(completion)] { completion(answer); });
  }

 private:
  const std::optional<QString>& answer_;
  QStringList& asked_;
};

class DocumentWindowSafety : public DocumentWindowsTest {
 protected:
  void SetUp() override {
    DocumentWindowsTest::SetUp();
    controller->setPromptsFactory(
        [this](QWidget* window) { return std::make_unique<PanelScriptedPrompts>(window, panelAnswer, panelsAsked); });
    savedPresenter = EditorAlert::presenter();
    EditorAlert::presenter() = EditorAlert::messageBox();
    indexNote = note(QStringLiteral("Index.md"), indexText());
    otherNote = note(QStringLiteral("other/Other.md"), otherText());
  }
  void TearDown() override {
    closeMessageBoxes();
    EditorAlert::presenter() = savedPresenter;
    DocumentWindowsTest::TearDown();
  }

  static QByteArray indexText() { return "# Index\n\nThe aims are in [Other](other/Other.md#Goals) for now.\n"; }
  // Long enough that its heading "Goals" lies below the first screen.
  static QByteArray otherText() {
    QByteArray text = "# Other\n\n";
    for (int i = 1; i <= 80; ++i) text += "Line " + QByteArray::number(i) + " of the other note.\n\n";
    return text + "## Goals\n\nThe goals.\n";
  }

  // Writes `bytes` at `relative` below home, folders included; its canonical path.
  QString note(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    return write(relative, bytes);
  }
  // Replaces the note's bytes as another program would: a new file renamed over it.
  static void rewrite(const QString& file, const QByteArray& bytes) {
    const QString temporary = file + QStringLiteral(".other-program");
    QFile out(temporary);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()), 0);
  }

  static EditorScreen* screenOf(const platform::SceneWindow* window) {
    return window ? dynamic_cast<EditorScreen*>(window->contentWidget()) : nullptr;
  }
  static NativeTextView* viewOf(const platform::SceneWindow* window) {
    EditorScreen* screen = screenOf(window);
    return screen && screen->pane() && screen->pane()->coordinator() ? screen->pane()->coordinator()->textView()
                                                                     : nullptr;
  }
  // The document of `file` when the controller holds it.
  AppDocument* documentAt(const QString& file) const {
    for (AppDocument* document : controller->appDocuments()) {
      if (document->fileURL() == file) return document;
    }
    return nullptr;
  }
  // The document's first window once its editor shows its text and is registered there.
  platform::SceneWindow* shownWindow(AppDocument* document) const {
    platform::SceneWindow* window = nullptr;
    const bool shown = testwait::until([&] {
      if (!document || !controller->appDocuments().contains(document) || document->windows().isEmpty()) return false;
      window = document->windows().first();
      EditorScreen* screen = screenOf(window);
      NativeTextView* view = viewOf(window);
      return screen && screen->isMade() && screen->side()->window == window && view &&
             view->string() == document->file().text();
    });
    return shown ? window : nullptr;
  }
  // Index.md in a window of its own, made key.
  platform::SceneWindow* openIndex() {
    const Answer answer = open(indexNote);
    platform::SceneWindow* window = shownWindow(answer.document);
    if (window) {
      EXPECT_TRUE(activate(*window));
    }
    return window;
  }
  // Follows the Markdown link `destination` in `window`'s editor as the user asked.
  static void follow(platform::SceneWindow& window, const QString& destination, MarkdownLinkOpenTarget target) {
    screenOf(&window)->pane()->followLink(MarkdownLinkReference::markdown(destination), target);
  }
  // The editor of `window` showing the heading `title` with the caret on it.
  static bool revealed(const platform::SceneWindow* window, const QString& title) {
    const NativeTextView* view = viewOf(window);
    if (!view) return false;
    const qsizetype at = view->string().indexOf(QStringLiteral("# ") + title);
    const qsizetype caret = view->selectedRange().location;
    return at >= 0 && caret >= at && caret <= at + title.size() + 3;
  }
  // Types `text` at the end of `window`'s editor, as the user does.
  static void typeAtEnd(const platform::SceneWindow* window, const QString& text) {
    NativeTextView* view = viewOf(window);
    ASSERT_NE(view, nullptr);
    view->setSelectedRange({view->string().size(), 0});
    view->insertText(text);
  }

  // The visible message box saying `text`, once it shows.
  static QMessageBox* messageBox(const QString& text) {
    QMessageBox* found = nullptr;
    testwait::until([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible() && box->text() == text) found = box;
      }
      return found != nullptr;
    });
    return found;
  }
  static QStringList buttonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) texts.append(button->text());
    texts.sort();
    return texts;
  }
  static void press(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
      if (button->text() == text) return button->click();
    }
    ADD_FAILURE() << "no button " << text.toStdString();
  }
  static void closeMessageBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->reject();
    }
    testwait::turn();
  }

  QString indexNote;
  QString otherNote;
  std::optional<QString> panelAnswer;
  QStringList panelsAsked;
  EditorAlert::Presenter savedPresenter;
};

}  // namespace nv::testing
