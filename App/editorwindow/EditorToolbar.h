// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's toolbar content: the styles-bar toggle ("stylesBarVisible"),
// the side-column toggle, then the formatting items (a heading menu, eleven
// format toggles, a table and an image button), which wait in the toolbar's
// palette until the user adds them. A format toggle shows on only from the
// state the editor reports into the format-state model; a click sends its
// command to the focused editor when the pane may edit and the front window
// holds an editable document, and never flips the shown state by itself.
// While the pane is inactive every item but the side-column toggle is
// disabled. Main thread only.
#include <QAction>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <optional>

#include "MarkdownEngine/commands/MarkdownFormatCommand.h"
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "Platform/window/ToolbarItem.h"

class QActionGroup;

namespace nv {

namespace platform {
class UserDefaults;
}

class FormatStateModel;

class EditorToolbar : public QObject {
 public:
  EditorToolbar(platform::UserDefaults& standard, QObject* parent = nullptr);
  ~EditorToolbar() override;

  static QString stylesBarIdentifier() { return QStringLiteral("stylesBar"); }
  static QString outlineIdentifier() { return QStringLiteral("sideColumn"); }
  static QString headingIdentifier() { return QStringLiteral("format.heading"); }

  // The state shown by the toggles and the heading menu (not owned; none: all off).
  void setModel(FormatStateModel* model);
  // Asked at each click: may the document change now.
  void setCanEdit(std::function<bool()> canEdit) { canEdit_ = std::move(canEdit); }
  void setDocumentURL(std::optional<QString> documentURL) { documentURL_ = std::move(documentURL); }

  // Shows the settings and the enabled flag.
  void update(bool enabled, bool stylesBarVisible, bool outlineVisible);
  QList<platform::ToolbarItem> items() const;
  QAction* stylesBarToggle() const { return stylesBar_; }
  QAction* outlineToggle() const { return outline_; }
  // The item `identifier` shown as a button ("format.bold", "format.table"…); null for others.
  QAction* formatAction(const QString& identifier) const;
  QToolButton* headingMenu() const { return heading_; }
  // The heading menu's rows: "Body", then "Heading 1" to "Heading 6".
  QList<QAction*> headingRows() const;

 private:
  struct Button {
    QString identifier;
    QString title;
    QString symbol;
    QAction* action = nullptr;
    bool MarkdownFormatState::*isOn = nullptr;
  };

  void send(const MarkdownFormatCommand& command) const;
  void showState();

  platform::UserDefaults& standard_;
  QAction* stylesBar_;
  QAction* outline_;
  QPointer<QToolButton> heading_;
  QActionGroup* headingLevels_;
  QList<Button> buttons_;
  QPointer<FormatStateModel> model_;
  QMetaObject::Connection modelWatch_;
  std::function<bool()> canEdit_;
  std::optional<QString> documentURL_;
};

}  // namespace nv
