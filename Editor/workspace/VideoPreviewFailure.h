// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a video preview cannot show its file. The message is looked up by its
// English text in the current language each time it is read.
#include <QString>

namespace nv {

enum class VideoPreviewFailure { missing, unsupported, unreadable, outsideWorkspace };

QString errorDescription(VideoPreviewFailure failure);

}  // namespace nv
