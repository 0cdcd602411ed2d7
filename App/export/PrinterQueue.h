// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A finished PDF handed to a CUPS print queue, with what the print panel
// chose for it: copies, sides and pages. Main thread only.
#include <QString>
#include <optional>
#include <utility>

class QPrinter;

namespace nv {

struct PrinterJob {
  QString queue;
  QString title;
  int copies = 1;
  // The IPP "sides" value; none leaves the queue's own.
  std::optional<QString> sides;
  // First and last page, from 1; none prints them all.
  std::optional<std::pair<int, int>> pages;
};

// The job `printer` (as the panel left it) asks for, titled `title`.
PrinterJob printerJob(const QPrinter& printer, const QString& title);

// Submits the PDF at `path`; none once the queue took it, else the
// reason the print server gave.
std::optional<QString> submitToQueue(const QString& path, const PrinterJob& job);

}  // namespace nv
