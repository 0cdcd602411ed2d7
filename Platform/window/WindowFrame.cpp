// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowFrame.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Platform/runtime/MainThread.h"
#include "Platform/window/SceneWindow.h"
#include "Platform/window/WindowEnvironment.h"
#include "Platform/window/WindowTabGroup.h"

namespace nv::platform {

namespace {

// Non-zero while the frames change their own tab bars: the bars' signals
// then tell of no user action.
int& settling() {
  // A count and not a flag, because guards nest: arrange() holds one while select() takes another,
  // and the signals must stay muted until the outer one ends. It is shared by all frames.
  static int depth = 0;
  return depth;
}

// Raises the count for the length of a scope, early returns included. Copying is ruled out because
// a copy would lower the count without having raised it.
struct Settling {
  Settling() { ++settling(); }
  ~Settling() { --settling(); }
  Settling(const Settling&) = delete;
  Settling& operator=(const Settling&) = delete;
};

// The group's scene windows that still have a frame, in tab order.
QList<SceneWindow*> framedMembers(const WindowTabGroup& group) {
  QList<SceneWindow*> members;
  for (TabbedWindow* window : group.windows()) {
    auto* scene = qobject_cast<SceneWindow*>(window);
    // A closing window is left out, so it neither decides the target frame in
    // followTabGroupsOnce() nor is moved there.
    if (scene && scene->frame() && !scene->isClosing()) members.append(scene);
  }
  return members;
}

// Shows the frame from the event loop, once the current regrouping is over. By then the frame may
// have lost its pages, hence the check; with the frame as context, Qt drops the call if the frame
// is destroyed first.
void showLater(WindowFrame* frame) {
  QMetaObject::invokeMethod(
      frame,
      [frame] {
        if (!frame->pages().isEmpty()) frame->show();
      },
      Qt::QueuedConnection);
}

}  // namespace

WindowFrame::NewTabHandler& WindowFrame::newTabHandler() {
  static NewTabHandler handler;
  return handler;
}

void WindowFrame::setNewTabHandler(NewTabHandler handler) {
  Q_ASSERT(isMainThread());
  newTabHandler() = std::move(handler);
  // The add-tab button's visibility depends on the handler, so existing frames have to be
  // refreshed too.
  for (WindowFrame* frame : WindowEnvironment::shared().frames()) frame->updateChrome();
}

WindowFrame::WindowFrame(QSize size) {
  Q_ASSERT(isMainThread());
  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabRow_ = new QWidget;
  auto* row = new QHBoxLayout(tabRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  tabBar_ = new QTabBar;
  tabBar_->setDocumentMode(true);
  tabBar_->setExpanding(true);
  tabBar_->setTabsClosable(true);
  tabBar_->setMovable(true);
  tabBar_->setElideMode(Qt::ElideRight);
  addTab_ = new QToolButton;
  addTab_->setText(QStringLiteral("+"));
  addTab_->setAutoRaise(true);
  addTab_->setToolTip(tr("New Tab"));
  row->addWidget(tabBar_, 1);
  row->addWidget(addTab_);
  stack_ = new QStackedWidget;
  column->addWidget(tabRow_);
  column->addWidget(stack_, 1);
  setCentralWidget(central);
  resize(size);
  connect(tabBar_, &QTabBar::currentChanged, this, &WindowFrame::tabSelected);
  connect(tabBar_, &QTabBar::tabMoved, this, &WindowFrame::tabMoved);
  connect(tabBar_, &QTabBar::tabCloseRequested, this, [this](int index) {
    // The bar only asks for the close; the tab stays until takePage() removes it, so a refused
    // close leaves it in place.
    if (SceneWindow* page = pages_.value(index)) page->performClose();
  });
  connect(addTab_, &QToolButton::clicked, this, [this] {
    // A copy: the handler may replace itself.
    if (const NewTabHandler handler = newTabHandler()) handler(selectedPage());
  });
  // Emits frameAdded(), so it comes after the bar, button and stack are built: a listener gets a
  // frame it can already use.
  WindowEnvironment::shared().addFrame(this);
  updateChrome();
}

WindowFrame::~WindowFrame() {
  // Pages still here go down with the frame; they must not reach back into it.
  for (SceneWindow* page : pages_) page->frame_ = nullptr;
  WindowEnvironment::shared().removeFrame(this);
}

// The stack, not the tab bar, decides which page is selected. Null while the frame is empty.
SceneWindow* WindowFrame::selectedPage() const { return qobject_cast<SceneWindow*>(stack_->currentWidget()); }

// Adds the page to pages_, the stack and the tab bar. pages_ and the bar must share their indexes,
// while the stack is addressed by widget and may have another order. The index is clamped: 9 with
// two pages becomes 2.
void WindowFrame::insertPage(SceneWindow* page, qsizetype index) {
  // Inserting a tab can change the bar's current tab, which tabSelected() would otherwise take for
  // a click.
  const Settling settling;
  index = std::clamp<qsizetype>(index, 0, pages_.size());
  pages_.insert(index, page);
  stack_->addWidget(page);
  tabBar_->insertTab(int(index), page->title());
  page->frame_ = this;
  connect(page, &SceneWindow::titleChanged, this, &WindowFrame::updateChrome);
  if (pages_.size() == 1) stack_->setCurrentWidget(page);
  updateChrome();
}

// Undoes insertPage() and leaves the page without a parent or frame; does nothing for a page that
// is not here.
void WindowFrame::takePage(SceneWindow* page) {
  const qsizetype index = pages_.indexOf(page);
  if (index < 0) return;
  const Settling settling;
  disconnect(page, nullptr, this, nullptr);
  pages_.removeAt(index);
  tabBar_->removeTab(int(index));
  stack_->removeWidget(page);
  // removeWidget() leaves the stack as the page's parent, so without this the page would be
  // deleted along with the frame.
  page->setParent(nullptr);
  if (page->frame_ == this) page->frame_ = nullptr;
  if (!pages_.isEmpty() && !stack_->currentWidget()) stack_->setCurrentWidget(pages_.first());
  // The bar and the stack each pick their own successor for a removed current page; the bar is
  // made to follow the stack.
  if (SceneWindow* current = selectedPage()) tabBar_->setCurrentIndex(int(pages_.indexOf(current)));
  updateChrome();
}

void WindowFrame::arrange(const QList<SceneWindow*>& order, SceneWindow* selected) {
  const Settling settling;
  for (qsizetype i = 0; i < order.size(); ++i) {
    // Looked up anew at each step, because a move shifts the others. Pages [A, B, C] with order
    // [C, A, B]: C goes from 2 to 0, which gives [C, A, B], and the later steps find nothing to
    // move.
    const qsizetype at = pages_.indexOf(order[i]);
    if (at >= 0 && at != i) tabBar_->moveTab(int(at), int(i));  // tabMoved moves the page too
  }
  select(selected);
}

void WindowFrame::select(SceneWindow* page) {
  const qsizetype index = pages_.indexOf(page);
  if (index < 0) return;
  {
    const Settling settling;
    tabBar_->setCurrentIndex(int(index));
    stack_->setCurrentWidget(page);
    updateChrome();
  }
  // Runs delegate callbacks and signals, so this method's guard ends first; tab changes they cause
  // should not be muted by it.
  WindowEnvironment::shared().refresh();
}

void WindowFrame::updateChrome() {
  tabRow_->setVisible(pages_.size() >= 2);
  addTab_->setVisible(bool(newTabHandler()));
  for (qsizetype i = 0; i < pages_.size(); ++i) tabBar_->setTabText(int(i), pages_[i]->title());
  if (const SceneWindow* page = selectedPage()) {
    const QString subtitle = page->subtitle();
    // Title "Notes" with subtitle "Draft" gives "Notes — Draft", and "Notes — Draft[*]" once
    // edited.
    const QString title = subtitle.isEmpty() ? page->title() : page->title() + QStringLiteral(" — ") + subtitle;
    // Qt's modified marker stands where "[*]" is; a title never carries it otherwise.
    setWindowTitle(page->isDocumentEdited() ? title + QStringLiteral("[*]") : title);
    // Set after the title, since Qt warns when the flag is turned on while the title lacks the
    // placeholder.
    setWindowModified(page->isDocumentEdited());
  }
}

void WindowFrame::tabSelected(int index) {
  if (settling()) return;
  SceneWindow* page = pages_.value(index);
  if (!page) return;
  // The group hears of the choice first, because followTabGroupsOnce() selects whatever the group
  // has selected. The select() below also serves a page without a group.
  if (WindowTabGroup* group = page->tabGroup()) group->setSelectedWindow(page);
  select(page);
  // The user chose the tab to work in it.
  if (page->tabSelectionFocus_) page->tabSelectionFocus_();
}

void WindowFrame::tabMoved(int from, int to) {
  // Done before the guard is checked: arrange() moves tabs while settling and relies on this to
  // keep pages_ in step with the bar.
  pages_.move(from, to);
  if (settling()) return;
  // The user dragged the tab: the group follows while that drag is the current event.
  SceneWindow* page = pages_.value(to);
  // The index counts positions after the move, as insertWindow() expects: dragging A to 2 in [A,
  // B, C] takes A out, leaving [B, C], and puts it back at 2.
  if (WindowTabGroup* group = page ? page->tabGroup() : nullptr) group->insertWindow(page, to);
}

WindowFrame* WindowFrame::detach(SceneWindow* page) {
  auto* frame = new WindowFrame(size());
  frame->setGeometry(geometry());
  // Must come before insertPage(), because it clears the page's parent, which would pull the page
  // out of the new stack.
  takePage(page);
  frame->insertPage(page, 0);
  if (isVisible()) showLater(frame);
  return frame;
}

void WindowFrame::closeIfEmpty() {
  if (!pages_.isEmpty()) return;
  hide();
  // Deletion waits for the event loop, and frames() must not list the frame until then.
  WindowEnvironment::shared().removeFrame(this);
  // Deferred because a signal handler of this very frame may still be on the call stack.
  deleteLater();
}

void WindowFrame::followTabGroups() {
  static bool busy = false;
  static bool again = false;
  // Moving and selecting pages runs callbacks that may change the groups again. A nested call only
  // leaves a note, and the outer loop makes another pass until one ends without such a note.
  if (busy) {
    again = true;
    return;
  }
  busy = true;
  do {
    again = false;
    followTabGroupsOnce();
  } while (again);
  busy = false;
}

// Works in three passes: gather each group in one frame, move out the pages that do not belong,
// then close empty frames and select pages. The order matters, since the first pass can empty
// frames that the last one closes.
void WindowFrame::followTabGroupsOnce() {
  WindowEnvironment& environment = WindowEnvironment::shared();
  // A group's windows gather in the frame of its first window, in group order.
  QSet<const WindowTabGroup*> seen;
  for (SceneWindow* window : environment.sceneWindows()) {
    const WindowTabGroup* group = window->tabGroup();
    if (!group || !window->frame() || seen.contains(group)) continue;
    seen.insert(group);
    const QList<SceneWindow*> members = framedMembers(*group);
    if (members.isEmpty()) continue;
    WindowFrame* target = members.first()->frame();
    bool shown = false;
    for (SceneWindow* member : members) {
      WindowFrame* old = member->frame();
      if (old == target) continue;
      // If a member comes from a visible frame, the target must be shown too, or the window would
      // vanish from the screen.
      shown = shown || old->isVisible();
      old->takePage(member);
      // Appended in any position for now; arrange() puts the tabs in group order below.
      target->insertPage(member, target->pages_.size());
    }
    if (shown && !target->isVisible()) showLater(target);
    auto* selected = qobject_cast<SceneWindow*>(group->selectedWindow());
    target->arrange(members, members.contains(selected) ? selected : members.first());
  }
  // Whatever else a frame holds leaves for a frame of its own.
  for (WindowFrame* frame : environment.frames()) {
    // A copy, because detach() changes pages_ during the loop. frames() returns a list of its own
    // as well, so frames made here are not visited.
    const QList<SceneWindow*> pages = frame->pages_;
    if (pages.size() < 2) continue;
    const WindowTabGroup* resident = nullptr;
    for (SceneWindow* page : pages) {
      const WindowTabGroup* group = page->tabGroup();
      const QList<SceneWindow*> members = group ? framedMembers(*group) : QList<SceneWindow*>();
      // The group that owns this frame is one whose first framed member lives here.
      if (!members.isEmpty() && members.first()->frame() == frame) {
        resident = group;
        break;
      }
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
      // For pages [A, B, C] with only B and C grouped, that group is resident and A leaves.
      // Without a resident group just the first page stays.
      const bool stays = resident ? resident->windows().contains(pages[i]) : i == 0;
      if (!stays) frame->detach(pages[i]);
    }
  }
  // Each frame shows its group's selected window.
  for (WindowFrame* frame : environment.frames()) {
    if (frame->pages_.isEmpty()) {
      frame->closeIfEmpty();
      continue;
    }
    SceneWindow* selected = frame->selectedPage();
    if (const WindowTabGroup* group = frame->pages_.first()->tabGroup()) {
      auto* chosen = qobject_cast<SceneWindow*>(group->selectedWindow());
      // False for a null or foreign window, so the frame then keeps its present page.
      if (frame->pages_.contains(chosen)) selected = chosen;
    }
    frame->select(frame->pages_.contains(selected) ? selected : frame->pages_.first());
  }
}

void WindowFrame::selectNextTab() { selectTab(1); }
void WindowFrame::selectPreviousTab() { selectTab(-1); }

void WindowFrame::selectTab(qsizetype step) {
  const qsizetype count = pages_.size();
  if (count < 2) return;
  // Adding count keeps the sum from going negative, as % in C++ keeps the sign: with three tabs
  // and the first selected, step -1 gives (0 + 3 - 1) % 3 = 2, the last tab.
  SceneWindow* page = pages_[(pages_.indexOf(selectedPage()) + count + step) % count];
  if (WindowTabGroup* group = page->tabGroup()) group->setSelectedWindow(page);
  select(page);
}

void WindowFrame::moveTabToNewWindow(SceneWindow& window) {
  Q_ASSERT(isMainThread());
  // Changes the group alone; followTabGroups() then sorts out the frames. Nothing happens for a
  // window without a group.
  if (WindowTabGroup* group = window.tabGroup()) group->removeWindow(&window);
}

void WindowFrame::mergeAllWindows() {
  Q_ASSERT(isMainThread());
  WindowEnvironment& environment = WindowEnvironment::shared();
  SceneWindow* key = environment.keyWindow();
  if (!key) return;
  TabbedWindow* last = key;
  // New windows go after the group's last tab, not right after the key window.
  if (const WindowTabGroup* group = key->tabGroup()) last = group->windows().constLast();
  for (SceneWindow* window : environment.windows()) {
    if (window == key || window->isClosing() || window->tabbingIdentifier() != key->tabbingIdentifier() ||
        window->tabbingMode() == SceneWindow::TabbingMode::disallowed) {
      continue;
    }
    if (key->tabGroup() && window->tabGroup() == key->tabGroup()) continue;
    WindowTabGroup::addTabbedWindow(*last, *window, WindowTabGroup::Ordering::above);
    // The next window goes after this one, which keeps window order: key K in [K, L] with X and Y
    // elsewhere ends as [K, L, X, Y].
    last = window;
  }
  if (WindowTabGroup* group = key->tabGroup()) group->setSelectedWindow(key);
}

void WindowFrame::closeEvent(QCloseEvent* event) {
  // The frame goes when its last page has closed.
  event->ignore();
  // Ignores a further close request that arrives while performClose() is still running for a page.
  if (closingPages_) return;
  closingPages_ = true;
  const QPointer<WindowFrame> self(this);
  // A weak copy, since pages leave pages_ and may be destroyed while the loop runs.
  QList<QPointer<SceneWindow>> pages;
  for (SceneWindow* page : pages_) pages.append(page);
  for (const QPointer<SceneWindow>& page : pages) {
    if (page && !page->performClose()) break;
  }
  // Closing the last page may have destroyed the frame, so the member is touched only if it still
  // exists.
  if (self) closingPages_ = false;
}

void WindowFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Comes before refresh(), so slots on keyWindowChanged() already see this frame in front.
  if (isActiveWindow()) WindowEnvironment::shared().bringToFront(this);
  WindowEnvironment::shared().refresh();
}

}  // namespace nv::platform
