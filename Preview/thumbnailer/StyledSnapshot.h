// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A note's first page drawn the way the editor draws it, without the web
// engine: the editor's text view, styled by the editor's own passes with
// every marker hidden, laid out at the page's width in the look's theme and
// typography and painted into a picture of the page's size. Code stays
// plain and formulas, diagrams and images keep their source: a thumbnail
// is too small to show more of them. Main thread only.
#include <QImage>
#include <QSize>
#include <QString>

namespace nv {
struct ExportLook;
}

namespace nv::thumbnailer {

// The beginning of `text` that more than fills a page: at most 200 lines
// and 8000 characters, with a fence or math block the cut left open closed.
QString firstPageText(const QString& text);

// The first page of `note` in `look`, `pageSize` points large at one pixel
// per point, on the look's page colour; the text column starts where the
// exported page's does.
QImage drawStyledPage(const QString& note, const ExportLook& look, QSize pageSize);

}  // namespace nv::thumbnailer
