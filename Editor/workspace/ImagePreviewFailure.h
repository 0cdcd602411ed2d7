// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why an image preview cannot show its file. The message is looked up by its
// English text in the current language each time it is read.
#include <QString>

namespace nv {

enum class ImagePreviewFailure { missing, unsupported, unreadable, tooLarge, outsideWorkspace };

QString errorDescription(ImagePreviewFailure failure);

}  // namespace nv
