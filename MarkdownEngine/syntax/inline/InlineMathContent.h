// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the text between two "$" reads as a formula rather than prose or a
// price: judged by its operator characters against its number of words.
#include <QStringView>

namespace nv::inlinescan {

bool isInlineMathContent(QStringView content);

}  // namespace nv::inlinescan
