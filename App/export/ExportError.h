// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an export fails with: a PDF export's own error, a file error, or a
// page the web engine could not load; each with the sentence the user sees.
#include <QString>
#include <variant>

#include "App/export/PDFFinishing.h"
#include "Platform/files/FileError.h"
#include "Platform/web/WebPageError.h"

namespace nv {

struct ExportError {
  std::variant<PDFExportError, platform::FileError, platform::WebPageError> value;

  ExportError(PDFExportError error) : value(error) {}
  ExportError(PDFExportError::Case error) : value(PDFExportError(error)) {}
  ExportError(platform::FileError error) : value(std::move(error)) {}
  ExportError(platform::WebPageError error) : value(std::move(error)) {}
  ExportError(const PDFExportFailure& failure);

  // The sentence for the user, in the current language.
  QString description() const;

  bool operator==(const ExportError&) const = default;
};

}  // namespace nv
