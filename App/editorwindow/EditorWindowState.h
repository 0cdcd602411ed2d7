// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the front window holds a document that formatting may change: the
// gate of every formatting command, menu item, toolbar item and bar. Reads
// the front workspace session's observed state, so a command table that
// asked is evaluated again when that workspace shows a preview, loses its
// document or opens one. Main thread only.

namespace nv {

// True when neither the key nor the main window is a workspace window (a
// document window, the settings window, no window at all); otherwise
// whether that workspace shows its working document and has one.
bool hasEditableDocument();

}  // namespace nv
