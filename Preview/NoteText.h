// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a note's first bytes, in whichever encoding it was saved in,
// and the repair of a note that the read cut off. Pure functions; any thread.
#include <QByteArray>
#include <QString>

namespace nv {

// The text of `bytes`; never fails. A UTF-16 mark (FF FE, FE FF) decodes
// UTF-16 of that order and drops the leading U+FEFFs; otherwise the bytes
// after a UTF-8 mark decode as strict UTF-8 (when `cut`, also without a
// broken tail of up to three bytes), then through the encoding detector
// (GB18030, Shift_JIS and windows-1252 preferred), and last as UTF-8 with
// U+FFFD for what is invalid. A cut UTF-16 note loses its odd last byte and
// a high surrogate the cut parted from its pair before decoding.
QString decodeNoteText(const QByteArray& bytes, bool cut);

// A cut note made fit to render: it ends after its last blank line outside
// fences and math blocks when that lies at or after the middle of its UTF-8
// bytes; else after its last line feed, with a fence or math block the cut
// left open closed by a line of its own. A text without a line feed comes
// back whole.
QString repairCutNote(const QString& text);

}  // namespace nv
