// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text view inside PluginPlainText: not editable, no drops, no undo.
// Every way of taking text out of it goes through its copy authorisation:
// the copy key (taken before any application shortcut), the routed "copy"
// action, its own context menu, and the selection data that drags and
// X11's PRIMARY ask for. Main thread only.
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <optional>

#include "App/pluginpanels/PluginPlainText.h"
#include "Platform/runtime/ActionTarget.h"

class QMenu;

namespace nv {

class PluginPlainText::TextView : public QPlainTextEdit, public platform::ActionTarget {
 public:
  explicit TextView(QWidget* parent = nullptr);

  void setSourceText(const QString& text);
  const QString& sourceText() const { return text_; }
  void setAuthorizeCopy(std::function<bool()> authorizeCopy) { authorizeCopy_ = std::move(authorizeCopy); }

  // Puts the selected text, as text/plain alone, on the clipboard when the
  // authorisation allows it now. An empty selection asks nothing; a refusal
  // leaves the clipboard as it was. True when it copied.
  bool copySelection();
  // The part of the given text that the selection covers, exactly as given
  // (line breaks included); none for an empty selection.
  std::optional<QString> selectedSourceText() const;
  // What a drag of the selection or X11's PRIMARY is handed (see the definition).
  QMimeData* createMimeDataFromSelection() const override;
  // The context menu: Copy and Select All. The caller owns it.
  QMenu* makeContextMenu();

  bool respondsToAction(const QString& action) const override;
  void performAction(const QString& action, QObject* sender) override;
  bool validateAction(const QString& action) const override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool authorized() const { return authorizeCopy_ && authorizeCopy_(); }
  // The offset in `text_` of a position of the document.
  qsizetype sourceOffset(int position) const;

  QString text_;
  std::function<bool()> authorizeCopy_;
  bool inMouseMove_ = false;  // a drag of the selection starts only inside a mouse move
};

}  // namespace nv
