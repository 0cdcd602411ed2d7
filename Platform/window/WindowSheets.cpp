// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/window/WindowSheets.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/runtime/MainThread.h"
#include "Platform/runtime/NotificationCenter.h"
#include "Platform/window/SceneWindow.h"

namespace nv::platform::WindowSheets {

namespace {

// Space between the top of the frame's content and the sheet.
constexpr int sheetTopInset = 8;

// A sheet begun on a page, with the observer token and connections that finish() has to undo. The
// pointers are weak, as the page and sheet belong to others.
struct BegunSheet {
  QPointer<SceneWindow> page;
  QPointer<QDialog> sheet;
  std::function<void()> ended;
  NotificationCenter::Token closing = 0;
  QMetaObject::Connection finished;
  QMetaObject::Connection destroyed;
};

std::vector<BegunSheet>& begunSheets() {
  static std::vector<BegunSheet> sheets;
  return sheets;
}

// Takes the entry of `sheet` out of the list (its connections undone),
// hides the sheet and gives it back unparented (unless it is being
// destroyed), and calls its `ended`; the list may change while `ended` runs.
void finish(const QObject* sheet, bool destroyed = false) {
  std::vector<BegunSheet>& sheets = begunSheets();
  const auto found = std::find_if(sheets.begin(), sheets.end(),
                                  [sheet](const BegunSheet& begun) { return begun.sheet.data() == sheet; });
  if (found == sheets.end()) return;
  // Moved out and erased before anything else runs, so a further finish() for this sheet, made
  // from hide() or `ended`, finds no entry and `ended` is not called twice.
  BegunSheet begun = std::move(*found);
  sheets.erase(found);
  NotificationCenter::defaultCenter().removeObserver(begun.closing);
  QObject::disconnect(begun.finished);
  QObject::disconnect(begun.destroyed);
  if (!destroyed && begun.sheet) {
    begun.sheet->hide();
    // The flags are passed again because setParent() with a parent alone resets them.
    begun.sheet->setParent(nullptr, begun.sheet->windowFlags());
  }
  // Comes last, when the page is free again, so the callback can begin another sheet on it.
  if (begun.ended) begun.ended();
}

// Places `sheet` centred on the frame of `page`, just below its top, kept on
// the frame's screen.
void place(SceneWindow* page, QDialog* sheet) {
  QWidget* frame = page->window();
  const QRect area = frame->geometry();
  QSize size = sheet->size();
  // A dialog not yet given a size has no useful size(), so its size hint is used, but no less than
  // its minimum.
  if (!sheet->testAttribute(Qt::WA_Resized)) size = sheet->sizeHint().expandedTo(sheet->minimumSize());
  // A frame at (100, 50), 800 wide, with a sheet 400 wide gives x = 100 + 400 / 2 = 300 and y = 50
  // + 8 = 58.
  QPoint topLeft(area.x() + (area.width() - size.width()) / 2, area.y() + sheetTopInset);
  if (const QScreen* screen = frame->screen()) {
    const QRect available = screen->availableGeometry();
    // std::clamp needs its lower bound not above the upper one. On a screen from 0 to 1279 a sheet
    // 1500 wide would give an upper bound of -221; std::max raises it to 0, which keeps the left
    // edge visible.
    topLeft.setX(
        std::clamp(topLeft.x(), available.left(), std::max(available.left(), available.right() - size.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
  }
  sheet->move(topLeft);
}

}  // namespace

bool begin(SceneWindow* page, QDialog* sheet, std::function<void()> ended) {
  Q_ASSERT(isMainThread());
  if (!page || !sheet || page->isClosing()) return false;
  if (attachedSheet(page)) return false;
  std::vector<BegunSheet>& sheets = begunSheets();
  // attachedSheet() sees only visible dialogs. This also refuses when a begun sheet is hidden for
  // the moment, or when the same sheet is already begun on another page.
  const bool busy = std::any_of(sheets.begin(), sheets.end(), [page, sheet](const BegunSheet& begun) {
    return begun.page == page || begun.sheet == sheet;
  });
  if (busy) return false;

  // The window type is replaced by Dialog and the other flags kept; without a window type the
  // sheet would be embedded in the page as a plain child widget.
  sheet->setParent(page, (sheet->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  sheet->setWindowModality(Qt::WindowModal);
  place(page, sheet);

  BegunSheet begun;
  begun.page = page;
  begun.sheet = sheet;
  begun.ended = std::move(ended);
  begun.closing = NotificationCenter::defaultCenter().addObserver(SceneWindow::willCloseNotification(), page,
                                                                  [sheet](const Notification&) { finish(sheet); });
  begun.finished = QObject::connect(sheet, &QDialog::finished, sheet, [sheet](int) { finish(sheet); });
  begun.destroyed = QObject::connect(sheet, &QObject::destroyed, [sheet] { finish(sheet, true); });
  // Recorded before open(), so that a sheet finishing while it opens is found by finish().
  sheets.push_back(std::move(begun));
  sheet->open();
  return true;
}

void end(QDialog* sheet) {
  Q_ASSERT(isMainThread());
  finish(sheet);
}

QDialog* attachedSheet(SceneWindow* page) {
  Q_ASSERT(isMainThread());
  if (!page) return nullptr;
  for (const BegunSheet& begun : begunSheets()) {
    if (begun.page == page && begun.sheet && begun.sheet->isVisible()) return begun.sheet;
  }
  for (QDialog* dialog : page->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
    // isWindow() leaves out a dialog embedded in the page as an ordinary child.
    if (dialog->isWindow() && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal) return dialog;
  }
  return nullptr;
}

}  // namespace nv::platform::WindowSheets
