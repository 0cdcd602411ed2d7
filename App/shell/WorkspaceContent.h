// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The content of a workspace window once its folder is open: a split of the
// sidebar column (folder search field, the file sidebar or the search
// results, plugin tools) and the detail column (the open document or the
// empty state, with an image or video preview laid over it), the window's
// toolbar items, title and subtitle, back and forward through the
// session's history, the folder search focus, the window's scene state and
// the folder's workspace memory, and the alert for the session's problem.
//
// What the content shows follows the session: an evaluation reads the
// session, its tree and the folder search under observation, and a change
// schedules one evaluation on the next main turn; reactions compare with
// what the previous evaluation saw. The per-window objects are made once,
// with the content. Main thread only.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

#include "App/notes/EditorReveal.h"
#include "App/shell/SessionWindowTag.h"
#include "App/shell/WorkspaceHistoryFocus.h"
#include "App/shell/WorkspaceWindowReference.h"
#include "Editor/workspace/WorkspaceSortOrder.h"
#include "Editor/workspaceui/WorkspaceTab.h"
#include "MarkdownEngine/coordinator/Binding.h"
#include "Platform/window/ToolbarItem.h"

class QSplitter;
class QStackedLayout;
class QTimer;

class QAction;

namespace nv {

class ContentUnavailableView;
class CurrentTheme;
class DocumentIndex;
class EditorFocusGate;
class EditorSide;
class EditorToolbar;
class FolderSearchField;
class FolderSearchModel;
class FolderSearchResults;
class FormatStateModel;
class PluginToolSidebar;
class QuickOpenModel;
class QuickOpenOverlay;
class SideColumnInspector;
class ThemedWindow;
class WorkspaceDocumentPane;
class WorkspacePreviewPane;
class WorkspaceSession;
class WorkspaceSidebar;
enum class MarkdownLinkOpenTarget;

namespace platform {
class UserDefaults;
}

class WorkspaceContent : public QWidget {
 public:
  struct Inputs {
    std::shared_ptr<WorkspaceSession> session;
    std::optional<WorkspaceTab> tab;
    QUuid identity;
    Binding<QString> savedGroup;     // "workspace.tabGroup"
    Binding<QString> savedDocument;  // "workspace.document"
    Binding<QString> savedExpanded;  // "workspace.expanded"
    Binding<QString> savedPosition;  // "workspace.position"
  };
  // Null: the standard and the appearance suites.
  struct Suites {
    platform::UserDefaults* standard;
    platform::UserDefaults* appearance;
  };
  enum class Columns { all, detailOnly };

  static constexpr int sidebarMinimumWidth = 200;
  static constexpr int sidebarIdealWidth = 230;
  static constexpr int sidebarMaximumWidth = 420;
  static constexpr int searchFocusDelayMs = 250;
  // How long after the caret or the scroll first moves their place is kept.
  static constexpr int positionSaveDelayMs = 300;

  explicit WorkspaceContent(Inputs inputs, Suites suites = {}, QWidget* parent = nullptr);
  ~WorkspaceContent() override;

  WorkspaceSession& session() const { return *inputs_.session; }
  const std::shared_ptr<WorkspaceWindowReference>& windowReference() const { return reference_; }
  DocumentIndex& index() const { return *index_; }
  const std::shared_ptr<EditorSide>& side() const { return side_; }
  FolderSearchModel& search() const { return *search_; }
  QuickOpenModel& quickOpen() const { return *quickOpen_; }

  Columns columns() const { return columns_; }
  void setColumns(Columns columns);
  bool pendingSearchFocus() const { return pendingSearchFocus_; }
  void setPendingSearchFocus(bool pending);

  // A link or an "Open in New Tab": a Markdown document through the window
  // registry; anything else, or once the window, session or side is gone,
  // nothing.
  void navigate(const QString& url, const std::optional<EditorReveal>& reveal, MarkdownLinkOpenTarget target) const;
  // Opens a document in this window and expands its folders in the sidebar.
  void open(const QString& url) const;
  // One step through the history; nothing without a destination.
  void goInHistory(WorkspaceHistoryDirection direction);
  // The shown note's text takes the keyboard focus (its tab was chosen);
  // nothing while no note shows.
  void focusTextOfShownNote();

  // What the window shows.
  QString title() const;
  QString subtitle() const;
  WorkspaceListingOptions listingOptions() const;

  void evaluate();
  void scheduleEvaluation();

  // The parts, for the window's users and tests.
  QSplitter* splitter() const { return splitter_; }
  QWidget* sidebarColumn() const { return sidebarColumn_; }
  QWidget* detailColumn() const { return detailColumn_; }
  FolderSearchField* searchField() const { return field_; }
  FolderSearchResults* searchResults() const { return results_; }
  WorkspaceSidebar* sidebar() const { return sidebar_; }
  PluginToolSidebar* pluginTools() const { return pluginTools_; }
  QWidget* documentLayer() const { return documentLayer_; }
  WorkspaceDocumentPane* documentPane() const { return pane_; }
  ContentUnavailableView* emptyState() const { return empty_; }
  WorkspacePreviewPane* previewPane() const { return preview_; }
  EditorFocusGate* focusGate() const { return gate_; }
  SideColumnInspector* inspector() const { return inspector_; }
  EditorToolbar* idleToolbar() const { return idleToolbar_; }
  QuickOpenOverlay* quickOpenOverlay() const { return overlay_; }
  SessionWindowTag::TagView* windowTag() const { return tag_; }
  QAction* sidebarAction() const { return sidebarAction_; }
  QToolButton* newItemButton() const { return newItem_; }
  QAction* backAction() const { return back_; }
  QAction* forwardAction() const { return forward_; }
  bool isShowingAlert() const { return alertShowing_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // The folder search field's focus: one only handed on (a window made
  // key, a tab moved into a window) goes to the note's text unless the user
  // chose the field (a click, a key, the find command).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What an evaluation read.
  struct Seen {
    bool hasDocument = false;
    std::optional<QString> documentURL;
    bool showingDocument = true;
    std::optional<QString> displayedURL;
    QString root;
    QString indexRoot;
    QStringList expanded;  // sorted
    bool canGoBack = false;
    bool canGoForward = false;
    std::optional<QString> problem;
    bool hasQuery = false;
    qint64 focusRequest = 0;
  };

  void buildSidebarColumn();
  void buildDetailColumn();
  void buildToolbar();
  Seen read();
  void applyDocumentLayer(const Seen& seen);
  void applyPreview(const Seen& seen);
  void applyWindow(const Seen& seen);
  void publishToolbar();
  void publishFocusedValues();
  void publishSidebarToggle();
  void applyStyle();
  void react(const Seen& seen, bool first);
  void remember(const Seen& seen);
  void presentProblem(const Seen& seen);
  void installCapture();
  void searchFocusFired();
  // The note's text takes the focus once its editor is there, unless the
  // user asks for the folder search first.
  void focusTextWhenShown();
  void followEditor();
  void savePosition();

  Inputs inputs_;
  Suites suites_;
  std::shared_ptr<WorkspaceWindowReference> reference_;
  std::unique_ptr<DocumentIndex> index_;
  std::shared_ptr<EditorSide> side_;
  std::unique_ptr<FormatStateModel> idleFormatState_;
  std::unique_ptr<FolderSearchModel> search_;
  std::unique_ptr<QuickOpenModel> quickOpen_;
  CurrentTheme* theme_;
  Columns columns_ = Columns::all;
  bool pendingSearchFocus_ = false;
  QTimer* searchFocusTimer_;
  QTimer* positionTimer_;
  bool textFocusWanted_ = false;
  // Keys typed into the window before its note's pane is there to hold
  // them (none has the focus yet), handed to the text with the focus.
  std::unique_ptr<QObject> earlyKeys_;
  bool searchChosen_ = false;  // the user or a command put the focus in the search field

  QSplitter* splitter_ = nullptr;
  QWidget* sidebarColumn_ = nullptr;
  QWidget* detailColumn_ = nullptr;
  FolderSearchField* field_ = nullptr;
  FolderSearchResults* results_ = nullptr;
  WorkspaceSidebar* sidebar_ = nullptr;
  PluginToolSidebar* pluginTools_ = nullptr;
  QWidget* layers_ = nullptr;
  QStackedLayout* layersLayout_ = nullptr;
  QWidget* documentLayer_ = nullptr;
  WorkspaceDocumentPane* pane_ = nullptr;
  ContentUnavailableView* empty_ = nullptr;
  WorkspacePreviewPane* preview_ = nullptr;
  EditorFocusGate* gate_ = nullptr;
  SideColumnInspector* inspector_ = nullptr;
  EditorToolbar* idleToolbar_ = nullptr;
  QuickOpenOverlay* overlay_ = nullptr;
  ThemedWindow* themed_ = nullptr;
  QWidget* sectionKeeper_ = nullptr;
  SessionWindowTag::TagView* tag_ = nullptr;
  QAction* sidebarAction_ = nullptr;
  QPointer<QToolButton> newItem_;
  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;

  std::optional<Seen> previous_;
  std::optional<WorkspaceListingOptions> appliedOptions_;
  QPointer<platform::SceneWindow> publishedWindow_;
  QList<platform::ToolbarItem> publishedItems_;
  QList<platform::ToolbarItem> publishedIdle_;
  bool alertShowing_ = false;
  bool evaluationScheduled_ = false;
  quint64 tracking_ = 0;
};

}  // namespace nv
