// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File types by file name extension, from the shared MIME database.
#include <QString>
#include <optional>

namespace nv::platform::filetypes {

// The preferred MIME type for files ending in ".extension"; nothing for an
// empty or unknown extension.
std::optional<QString> mimeTypeForExtension(const QString& extension);

// Whether the MIME type names an image ("image/…").
bool isImageMimeType(const QString& mimeType);

}  // namespace nv::platform::filetypes
