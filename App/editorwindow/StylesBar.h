// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating formatting bar at the bottom of the editor: the heading and
// list menus, To-Do, Bold, Italic, Highlight with its colour menu, Link,
// Table, Image and the More menu. It shows the format at the caret, read
// from the pane's format state, and redraws only when that state changes;
// its menus are built from the state it last drew. Every command asks the
// pane's edit check and then the front window's before it goes to the
// focused editor; the controls never take the keyboard focus. "Hide Styles
// Bar" turns "stylesBarVisible" off. Main thread only.
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "App/chrome/FloatingChrome.h"
#include "App/editorwindow/BarMenu.h"
#include "App/editorwindow/MenuAnchor.h"
#include "MarkdownEngine/commands/MarkdownFormatState.h"
#include "Platform/files/UserDefaults.h"

class QAbstractButton;
class QLabel;

namespace nv {

class FormatStateModel;
class MarkdownFormatCommand;

class StylesBar : public FloatingChrome {
 public:
  enum class Menu { heading, list, highlight, more };

  // `defaults` holds "stylesBarVisible" and the image settings; it outlives the bar.
  StylesBar(std::function<bool()> canEdit, FormatStateModel& model, std::optional<QString> documentURL,
            MenuAnchor::Box& region, platform::UserDefaults& defaults = platform::UserDefaults::standard(),
            CurrentTheme* theme = nullptr, QWidget* parent = nullptr);

  const std::optional<QString>& documentURL() const { return documentURL_; }
  void setDocumentURL(const std::optional<QString>& documentURL) { documentURL_ = documentURL; }

  // The plain button (or the highlight's primary half) with this tool tip.
  QAbstractButton* button(const QString& help) const;
  BarMenu* menu(Menu which) const;
  // The entries `which` opens with now.
  std::vector<BarMenuEntry> entries(Menu which) const;
  // "H", or "H1" … "H6".
  QString headingText() const;
  // "list.number" or "list.bullet".
  QString listSymbol() const { return listSymbol_; }
  // The state the bar shows, and how often it was drawn for a new one.
  const MarkdownFormatState& shownState() const { return shown_; }
  int drawCount() const { return drawCount_; }

  // What every control does: the edit checks, then the command.
  void send(const MarkdownFormatCommand& command) const;
  // "Hide Styles Bar": only while the pane may edit.
  void hideBar();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct PlainButton {
    QAbstractButton* button;
    bool MarkdownFormatState::*isOn;  // null: never on
  };

  // Draws a state other than the one shown.
  void draw(const MarkdownFormatState& state);
  void showState(const MarkdownFormatState& state);
  QAbstractButton* addButton(const QString& symbol, const QString& help, bool MarkdownFormatState::*isOn,
                             std::function<void()> action);
  void addDivider();
  BarMenu* addMenu(Menu which, BarMenu::Options options, QWidget* label);
  std::vector<BarMenuEntry> headingEntries() const;
  std::vector<BarMenuEntry> listEntries() const;
  std::vector<BarMenuEntry> highlightEntries() const;
  std::vector<BarMenuEntry> moreEntries() const;

  std::function<bool()> canEdit_;
  FormatStateModel& model_;
  std::optional<QString> documentURL_;
  QPointer<platform::UserDefaults> defaults_;
  MenuAnchor* anchor_ = nullptr;
  MarkdownFormatState shown_;
  int drawCount_ = 0;
  QList<PlainButton> buttons_;
  QList<std::pair<Menu, BarMenu*>> menus_;
  QLabel* headingLabel_ = nullptr;
  QLabel* listFace_ = nullptr;
  QString listSymbol_;
};

}  // namespace nv
