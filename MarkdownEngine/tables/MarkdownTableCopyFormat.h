// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The formats the table at the caret can be copied in.
#include <QtGlobal>

namespace nv {

enum class MarkdownTableCopyFormat : quint8 { markdown, csv, html };

}  // namespace nv
