// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/PrinterQueue.h"

#include <cups/cups.h>

#include <QFile>
#include <QPrinter>
#include <algorithm>

namespace nv {

// Carries the print panel's choices from a QPrinter into a PrinterJob and on to CUPS as named text
// options. A choice that is none in the job is not sent, which leaves it to the queue.
PrinterJob printerJob(const QPrinter& printer, const QString& title) {
  PrinterJob job;
  job.queue = printer.printerName();
  job.title = title;
  job.copies = std::max(1, printer.copyCount());
  switch (printer.duplex()) {
    case QPrinter::DuplexNone:
      job.sides = QStringLiteral("one-sided");
      break;
    case QPrinter::DuplexLongSide:
      job.sides = QStringLiteral("two-sided-long-edge");
      break;
    case QPrinter::DuplexShortSide:
      job.sides = QStringLiteral("two-sided-short-edge");
      break;
    case QPrinter::DuplexAuto:
      break;
  }
  // A last page below the first is raised to it: from 5 to 2 becomes 5 to 5.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    job.pages = std::make_pair(printer.fromPage(), std::max(printer.fromPage(), printer.toPage()));
  }
  return job;
}

std::optional<QString> submitToQueue(const QString& path, const PrinterJob& job) {
  cups_option_t* options = nullptr;
  int count = 0;
  // Each call may move the option array and returns its new length, so both are carried forward.
  count = cupsAddOption("copies", QByteArray::number(job.copies).constData(), count, &options);
  if (job.sides) count = cupsAddOption("sides", job.sides->toUtf8().constData(), count, &options);
  if (job.pages) {
    const QByteArray range = QByteArray::number(job.pages->first) + '-' + QByteArray::number(job.pages->second);
    count = cupsAddOption("page-ranges", range.constData(), count, &options);
  }
  // The job id is 0 on failure.
  const int id = cupsPrintFile(job.queue.toUtf8().constData(), QFile::encodeName(path).constData(),
                               job.title.toUtf8().constData(), count, options);
  // The options are freed on both outcomes, before the result is looked at.
  cupsFreeOptions(count, options);
  if (id > 0) return std::nullopt;
  return QString::fromUtf8(cupsLastErrorString());
}

}  // namespace nv
