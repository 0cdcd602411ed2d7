// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edits of very large texts that many values share. Such an edit has to
// copy the text; the copy goes into a recycled buffer, one of the last few
// large texts that nobody holds any more, instead of a fresh allocation.
// Touching fresh pages for the first time costs far more than copying into
// pages already in use (hundreds of milliseconds for 20 MB on some
// systems), and an editor makes one such copy on every keystroke. The pool
// is shared by all threads and keeps at most a handful of buffers, only of
// texts from `pooledLength` units on, until `releaseSpare`.
#include <QString>
#include <QStringView>

#include "Platform/text/Range.h"

namespace nv::platform::textbuffers {

inline constexpr qsizetype pooledLength = qsizetype(1) << 20;

// Replaces `range` of `text` by `replacement`, in place when `text` is not
// shared or is short; a large shared text is rebuilt in a recycled buffer
// and the buffer it let go of is kept for reuse.
void replace(QString& text, Range range, QStringView replacement);

// `source` with `range` replaced by `replacement`, built like `replace`.
QString replaced(const QString& source, Range range, QStringView replacement);

// Starts a copy of `text` on a background thread, to serve the first edit
// of it that has to copy: that edit then changes the copy in place instead
// of copying the whole text on the editing thread, waiting for the copy if
// it is still being made. For a large text that is shared now and will
// likely be edited next (an editor's text once a key's work has shared it);
// only the last one asked for is kept. The pool is then left with one free
// buffer for such a text (see `Reserve`), made there when it has none.
void prepareCopy(const QString& text);
// Whether a copy of exactly `text` (the same characters in the same buffer)
// is ready.
bool hasPreparedCopy(const QString& text);

// How many large texts the calling thread has copied whole to edit them.
qsizetype editCopiesOnThisThread();

// What `releaseSpare` keeps: nothing, or one buffer nobody else holds, in
// which the next burst of edits copies its text once the first of them are
// shared (a key's text shown mid-burst), instead of into fresh pages.
enum class Reserve { none, one };

// Lets go of the kept buffers but `reserve`, and the heaps' free pages, on a
// background thread: for when the edits have settled. The prepared copy stays.
void releaseSpare(Reserve reserve = Reserve::none);

// How many buffers the pool keeps.
qsizetype pooledCount();

}  // namespace nv::platform::textbuffers
