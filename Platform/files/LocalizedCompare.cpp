// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/files/LocalizedCompare.h"

#include <QCollator>
#include <QLocale>

namespace nv::platform {

namespace {

// Qt collates the C locale by code points alone, without numbers or case,
// so it stands for English there.
QLocale collationLocale() {
  const QLocale current;
  return current.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : current;
}

// A collator is not thread-safe: one per thread, renewed when the default
// locale changes.
QCollator& threadCollator() {
  thread_local QCollator collator = [] {
    QCollator made{collationLocale()};
    made.setNumericMode(true);
    made.setCaseSensitivity(Qt::CaseInsensitive);
    return made;
  }();
  if (const QLocale locale = collationLocale(); collator.locale() != locale) collator.setLocale(locale);
  return collator;
}

}  // namespace

int localizedStandardCompare(QStringView a, QStringView b) { return threadCollator().compare(a, b); }

QCollatorSortKey localizedStandardSortKey(const QString& text) { return threadCollator().sortKey(text); }

}  // namespace nv::platform
