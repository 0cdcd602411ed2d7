// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/print/SharedPageSetup.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinterInfo>
#include <optional>

namespace nv::platform::SharedPageSetup {

namespace {

// Keeps one page setup for the process in a function-local static. The first call of current()
// fills it, and later calls return the same layout even if the default printer changes meanwhile.
// Passing an invalid layout to set() empties it, so the next current() works the default out
// again.
std::optional<QPageLayout>& storedPageSetup() {
  static std::optional<QPageLayout> layout;
  return layout;
}

QPageLayout defaultPageSetup() {
  const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
  // A printer without a valid default size is passed over for the locale's paper.
  if (!printer.isNull() && printer.defaultPageSize().isValid()) {
    return QPageLayout(printer.defaultPageSize(), QPageLayout::Portrait, QMarginsF());
  }
  const bool american = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
  return QPageLayout(QPageSize(american ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

}  // namespace

QPageLayout current() {
  if (!storedPageSetup()) storedPageSetup() = defaultPageSetup();
  return *storedPageSetup();
}

void set(const QPageLayout& layout) {
  if (layout.isValid()) {
    storedPageSetup() = layout;
  } else {
    storedPageSetup().reset();
  }
}

}  // namespace nv::platform::SharedPageSetup
