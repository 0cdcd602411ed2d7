// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sheets: a dialog that belongs to one scene window (the page) and blocks
// its frame until it ends. Linux has no sheets, so a sheet is a window-modal
// dialog parented to the page, centred just below the top of the page's
// frame. A frame is one window on screen, so a sheet blocks every tab of
// that frame, not only its own page. A page shows one sheet at a time, and a
// page that closes ends its sheet first. Main thread only.
#include <functional>

class QDialog;

namespace nv::platform {

class SceneWindow;

namespace WindowSheets {

// Shows `sheet` on `page` with QDialog::open(); `ended` is called once when
// the sheet ends (end(), the dialog finishing, the page closing, or the
// sheet being destroyed). Refuses (false, nothing shown, `ended` dropped)
// while the page has a sheet, or for a null page or sheet.
bool begin(SceneWindow* page, QDialog* sheet, std::function<void()> ended);
// Hides `sheet`, gives it back without a parent and calls its `ended`;
// nothing for a sheet not begun or already ended. The sheet is not deleted:
// while shown it is the page's child (it dies with a page deleted outright),
// and after it ends it belongs to whoever began it again.
void end(QDialog* sheet);
// Any shown window-modal dialog on the page: a sheet begun here, or an
// alert that Dialogs began on it. Null for none.
QDialog* attachedSheet(SceneWindow* page);

}  // namespace WindowSheets

}  // namespace nv::platform
