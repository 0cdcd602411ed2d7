// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of norvel-thumbnailer: the preview provider's reply for the note,
// its page produced on a worker thread, then either written to standard
// output or drawn off screen and written as a PNG thumbnail. A small
// thumbnail is drawn with the editor's styled text instead, without the web
// engine, whose start alone takes longer than a file manager should wait.
// Main thread only; the event loop must run.
#include <QString>
#include <functional>

#include "Preview/thumbnailer/ThumbnailerArguments.h"

namespace nv::thumbnailer {

// How long a whole run may take before it gives up and exits 1.
inline constexpr int runLimitMilliseconds = 30'000;

// The largest thumbnail drawn with the editor's styled text; a larger one
// shows the page itself, with its formulas, diagrams and highlighted code.
inline constexpr int styledThumbnailLimit = 512;

// Whether `request` is drawn with the editor's styled text.
bool drawsWithStyledText(const ThumbnailRequest& request);

// Carries out `request` and calls `exit` once with the exit status: 0 when
// the page or the thumbnail was written, 1 when the note could not be read
// or the page not drawn or written (a message on standard error; no
// output file is left behind).
void run(const ThumbnailRequest& request, std::function<void(int)> exit);
void run(const PageRequest& request, std::function<void(int)> exit);

// Writes "norvel-thumbnailer: " and `message` as one line on standard
// error, or where quietEngineOutput moved it.
void complain(const QString& message);
// Sends what the rest of the process and its helper processes write on
// standard error to nothing: the web engine's start-up lines mean nothing
// to a file manager. complain still writes to the original stream.
void quietEngineOutput();

// Installs the translations of the first system language that has them;
// English first leaves the texts as they are.
void installSystemLanguage();

}  // namespace nv::thumbnailer
