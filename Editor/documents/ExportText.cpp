// SPDX-License-Identifier: GPL-3.0-or-later
#include "Editor/documents/ExportText.h"

#include <QCoreApplication>

namespace nv::ExportText {

// Looks up two fixed sentences in the translation context "ExportText"; the English text is itself
// part of the lookup key, so rewording it here detaches its existing translations.
QString previewCut() {
  return QCoreApplication::translate(
      "ExportText", "This note is long, so the preview shows only its beginning. Open it in Norvel to see all of it.",
      "Starts the Quick Look preview of a note too long to render whole");
}

QString previewImageUnavailable() { return QCoreApplication::translate("ExportText", "Image unavailable in preview"); }

}  // namespace nv::ExportText
