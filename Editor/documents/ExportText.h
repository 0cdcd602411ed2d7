// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sentences the export page and the preview show, in the current language,
// looked up on every read.
#include <QString>

namespace nv::ExportText {

// "This note is long, so the preview shows only its beginning. Open it in
// Norvel to see all of it."
QString previewCut();
// "Image unavailable in preview"
QString previewImageUnavailable();

}  // namespace nv::ExportText
