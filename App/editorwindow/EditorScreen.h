// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of a document window: one editor pane for the document's
// text, with what a workspace window gets from its workspace — an index of
// the documents in the document's folder (wiki links, "[[" completion and
// backlinks), an editor side, the Open Quickly palette over that folder and
// the recent documents, a place in tab-group restoration and the theme's
// window look.
//
// The document window hands in the text, the file (none while untitled), its
// undo manager and two texts of its restorable scene state: the window's
// tab identity ("document.tabIdentity") and its tab-group text
// ("document.tabGroup"). The document id, the quick open model, the index,
// the side and the provisional identity are made once, when the screen is
// first shown, and live as long as it. Main thread only.
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "App/editorwindow/MarkdownEditorPane.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "Platform/runtime/ActionTarget.h"

namespace nv {

class DocumentIndex;
class EditorSide;
class EditorWindowAttachment;
class FindModel;
class QuickOpenModel;
class QuickOpenOverlay;
class ThemedWindow;

namespace platform {
class UndoManager;
}

class EditorScreen : public QWidget, public platform::ActionTarget {
 public:
  // `suites` are the settings the pane and the window look read; by default
  // the standard and the appearance suites.
  EditorScreen(Binding<QString> text, std::optional<QString> fileURL, platform::UndoManager* undoManager,
               Binding<QString> savedIdentity, Binding<QString> savedGroup, MarkdownEditorPane::Suites suites = {},
               QWidget* parent = nullptr);
  ~EditorScreen() override;

  const std::optional<QString>& fileURL() const { return fileURL_; }
  // The document was saved elsewhere (Save As) or for the first time.
  void setFileURL(const std::optional<QString>& fileURL);

  // The text's undo stack changed (the file is now edited through another document).
  void setUndoManager(platform::UndoManager* undoManager);

  // A row above the pane (the window's notice about its file); takes it.
  void addNotice(QWidget* notice);

  // While the document's file is still being read, the pane shows its
  // chrome and makes the editor once the text is in.
  void setTextLoading(bool loading);

  // What "saveDocument" sent along the focus chain from inside the window
  // does: the window's Save. Without one the action passes by.
  void setSaveAction(std::function<void()> save) { save_ = std::move(save); }
  bool respondsToAction(const QString& action) const override;
  void performAction(const QString& action, QObject* sender) override;

  // The stored tab identity when it is a UUID, else the provisional one
  // (null before the screen was first shown).
  QUuid identity() const;

  // Made when first shown; empty or null before.
  bool isMade() const { return static_cast<bool>(side_); }
  const QString& documentID() const { return documentID_; }
  QuickOpenModel* quickOpen() const { return quickOpen_.get(); }
  DocumentIndex* index() const { return index_.get(); }
  const std::shared_ptr<EditorSide>& side() const { return side_; }
  const std::optional<QUuid>& provisionalIdentity() const { return provisionalIdentity_; }
  FindModel* find() const { return find_.get(); }
  MarkdownEditorPane* pane() const { return pane_; }
  EditorWindowAttachment* attachment() const { return attachment_; }
  QuickOpenOverlay* quickOpenOverlay() const { return overlay_; }
  ThemedWindow* themedWindow() const { return themed_; }

  // What quick open and links to other documents do: ask the document
  // controller to open the file and show it.
  static void openDisplayed(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void make();
  MarkdownEditorPane::Inputs paneInputs() const;
  void appear();
  void fileURLChanged();
  void updateAttachment();

  Binding<QString> text_;
  std::optional<QString> fileURL_;
  bool textLoading_ = false;
  QPointer<platform::UndoManager> undoManager_;
  Binding<QString> savedIdentity_;
  Binding<QString> savedGroup_;
  MarkdownEditorPane::Suites suites_;

  QString documentID_;
  std::unique_ptr<QuickOpenModel> quickOpen_;
  std::unique_ptr<DocumentIndex> index_;
  std::shared_ptr<EditorSide> side_;
  std::optional<QUuid> provisionalIdentity_;
  std::unique_ptr<FindModel> find_;

  EditorWindowAttachment* attachment_ = nullptr;
  MarkdownEditorPane* pane_ = nullptr;
  QuickOpenOverlay* overlay_ = nullptr;
  ThemedWindow* themed_ = nullptr;
  QMetaObject::Connection becameActive_;
  std::function<void()> save_;
};

}  // namespace nv
