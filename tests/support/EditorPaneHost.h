// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An editor pane as a document window hands it in: a temporary folder with
// Note.md (the document) and Other.md, the window's own index of that folder
// and its own side, an undo manager, active and always editable, and
// settings in two in-memory suites.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "App/find/FindModel.h"
#include "App/notes/DocumentIndex.h"
#include "App/notes/EditorSide.h"
#include "MarkdownEngine/coordinator/MarkdownEditorProxy.h"
#include "Platform/files/UserDefaults.h"
#include "Platform/runtime/UndoManager.h"
#include "tests/support/EventLoopWait.h"

namespace nv::testing {

struct EditorPaneHost {
  explicit EditorPaneHost(QString initialText = {}) : text(std::move(initialText)) {
    for (const char* name : {"Note.md", "Other.md"}) {
      QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
      if (file.open(QIODevice::WriteOnly)) file.write("# Note\n");
    }
  }
  EditorPaneHost(const EditorPaneHost&) = delete;
  EditorPaneHost& operator=(const EditorPaneHost&) = delete;

  QString notePath() const { return QDir(folder.path()).filePath(QStringLiteral("Note.md")); }

  // Watches the folder and waits for its first listing.
  bool listFolder() {
    const int before = index.generation();
    index.watch(folder.path(), DocumentIndex::documentWindowLimit);
    return testwait::until([&] { return index.generation() > before; });
  }

  MarkdownEditorPane::Inputs inputs() {
    MarkdownEditorPane::Inputs in;
    in.text = Binding<QString>::to(text);
    in.fileURL = notePath();
    in.documentID = QStringLiteral("note-1");
    in.undoManager = &undo;
    in.isActive = true;
    in.canEdit = [this] { return editable; };
    in.index = &index;
    in.openLinked = [](const QString&) {};
    in.ownSide = &side;
    in.find = &find;
    return in;
  }

  MarkdownEditorPane& make() {
    pane = std::make_unique<MarkdownEditorPane>(inputs(), MarkdownEditorPane::Suites{standard.get(), look.get()});
    return *pane;
  }

  QTemporaryDir folder;
  QString text;
  bool editable = true;
  platform::UndoManager undo;
  DocumentIndex index;
  // Shared, as windows hold their sides.
  std::shared_ptr<EditorSide> sharedSide = std::make_shared<EditorSide>();
  EditorSide& side = *sharedSide;
  FindModel find{side.proxy(), [] { return true; }};
  std::unique_ptr<platform::UserDefaults> standard = platform::UserDefaults::inMemory();
  std::unique_ptr<platform::UserDefaults> look = platform::UserDefaults::inMemory();
  std::unique_ptr<MarkdownEditorPane> pane;
};

}  // namespace nv::testing
