// SPDX-License-Identifier: GPL-3.0-or-later
#include "App/export/ExportError.h"

#include <QCoreApplication>

namespace nv {

// Widens the two-way failure into the three-way value. The visitor names its return type because
// std::visit needs the same type from every alternative.
ExportError::ExportError(const PDFExportFailure& failure)
    : value(std::visit([](const auto& error) -> decltype(value) { return error; }, failure)) {}

QString ExportError::description() const {
  if (const auto* own = std::get_if<PDFExportError>(&value)) return own->description();
  if (const auto* file = std::get_if<platform::FileError>(&value)) return file->localizedDescription();
  // Only the page error is left here, so std::get finds it. Its own description wins; domain and
  // code stand in when that is empty.
  const auto& page = std::get<platform::WebPageError>(value);
  if (!page.description.isEmpty()) return page.description;
  return QCoreApplication::translate("ExportError", "The page could not be loaded (%1 %2).")
      .arg(page.domain)
      .arg(page.code);
}

}  // namespace nv
