#include "Platform/files/LocalizedCompare.h"

#include <QCollator>
#include <QLocale>

namespace nv::platform {

int localizedStandardCompare(QStringView a, QStringView b) {
  // A collator is not thread-safe: one per thread, renewed when the
  // default locale changes.
  thread_local QCollator collator = [] {
    QCollator made{QLocale()};
    made.setNumericMode(true);
    made.setCaseSensitivity(Qt::CaseInsensitive);
    return made;
  }();
  if (collator.locale() != QLocale()) {
    collator.setLocale(QLocale());
  }
  return collator.compare(a, b);
}

}  // namespace nv::platform
